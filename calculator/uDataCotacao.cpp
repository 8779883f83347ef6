/*
 * Takes either a quotation date or typed rates from the user and hands the result back through
 * m_data and the working header. The radio button rbData decides which panel is enabled and which
 * branch btnOkClick follows. Typed rates are set in the header dataset and posted there, while a
 * date goes only into m_data, for the caller to read once the dialog was accepted. Prepara has to
 * run before the dialog is shown if it is to start from the worksheet's own values.
 */
#include "calculator/uDataCotacao.h"

#include "calculator/Controles.h"
#include "calculator/Dravik.h"
#include "calculator/RegrasMoeda.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uLocMoeda.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uDataCotacao.h"

#include <QAction>
#include <QDate>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QStyle>

namespace {

// Used both to write and to parse dates, so day and month need two digits: 05/03/2024 is read,
// 5/3/2024 is not.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

} // namespace

TfrmData::TfrmData(TdmCalculo &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmData>()), m_dm(dm)
{
    ui->setupUi(this);
    BordaFixa(this);
    ui->edtData->setText(QDate::currentDate().toString(kFormatoData));
    Controles::mascara(ui->edtData);
    ui->moeda2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this));
    QAction *busca = ui->moeda2->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
    busca->setObjectName(QStringLiteral("moeda2Button"));
    connect(busca, &QAction::triggered, this, &TfrmData::moeda2ButtonClick);
    // The signal fires when rbData is checked and when it is unchecked, so this one connection
    // covers both choices.
    connect(ui->rbData, &QRadioButton::toggled, this, &TfrmData::rbDataClick);
    connect(ui->moeda2, &QLineEdit::textChanged, this, &TfrmData::moeda2Change);
    connect(ui->btnOk, &QAbstractButton::clicked, this, &TfrmData::btnOkClick);
    connect(ui->btnCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
    // No signal reports the form's initial choice, so the panels are matched to it by hand.
    rbDataClick();
}

TfrmData::~TfrmData() = default;

void TfrmData::Prepara(const QString &dataCotacao, double cotacaoUsd, const QString &swift,
                       double cotacaoMe)
{
    ui->edtData->setText(dataCotacao);
    ui->valor1->setValor(cotacaoUsd);
    // A changed text fires moeda2Change, so the currency's description is looked up here too.
    ui->moeda2->setText(swift);
    ui->valor2->setValor(cotacaoMe);
    // Checking rbmoeda unchecks rbData, and that swaps the enabled panels. With an ordinary date
    // the choice stays as it was.
    if (RegrasMoeda::digitada(dataCotacao))
        ui->rbmoeda->setChecked(true);
}

void TfrmData::rbDataClick()
{
    const bool data = ui->rbData->isChecked();
    ui->pnDtCotacao->setEnabled(data);
    ui->PnCotacao->setEnabled(!data);
}

void TfrmData::moeda2Change()
{
    // Cleared first, so that an empty code or a failed query leaves no description of the previous
    // currency behind.
    ui->lbDescMoeda2->clear();
    const QString codigo = ui->moeda2->text().trimmed();
    if (codigo.isEmpty())
        return;
    try {
        // Runs on every change of the text: typing 220 looks up 2, 22 and 220 in turn. An unknown
        // code only changes the label and does not stop Ok.
        QSqlQuery q = m_dm.dbt_Calc().prepare(
            QStringLiteral("SELECT descricao FROM codpais WHERE codigo = ? LIMIT 1"));
        q.addBindValue(codigo);
        m_dm.dbt_Calc().exec(q);
        ui->lbDescMoeda2->setText(q.next() ? q.value(0).toString().toUpper()
                                           : QStringLiteral("DESCONHECIDA"));
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
}

void TfrmData::moeda2ButtonClick()
{
    // Cancelling the picker therefore leaves the code and its description empty; the earlier code
    // is not put back.
    ui->moeda2->clear();
    dravik::TfrmLocMoeda picker(m_dm, this);
    if (picker.exec() == QDialog::Accepted && picker.Codigo())
        ui->moeda2->setText(*picker.Codigo());
}

bool TfrmData::confereDigitadas()
{
    auto recusa = [this](const QString &nome, QWidget *foco) {
        Dialogs::information(this, kTituloAplicacao,
                             QStringLiteral("Cotação do ") + nome + QStringLiteral(" inválida."));
        foco->setFocus();
        return false;
    };
    if (ui->valor1->valor() == 0)
        return recusa(ui->lbDescMoeda1->text(), ui->valor1);
    // The second currency is optional, so its rate matters only with a code. A rate of 3 without a
    // code passes here, and btnOkClick then stores 0 for it.
    if (!ui->moeda2->text().trimmed().isEmpty() && ui->valor2->valor() == 0)
        return recusa(ui->lbDescMoeda2->text(), ui->valor2);
    return true;
}

void TfrmData::btnOkClick()
{
    try {
        SqlDataset &cabecalho = m_dm.tbPlanilhaAtu();
        if (ui->rbData->isChecked()) {
            QString texto = ui->edtData->displayText().trimmed();
            // An untouched date box can still hold the mask's slashes and blanks. Once these are
            // removed nothing is left, and today's date is used.
            if (texto.remove(u'/').trimmed().isEmpty())
                ui->edtData->setText(QDate::currentDate().toString(kFormatoData));
            const QDate data = QDate::fromString(ui->edtData->text(), kFormatoData);
            // Also catches dates that do not exist, such as 31/02/2024; the dialog stays open with
            // the focus on the date.
            if (!data.isValid()) {
                Dialogs::information(this, kTituloAplicacao, QStringLiteral("Data Inválida."));
                ui->edtData->setFocus();
                return;
            }
            m_data = data.toString(kFormatoData);
        } else {
            ui->moeda2->setFocus();
            ui->edtData->setText(RegrasMoeda::kCotacaoDigitada);
            // Both rates are checked before either is written: a refused dialog changes nothing.
            if (!confereDigitadas())
                return;
            const QString swift = ui->moeda2->text().trimmed();
            cabecalho.setValue(QStringLiteral("COTACAOUSD"), ui->valor1->valor());
            cabecalho.setValue(QStringLiteral("SWIFT"), swift);
            // Without a currency the rate is written as 0, so that no rate from an earlier choice
            // remains in the header.
            cabecalho.setValue(QStringLiteral("COTACAOME"),
                               swift.isEmpty() ? 0.0 : ui->valor2->valor());
            m_data = RegrasMoeda::kCotacaoDigitada;
        }
        // Posting comes before accept, so a database failure is shown and the dialog stays open.
        cabecalho.post();
        accept();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
}

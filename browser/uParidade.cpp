/*
 * Converts an amount from one currency to another with the rates valid on a chosen day. The free
 * functions in Paridade check the date, format codes, read and round the rates and do the
 * arithmetic; the window validates its fields, calls them and shows the result or a message.
 * btncalculaClick locks the inputs before it reads the rates, and btnLimpaClick is what unlocks
 * them, so a result stays beside the values it was computed from. The number lists filled in the
 * constructor must keep the order of the combo box entries.
 */
#include "browser/uParidade.h"
#include "ui_uParidade.h"

#include "browser/DataForm.h"
#include "browser/UnitDMMoedas.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <cmath>

namespace Paridade {

// With today on 10 March, 11 March passes and 12 March is refused; an invalid date is refused too.
bool DataValida(const QDate &data, const QDate &hoje)
{
    return data.isValid() && data <= hoje.addDays(1);
}

// Three is a minimum width: 5 gives "005", while 1234 keeps its four digits.
QString Codigo(int cod)
{
    return QStringLiteral("%1").arg(cod, 3, 10, QLatin1Char('0'));
}

// nearbyint follows the current rounding mode, by default half to even: 0.03125 becomes 312.5,
// then 312, then 0.0312. A rate such as 0.00004 rounds to 0 and is afterwards treated as missing
// by the checks for a positive rate.
double Taxa(double fator)
{
    return double(std::nearbyint(static_cast<long double>(fator) * 10000.0L) / 10000.0L);
}

std::optional<double> Converte(double valor, double origem, double destino)
{
    // Written as !(x > 0) so that NaN is refused along with zero and negative rates, as x <= 0
    // would let it through.
    if (!(origem > 0) || !(destino > 0) || !std::isfinite(origem) || !std::isfinite(destino))
        return std::nullopt;
    // Both rates are in reais: 100 at 5.5 is 550 reais, which at 2.75 gives 200.
    return valor * origem / destino;
}

Cotacoes Le(Connection &db, const QString &origem, const QString &destino, const QDate &dia)
{
    QSqlQuery q = db.select(
        QStringLiteral("SELECT codpais.codigo, codfator.fator FROM codpais, codfator "
                       "WHERE codpais.cod = codfator.codpais AND codfator.dtini <= ? "
                       "AND codfator.dtfim >= ? AND (codpais.codigo = ? OR codpais.codigo = ?)"),
        {dia, dia, origem, destino});
    Cotacoes cotacoes;
    while (q.next()) {
        // Set before the rate is read, so the caller can tell a day without rows from a row whose
        // rate is unusable.
        cotacoes.algumaLinha = true;
        const QString codigo = q.value(0).toString();
        std::optional<double> taxa;
        try {
            taxa = Taxa(Field(QStringLiteral("fator"), q.value(1)).asFloat());
        } catch (const TecError &) {
            // A rate text that is no number counts as no rate.
        }
        // The first readable rate of each code wins; a row with an unreadable one leaves the place
        // open for a later row. The two tests are independent, so when both codes are the same one
        // row fills both rates.
        if (codigo == origem && !cotacoes.origem)
            cotacoes.origem = taxa;
        if (codigo == destino && !cotacoes.destino)
            cotacoes.destino = taxa;
    }
    return cotacoes;
}

} // namespace Paridade

TfrmParidade::TfrmParidade(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmParidade>()), m_dm(dm)
{
    ui->setupUi(this);
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    for (QDoubleSpinBox *valor : {ui->Valor, ui->Resultado}) {
        valor->setLocale(brasil);
        valor->setGroupSeparatorShown(true);
    }
    ui->Data->setDate(QDate::currentDate());

    QSqlQuery q = dm.dbt_tec().select(
        QStringLiteral("SELECT cod, descricao FROM codmoeda ORDER BY descricao"));
    while (q.next()) {
        const QString nome = q.value(1).toString();
        ui->cbDe->addItem(nome);
        ui->cbPara->addItem(nome);
        // Appended together with the entries, so that an index in either combo box finds its
        // currency number.
        m_origem << q.value(0).toInt();
        m_destino << q.value(0).toInt();
    }
    for (QComboBox *lista : {ui->cbDe, ui->cbPara}) {
        // No currency is preselected; the user must choose both.
        lista->setCurrentIndex(-1);
        Moedas::Maiusculas(*lista->lineEdit());
    }
    for (QWidget *campo : {static_cast<QWidget *>(ui->Valor), static_cast<QWidget *>(ui->cbDe),
                           static_cast<QWidget *>(ui->cbPara), static_cast<QWidget *>(ui->Data)})
        campo->installEventFilter(this);
    connect(ui->btncalcula, &QAbstractButton::clicked, this, &TfrmParidade::btncalculaClick);
    connect(ui->btnLimpa, &QAbstractButton::clicked, this, &TfrmParidade::btnLimpaClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmParidade::~TfrmParidade() = default;

// As the spin box holds it: rounded to its decimals and kept within its range.
double TfrmParidade::Resultado() const
{
    return ui->Resultado->value();
}

bool TfrmParidade::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (watched == ui->Valor)
                ui->cbDe->setFocus();
            else if (watched == ui->cbDe)
                ui->cbPara->setFocus();
            else if (watched == ui->cbPara)
                ui->Data->setFocus();
            else if (watched == ui->Data && ui->btncalcula->isEnabled())
                btncalculaClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The buttons that clear and close are left out on purpose of this list: they must work while the
// inputs are locked.
void TfrmParidade::habilita(bool sim)
{
    for (QWidget *campo : {static_cast<QWidget *>(ui->Valor), static_cast<QWidget *>(ui->cbDe),
                           static_cast<QWidget *>(ui->cbPara), static_cast<QWidget *>(ui->Data),
                           static_cast<QWidget *>(ui->btncalcula)})
        campo->setEnabled(sim);
}

void TfrmParidade::recusa(QWidget *campo, const QString &mensagem)
{
    Dialogs::warning(this, windowTitle(), mensagem);
    campo->setFocus();
}

void TfrmParidade::btncalculaClick()
{
    // Takes over text still being edited, so that the check sees the amount as typed.
    ui->Valor->interpretText();
    if (!(ui->Valor->value() > 0))
        return recusa(ui->Valor, QString::fromUtf8("Valor Inválido!"));
    // The boxes are editable, so the typed text is looked up again instead of relying on the
    // current index; text that matches no entry gives -1.
    const int de = ui->cbDe->findText(ui->cbDe->currentText(), Qt::MatchExactly);
    if (ui->cbDe->currentText().isEmpty() || de < 0)
        return recusa(ui->cbDe, QString::fromUtf8("Moeda de Origem Inválida!"));
    const int para = ui->cbPara->findText(ui->cbPara->currentText(), Qt::MatchExactly);
    if (ui->cbPara->currentText().isEmpty() || para < 0)
        return recusa(ui->cbPara, QString::fromUtf8("Moeda de Destino Inválida!"));
    const QDate dia = ui->Data->date();
    if (!Paridade::DataValida(dia, QDate::currentDate()))
        return recusa(ui->Data, QString::fromUtf8("Data de Cotação Inválida!"));

    // From here the inputs are locked. A missing row clears and unlocks them at once; after the
    // other outcomes they stay locked until btnLimpaClick runs.
    habilita(false);
    const QString origem = Paridade::Codigo(m_origem.value(de));
    const QString destino = Paridade::Codigo(m_destino.value(para));
    Paridade::Cotacoes cotacoes;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard ends with the try block, also when Le throws, so the messages below appear
        // under the normal cursor.
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        cotacoes = Paridade::Le(m_dm.dbt_tec(), origem, destino, dia);
    } catch (const TecError &erro) {
        Dialogs::critical(this, windowTitle(), erro.message());
        return;
    }
    if (!cotacoes.algumaLinha) {
        Dialogs::warning(this, windowTitle(),
                         QString::fromUtf8("Moeda ou Data de Cotação não encontrada."));
        btnLimpaClick();
        return;
    }
    // Checked apart from Converte, whose empty result does not tell which of the two rates was at
    // fault.
    if (!cotacoes.origem || !(*cotacoes.origem > 0)) {
        Dialogs::warning(this, windowTitle(),
                         QString::fromUtf8("Erro ao encontrar cotação de moeda de origem!"));
        return;
    }
    const std::optional<double> resultado =
        cotacoes.destino
            ? Paridade::Converte(ui->Valor->value(), *cotacoes.origem, *cotacoes.destino)
            : std::nullopt;
    if (!resultado) {
        Dialogs::warning(this, windowTitle(),
                         QString::fromUtf8("Erro ao encontrar cotação de moeda de destino!"));
        return;
    }
    ui->Resultado->setValue(*resultado);
    ui->btnLimpa->setFocus();
}

void TfrmParidade::btnLimpaClick()
{
    ui->Valor->setValue(0);
    for (QComboBox *lista : {ui->cbDe, ui->cbPara}) {
        lista->setCurrentIndex(-1);
        // When the index is already -1, setting it again changes nothing, so text that matched no
        // entry is cleared here.
        lista->setEditText(QString());
    }
    ui->Data->setDate(QDate::currentDate());
    ui->Resultado->setValue(0);
    // Must come before focaValor, because a disabled field cannot take the focus.
    habilita(true);
    focaValor();
}

// The amount is typed over, not after the zero.
void TfrmParidade::focaValor()
{
    ui->Valor->setFocus();
    ui->Valor->selectAll();
}

void TfrmParidade::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focaValor();
}

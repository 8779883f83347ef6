/*
 * Lists the currencies in a grid, moves to a matching row as the user types, and stores the chosen
 * code as the currency of the day. One query feeds both the grid and the search, and the radio
 * buttons decide its sort order and how the typed text is matched. Enter or a double click ends in
 * Conclui, which saves the code and accepts the dialog. Closing goes through done(), which closes
 * the query, so showEvent loads it again at each showing.
 */
#include "browser/uLocMoeda.h"
#include "ui_uLocMoeda.h"

#include "browser/DataForm.h"
#include "browser/UnitDMMoedas.h"
#include "common/ConfigSettings.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

TfrmLocMoeda::TfrmLocMoeda(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmLocMoeda>()), m_dm(dm),
      m_qMoeda(std::make_unique<SqlDataset>(dm.dbt_tec()))
{
    ui->setupUi(this);
    m_model = new DatasetModel(m_qMoeda.get(), this);
    m_model->setColumns({QStringLiteral("Codigo"), QStringLiteral("descricao")},
                        {QStringLiteral("COD"), QStringLiteral("MOEDA")});
    ui->DBGrid1->setModel(m_model);
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    Moedas::LigaGrade(*ui->DBGrid1, *m_model);
    ui->DBGrid1->installEventFilter(this);
    ui->edtBusca->installEventFilter(this);

    connect(ui->rbCodigo, &QAbstractButton::clicked, this, &TfrmLocMoeda::rgOrdemClick);
    connect(ui->rbMoeda, &QAbstractButton::clicked, this, &TfrmLocMoeda::rgOrdemClick);
    Moedas::Maiusculas(*ui->edtBusca, [this] { edtBuscaChange(); });
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmLocMoeda::Conclui);
    connect(ui->RxSpeedButton12, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmLocMoeda::~TfrmLocMoeda() = default;

// Code order is the fallback: it is also the answer when neither button is checked.
bool TfrmLocMoeda::porCodigo() const
{
    return !ui->rbMoeda->isChecked();
}

void TfrmLocMoeda::carrega()
{
    SqlDataset &q = *m_qMoeda;
    q.close();
    // The sort column comes from two fixed texts, since a column name cannot be bound as a value.
    q.setSql(QStringLiteral("SELECT P.codigo AS Codigo, P.descricao, P.simbolo, P.pais "
                            "FROM codpais P ORDER BY ") +
             (porCodigo() ? QStringLiteral("P.codigo") : QStringLiteral("P.descricao")));
    q.open();
}

void TfrmLocMoeda::Prepare(const QString &codigo)
{
    // setChecked does not emit clicked, so rgOrdemClick does not run and the list is loaded once,
    // below.
    ui->rbCodigo->setChecked(true);
    ui->lbtexto->setText(Moedas::TextoDaBusca(true));
    carrega();
    if (!codigo.isEmpty())
        m_qMoeda->locate(QStringLiteral("Codigo"), codigo, Dataset::PartialKey);
}

void TfrmLocMoeda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Moedas::Protegido(this, [this] { Prepare(QString()); });
    ui->edtBusca->clear();
    ui->edtBusca->setFocus();
}

void TfrmLocMoeda::rgOrdemClick()
{
    ui->lbtexto->setText(Moedas::TextoDaBusca(porCodigo()));
    Moedas::Protegido(this, [this] { carrega(); });
    ui->edtBusca->clear();
    ui->edtBusca->setFocus();
}

bool TfrmLocMoeda::localiza()
{
    return Moedas::LocalizaDigitado(*m_qMoeda, porCodigo(), ui->edtBusca->text());
}

void TfrmLocMoeda::edtBuscaChange()
{
    localiza();
}

void TfrmLocMoeda::edtBuscaEnter()
{
    if (localiza())
        Conclui();
}

void TfrmLocMoeda::Conclui()
{
    const SqlDataset &q = *m_qMoeda;
    // Without an open query and a current row there is nothing to store, and the window stays
    // open.
    if (!q.isActive() || q.isEmpty() || q.recNo() == 0)
        return;
    // The code is read before accept(), which runs done() and closes the query.
    const QString codigo = q.field(QStringLiteral("Codigo")).asString();
    ConfigSettings::GravaMoedaDoDia(codigo);
    m_dm.AtualizaUsuarioMail(QStringLiteral("moeda"), codigo);
    accept();
}

void TfrmLocMoeda::done(int result)
{
    m_qMoeda->close();
    QDialog::done(result);
}

bool TfrmLocMoeda::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (watched == ui->edtBusca)
                edtBuscaEnter();
            else if (watched == ui->DBGrid1)
                Conclui();
            // Enter stops here; passed on, it could reach the dialog and press its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

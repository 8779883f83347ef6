/*
 * Lets the user find a currency in a grid and hands its code back to the caller. The checked radio
 * button gives a mode, an index into kModos, and that one entry sets the sort column, the search
 * column and the prompt, so the typed text is matched against the column the rows are sorted by.
 * The query first runs when the dialog is shown and again whenever a mode is clicked. Choosing by
 * Enter or double-click ends in entrega, which stores the code and accepts.
 */
#include "calculator/uLocMoeda.h"

#include "calculator/Dravik.h"
#include "calculator/uDMCalculo.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uLocMoeda.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QKeyEvent>

namespace dravik {

namespace {

// One search mode. coluna goes into ORDER BY and into locate, so it must name a column the query
// selects.
struct Modo
{
    const char *coluna;
    const char *prompt;
};

// The position in this table is the radio button's id: rgOrdem2 has id 2 and so searches by
// simbolo.
const Modo kModos[] = {
    {"codigo", "Digite o CÓDIGO a ser localizado"},
    {"descricao", "Digite a MOEDA a ser localizada"},
    {"simbolo", "Digite o SWIFT a ser localizado"},
    {"pais", "Digite o PAÍS a ser localizado"},
};

} // namespace

TfrmLocMoeda::TfrmLocMoeda(TdmCalculo &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmLocMoeda>()), m_dm(dm),
      m_moedas(std::make_unique<SqlDataset>(dm.dbt_Calc()))
{
    ui->setupUi(this);
    BordaFixa(this);
    m_modelo = new DatasetModel(m_moedas.get(), this);
    m_modelo->setColumns({QStringLiteral("Codigo"), QStringLiteral("descricao"),
                          QStringLiteral("simbolo"), QStringLiteral("pais")},
                         {QStringLiteral("COD"), QStringLiteral("MOEDA"), QStringLiteral("SWIFT"),
                          QStringLiteral("PAÍS")});
    ui->DBGrid1->setModel(m_modelo);
    ui->DBGrid1->verticalHeader()->hide();
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    ui->DBGrid1->setColumnWidth(0, 50);
    ui->DBGrid1->setColumnWidth(1, 230);
    ui->DBGrid1->setColumnWidth(2, 60);
    // Together with the connection below this keeps the grid's selection and the dataset's current
    // row in step, in both directions. Both come after setModel, which creates the selection model
    // they need.
    connect(m_modelo, &DatasetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ui->DBGrid1->selectRow(row);
    });
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    m_modelo->setCurrentRow(atual.row());
            });
    m_ordem = new QButtonGroup(this);
    const QList<QRadioButton *> radios{ui->rgOrdem0, ui->rgOrdem1, ui->rgOrdem2, ui->rgOrdem3};
    for (int i = 0; i < radios.size(); ++i)
        m_ordem->addButton(radios[i], i);
    connect(m_ordem, &QButtonGroup::idClicked, this, &TfrmLocMoeda::rgOrdemClick);
    // setText would leave the cursor at the end, so a letter typed mid-word needs the position put
    // back. It emits textChanged but not textEdited, so this handler does not call itself.
    connect(ui->edtBusca, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int at = ui->edtBusca->cursorPosition();
        ui->edtBusca->setText(texto.toUpper());
        ui->edtBusca->setCursorPosition(at);
    });
    connect(ui->edtBusca, &QLineEdit::textChanged, this, &TfrmLocMoeda::edtBuscaChange);
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmLocMoeda::DBGrid1DblClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
    ui->edtBusca->installEventFilter(this);
    ui->DBGrid1->installEventFilter(this);
}

TfrmLocMoeda::~TfrmLocMoeda() = default;

void TfrmLocMoeda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A later show finds the dataset open and keeps its rows; if the first opening failed, the
    // next show tries again.
    if (!m_moedas->isActive())
        rgOrdemClick();
}

// The currencies in the chosen order; with typed rates only those the worksheet can use.
void TfrmLocMoeda::abre()
{
    // checkedId is -1 while no button is checked; the max turns that into mode 0, the order by
    // code.
    const int modo = std::max(0, m_ordem->checkedId());
    QString sql = QStringLiteral("SELECT DISTINCT codigo AS Codigo, descricao, simbolo, pais FROM "
                                 "codpais");
    SqlDataset &cabecalho = m_dm.tbPlanilhaAtu();
    // A header row whose MOEDA is null marks typed rates. Without a header row the full list is
    // offered.
    const bool digitada = cabecalho.isActive() && !cabecalho.isEmpty() &&
                          cabecalho.field(QStringLiteral("MOEDA")).isNull();
    if (digitada)
        sql += QStringLiteral(" WHERE codigo IN ('220', '790', :swift)");
    m_moedas->close();
    m_moedas->setSql(sql + QStringLiteral(" ORDER BY ") + QLatin1String(kModos[modo].coluna));
    // The parameter exists only when the WHERE clause was added, so it is set under the same
    // condition.
    if (digitada)
        m_moedas->setParam(QStringLiteral("swift"),
                           cabecalho.field(QStringLiteral("SWIFT")).asString());
    m_moedas->open();
}

void TfrmLocMoeda::rgOrdemClick()
{
    const int modo = std::max(0, m_ordem->checkedId());
    ui->lbtexto->setText(QString::fromUtf8(kModos[modo].prompt));
    try {
        abre();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
    // Clearing reaches edtBuscaChange, which returns on empty text, so the current row is not
    // moved.
    ui->edtBusca->clear();
    ui->edtBusca->setFocus();
}

void TfrmLocMoeda::edtBuscaChange()
{
    const QString texto = ui->edtBusca->text();
    if (!m_moedas->isActive() || texto.isEmpty())
        return;
    const int modo = std::max(0, m_ordem->checkedId());
    m_moedas->locate(QLatin1String(kModos[modo].coluna), texto,
                     Dataset::PartialKey | Dataset::CaseInsensitive);
}

void TfrmLocMoeda::edtBuscaKeyPress()
{
    const QString texto = ui->edtBusca->text();
    if (texto.isEmpty())
        return;
    const int modo = std::max(0, m_ordem->checkedId());
    // The search is repeated on Enter, so the typed text decides even if another row was selected
    // in the grid meanwhile.
    if (m_moedas->isActive() && m_moedas->locate(QLatin1String(kModos[modo].coluna), texto,
                                                 Dataset::PartialKey | Dataset::CaseInsensitive)) {
        entrega();
        return;
    }
    Dialogs::information(this, kTituloAplicacao, QStringLiteral("Moeda não encontrada!"));
    ui->edtBusca->clear();
    ui->edtBusca->setFocus();
}

void TfrmLocMoeda::DBGrid1DblClick()
{
    if (m_moedas->isActive() && !m_moedas->isEmpty())
        entrega();
}

void TfrmLocMoeda::entrega()
{
    // The only place that sets m_codigo: closing by btnFechar leaves it empty, which the caller
    // reads as no choice.
    m_codigo = m_moedas->field(QStringLiteral("Codigo")).asString();
    accept();
}

bool TfrmLocMoeda::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->edtBusca)
                edtBuscaKeyPress();
            else if (watched == ui->DBGrid1)
                DBGrid1DblClick();
            // Enter is consumed for both watched widgets, otherwise QDialog could also press its
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dravik

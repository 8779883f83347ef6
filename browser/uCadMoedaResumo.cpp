/*
 * Lets the user build a list of currency codes from the rows of a grid or from typed text.
 * ListBox1 is the list itself: adiciona and btnExcluirClick change it first and then save what
 * Lista() reads back from it. The grid shows the dataset that carrega fills on the first show and
 * again on each change of order. Typing searches those loaded rows, while Enter in the search
 * field queries codpais directly.
 */
#include "browser/uCadMoedaResumo.h"
#include "ui_uCadMoedaResumo.h"

#include "browser/DataForm.h"
#include "browser/UnitDMMoedas.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

TfrmCadMResumo::TfrmCadMResumo(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmCadMResumo>()), m_dm(dm),
      m_DMMoedas(std::make_unique<TDMMoedas>(dm.dbt_tec())),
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
    ui->ListBox1->addItems(TDMMoedas::CarregarLista());

    connect(ui->rbCodigo, &QAbstractButton::clicked, this, &TfrmCadMResumo::rgOrdemClick);
    connect(ui->rbMoeda, &QAbstractButton::clicked, this, &TfrmCadMResumo::rgOrdemClick);
    Moedas::Maiusculas(*ui->edtBusca, [this] { edtBuscaChange(); });
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmCadMResumo::DBGrid1DblClick);
    connect(ui->btnExcluir, &QAbstractButton::clicked, this, &TfrmCadMResumo::btnExcluirClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmCadMResumo::~TfrmCadMResumo() = default;

QStringList TfrmCadMResumo::Lista() const
{
    QStringList lista;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        lista << ui->ListBox1->item(i)->text();
    return lista;
}

bool TfrmCadMResumo::porCodigo() const
{
    // Anything but a checked rbMoeda means code order, so the answer holds even with neither
    // button checked.
    return !ui->rbMoeda->isChecked();
}

// The currencies of the rate period in force, in the order of the search.
void TfrmCadMResumo::carrega()
{
    SqlDataset &q = *m_qMoeda;
    q.close();
    // The sort column cannot be a bound parameter, so each change of order needs new SQL text;
    // both choices are fixed literals.
    q.setSql(
        QStringLiteral("SELECT codpais.codigo AS Codigo, codpais.descricao FROM codpais, "
                       "codfator WHERE codpais.cod = codfator.codpais AND codfator.dtini = "
                       ":DTI ORDER BY ") +
        (porCodigo() ? QStringLiteral("codpais.codigo") : QStringLiteral("codpais.descricao")));
    q.setParam(QStringLiteral("DTI"), m_DMMoedas->MaxDtIni());
    q.open();
}

void TfrmCadMResumo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    // Set before the load, so a later show does not load again even if this one failed.
    m_mostrado = true;
    Moedas::Protegido(this, [this] { carrega(); });
    ui->edtBusca->setFocus();
}

void TfrmCadMResumo::rgOrdemClick()
{
    ui->lbtexto->setText(Moedas::TextoDaBusca(porCodigo()));
    Moedas::Protegido(this, [this] { carrega(); });
    ui->edtBusca->clear();
    ui->edtBusca->setFocus();
}

void TfrmCadMResumo::edtBuscaChange()
{
    Moedas::LocalizaDigitado(*m_qMoeda, porCodigo(), ui->edtBusca->text());
}

void TfrmCadMResumo::edtBuscaEnter()
{
    const QString texto = ui->edtBusca->text();
    // Enter on an empty field is ignored without a query or a warning.
    if (texto.isEmpty())
        return;
    Moedas::Protegido(this, [&] {
        // A code must match in full, a name only the LIKE pattern. Of several matching names the
        // first in name order wins, and codigo settles equal names, so the same text gives the
        // same currency.
        const QVariant codigo = m_dm.dbt_tec().value(
            porCodigo() ? QStringLiteral("SELECT codigo FROM codpais WHERE codigo = ? "
                                         "ORDER BY codigo LIMIT 1")
                        : QStringLiteral("SELECT codigo FROM codpais WHERE descricao LIKE ? "
                                         "ORDER BY descricao, codigo LIMIT 1"),
            {porCodigo() ? texto : Moedas::PrefixoLike(texto)});
        // A row with a blank code counts as not found, like no row at all.
        if (codigo.isValid() && !codigo.toString().trimmed().isEmpty())
            adiciona(codigo.toString());
        else
            Dialogs::warning(this, windowTitle(), QString::fromUtf8("Moeda não encontrada!"));
    });
    ui->edtBusca->clear();
    ui->edtBusca->setFocus();
}

void TfrmCadMResumo::DBGrid1DblClick()
{
    const SqlDataset &q = *m_qMoeda;
    // Without a current record there is no code to read; Enter in an empty grid also lands here.
    if (!q.isActive() || q.isEmpty() || q.recNo() == 0)
        return;
    adiciona(q.field(QStringLiteral("Codigo")).asString());
    ui->edtBusca->clear();
    ui->edtBusca->setFocus();
}

void TfrmCadMResumo::adiciona(const QString &codigo)
{
    // A code already in the list is dropped silently and nothing is saved.
    if (Moedas::NaLista(Lista(), codigo))
        return;
    ui->ListBox1->addItem(codigo.trimmed());
    const QStringList lista = Lista();
    TDMMoedas::SalvarLista(&lista);
}

void TfrmCadMResumo::btnExcluirClick()
{
    const int linha = ui->ListBox1->currentRow();
    if (linha >= 0) {
        // takeItem hands the item over to the caller, so it leaks unless deleted here. The list is
        // read afterwards and no longer holds it.
        delete ui->ListBox1->takeItem(linha);
        const QStringList lista = Lista();
        TDMMoedas::SalvarLista(&lista);
    }
    ui->ListBox1->setFocus();
}

bool TfrmCadMResumo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (watched == ui->edtBusca)
                edtBuscaEnter();
            else if (watched == ui->DBGrid1)
                DBGrid1DblClick();
            // Enter stops here for both widgets; passed on, it could press the dialog's default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

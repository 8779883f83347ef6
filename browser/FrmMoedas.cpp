/*
 * Shows currency rates for a period in a grid backed by one dataset, m_qMoeda, which the search,
 * report and selection all share. The first show queues Abre, which picks the starting period and
 * runs SQLBusca; the search dialog runs SQLBusca again through a callback. SQLBusca replaces the
 * rows and the heading but not m_inicio and m_fim, which are updated separately and seed the next
 * search.
 */
#include "browser/FrmMoedas.h"
#include "ui_FrmMoedas.h"

#include "browser/DataForm.h"
#include "browser/FrmMoedasBusca.h"
#include "browser/FrmMoedasExp.h"
#include "browser/FrmMoedasRel.h"
#include "browser/UnitDMMoedas.h"
#include "browser/uParidade.h"
#include "common/aguarde.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>

namespace {

constexpr int AjudaMoedas = 96;

} // namespace

TMoedas::TMoedas(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Moedas>()), m_dm(dm),
      m_qMoeda(std::make_unique<SqlDataset>(dm.dbt_tec())), m_inicio(QDate::currentDate()),
      m_fim(QDate::currentDate())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    QFont fonte = ui->periodo->font();
    fonte.setPixelSize(16);
    ui->periodo->setFont(fonte);

    m_model = new DatasetModel(m_qMoeda.get(), this);
    m_model->setColumns({QStringLiteral("descricao"), QStringLiteral("codigo"),
                         QStringLiteral("simbolo"), QStringLiteral("Fator"),
                         QString::fromUtf8("País"), QStringLiteral("pini"), QStringLiteral("pFim")},
                        {QString::fromUtf8("Descrição"), QString::fromUtf8("Código"),
                         QStringLiteral("Swift"), QStringLiteral("Real"), QString::fromUtf8("País"),
                         QStringLiteral("Data Inicial"), QStringLiteral("Data Final")});
    QTableView *grade = ui->DBGrid1;
    grade->setModel(m_model);
    grade->verticalHeader()->hide();
    // Column 3, counted from zero, is Fator, shown under the heading "Real".
    Moedas::AjustaColunas(*grade, {3});
    Moedas::LigaGrade(*grade, *m_model);
    // A key press goes first to the widget with the focus, so the grid is watched to act before
    // its own keyboard search. The window is watched for keys that its other controls leave
    // unhandled.
    grade->installEventFilter(this);
    installEventFilter(this);

    connect(ui->btnPesquisa, &QAbstractButton::clicked, this, &TMoedas::PesquisaClick);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TMoedas::ImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TMoedas::EmailClick);
    connect(ui->btnExportar, &QAbstractButton::clicked, this, &TMoedas::ExportarClick);
    connect(ui->btnParidades, &QAbstractButton::clicked, this, &TMoedas::ParidadesClick);
    connect(ui->btnAjuda, &QAbstractButton::clicked, this, &TMoedas::AjudaClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TMoedas::~TMoedas() = default;

QTableView *TMoedas::DBGrid1() const
{
    return ui->DBGrid1;
}

QString TMoedas::Periodo() const
{
    return ui->periodo->text();
}

QSet<int> TMoedas::Selecionadas() const
{
    QSet<int> linhas;
    // Only rows selected across all columns are returned. The numbers refer to the rows now
    // loaded, so they lose their meaning after the next SQLBusca.
    if (const QItemSelectionModel *selecao = ui->DBGrid1->selectionModel())
        for (const QModelIndex &i : selecao->selectedRows())
            linhas.insert(i.row());
    return linhas;
}

// This and SetFim call each other but stop after one step, because each stores its date before
// comparing. With an end on the 5th, a start on the 10th calls SetFim with the 10th, which finds
// both equal and returns.
void TMoedas::Setinicio(const QDate &data)
{
    m_inicio = data;
    if (data > m_fim)
        SetFim(data);
}

void TMoedas::SetFim(const QDate &data)
{
    m_fim = data;
    if (data < m_inicio)
        Setinicio(data);
}

void TMoedas::SQLBusca(const QString &codigo, const QDate &inicio, const QDate &fim)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor also when preparing or opening the query throws.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Moedas::Periodo periodo;
    periodo.codigo = codigo;
    periodo.inicio = inicio;
    periodo.fim = fim;
    Moedas::PreparaPeriodo(*m_qMoeda, periodo);
    m_qMoeda->open();
    // The heading is built from the dataset, so it comes after the open; if that fails, the old
    // heading stays.
    ui->periodo->setText(Moedas::Cabecalho(*m_qMoeda, codigo, inicio, fim));
}

void TMoedas::Abre()
{
    TFormAguarde aguarde(this);
    aguarde.show();
    aguarde.SetTexto(QStringLiteral("Selecionando..."));
    // The end is still today from the constructor. If today is the 20th and the date found is the
    // 15th, the search covers the 15th to the 20th; without a valid date it covers today alone.
    const QDate vigente = Moedas::UltimoInicio(m_dm.dbt_tec(), QDate::currentDate());
    if (vigente.isValid())
        Setinicio(vigente);
    aguarde.SetTexto(QStringLiteral("Localizando..."));
    SQLBusca(Moedas::kTodas, m_inicio, m_fim);
}

void TMoedas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_aberto)
        return;
    // Set when the load is queued, so hiding and showing the window again does not start a second
    // one. The timer is tied to this window and does not fire once it is destroyed.
    m_aberto = true;
    // The rates come once the window is painted.
    QTimer::singleShot(0, this, [this] { Moedas::Protegido(this, [this] { Abre(); }); });
}

bool TMoedas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == this || watched == ui->DBGrid1)) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const QString texto = tecla->text();
        if (Moedas::LetraDeBusca(texto) &&
            !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Each key starts a new search with its own text; letters are not collected into a
            // word. The key is consumed even when nothing matches, so the grid's own search does
            // not run as well. Ctrl and Alt combinations pass through as shortcuts.
            m_qMoeda->locate(QStringLiteral("descricao"), texto,
                             Dataset::CaseInsensitive | Dataset::PartialKey);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMoedas::PesquisaClick()
{
    Moedas::Protegido(this, [this] {
        TMoedasBusca busca(m_dm.dbt_tec(), m_inicio, m_fim, this);
        // Runs while the search dialog is still open. A TecError from SQLBusca is caught in
        // BtnExecutaClick, so the user can correct the search and try again.
        busca.SetOnSqlBusca([this](const QString &codigo, const QDate &inicio, const QDate &fim) {
            SQLBusca(codigo, inicio, fim);
        });
        busca.exec();
        // Taken over however the dialog was closed, even without a search. If the dates are
        // reversed, the end wins: a start on the 20th and an end on the 10th leave both on the
        // 10th.
        Setinicio(busca.DtInicial());
        SetFim(busca.DtFinal());
    });
}

void TMoedas::ImprimirClick()
{
    Moedas::Protegido(this, [this] {
        TMoedasRel rel(m_dm, this);
        rel.SetFormMoedas(this);
        // The report works on the window's own dataset, not on a copy, so it covers the rows the
        // grid was loaded with.
        rel.SetmyDataset(m_qMoeda.get());
        rel.TextoPeriodo = Periodo();
        rel.exec();
    });
}

void TMoedas::EmailClick()
{
    // ImprimirClick returns only when the modal report closes, so the flag holds for the whole
    // time that window is open.
    m_dm.ModoEmail = true;
    ImprimirClick();
    m_dm.ModoEmail = false;
}

void TMoedas::ExportarClick()
{
    Moedas::Protegido(this, [this] {
        TMoedasExp exp(this);
        exp.SetMoedas(this);
        exp.exec();
    });
}

void TMoedas::ParidadesClick()
{
    Moedas::Protegido(this, [this] {
        TfrmParidade paridade(m_dm, this);
        paridade.exec();
    });
}

void TMoedas::AjudaClick()
{
    Moedas::Ajuda(m_dm.dbt_tec(), AjudaMoedas, this);
}

/*
 * Shows currency rates in one of two views: a summary that sets the three latest quotation dates
 * side by side, and the quotations of one currency or of all over a period. The summary is
 * assembled in memory by PreencheClientDataSet, the other view comes straight from a query set up
 * in SQLBusca. Whether DBGrid1 is hidden is the only record of the current view, and printing,
 * removal, key search and rebuilding all go by it. The user's saved list of codes filters both
 * views, so both are rebuilt after it changes.
 */
#include "browser/unitResumoNovo.h"
#include "ui_unitResumoNovo.h"

#include "browser/DataForm.h"
#include "browser/FrmMoedasRel.h"
#include "browser/UnitDMMoedas.h"
#include "browser/reports/Rel_Resumo.h"
#include "browser/reports/RepMoedas.h"
#include "browser/uCadMoedaResumo.h"
#include "browser/uParidade.h"
#include "browser/unitFrameMoeda.h"
#include "browser/unitFrameMoedaData.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/MemoryDataset.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSqlQuery>

namespace {

constexpr int AjudaResumo = 98;

// The order is a contract with PreencheClientDataSet, which appends its records by position and
// fills Data2 at index 5 and Data3 at index 8, after fator and Codpais.
const QStringList CamposResumo{
    QStringLiteral("Moeda"), QStringLiteral("Codigo"),  QStringLiteral("Swift"),
    QStringLiteral("Pais"),  QStringLiteral("Data1"),   QStringLiteral("Data2"),
    QStringLiteral("fator"), QStringLiteral("Codpais"), QStringLiteral("Data3")};

// An invalid date gives an empty text.
QString dataTexto(const QDate &data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

// The entries of the list that name something: a blank entry filters nothing.
QStringList codigosDaLista()
{
    QStringList codigos;
    for (const QString &entrada : TDMMoedas::CarregarLista())
        if (!entrada.trimmed().isEmpty())
            codigos << entrada.trimmed();
    return codigos;
}

} // namespace

TFormResumoNovo::TFormResumoNovo(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::FormResumoNovo>()), m_dm(dm),
      m_ClientDataSet1(std::make_unique<MemoryDataset>(CamposResumo)),
      m_qMoeda(std::make_unique<SqlDataset>(dm.dbt_tec()))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The period of the list is always the one in force.
    ui->FrameMoedaData1->hide();

    m_modelResumo = new DatasetModel(m_ClientDataSet1.get(), this);
    ui->DBGrid1->setModel(m_modelResumo);
    m_modelMoeda = new DatasetModel(m_qMoeda.get(), this);
    m_modelMoeda->setColumns(
        {QStringLiteral("descricao"), QStringLiteral("codigo"), QStringLiteral("simbolo"),
         QString::fromUtf8("País"), QStringLiteral("Fator"), QStringLiteral("pini"),
         QStringLiteral("pFim")},
        {QString::fromUtf8("Descrição"), QString::fromUtf8("Código"), QStringLiteral("Swift"),
         QString::fromUtf8("País"), QStringLiteral("Real"), QStringLiteral("Data Inicial"),
         QStringLiteral("Data Final")});
    ui->DBGrid2->setModel(m_modelMoeda);
    for (QTableView *grade : {ui->DBGrid1, ui->DBGrid2}) {
        grade->verticalHeader()->hide();
        QFont negrito = grade->horizontalHeader()->font();
        negrito.setBold(true);
        grade->horizontalHeader()->setFont(negrito);
        grade->installEventFilter(this);
    }
    // Columns 4 to 6 are the three dates of the summary; column 4 of the other grid is the rate.
    Moedas::AjustaColunas(*ui->DBGrid1, {4, 5, 6});
    Moedas::AjustaColunas(*ui->DBGrid2, {4});
    Moedas::LigaGrade(*ui->DBGrid1, *m_modelResumo);
    Moedas::LigaGrade(*ui->DBGrid2, *m_modelMoeda);
    ui->DBGrid2->hide();

    // Choosing a currency or a sort order always leads to the period view, even when the summary
    // was showing.
    connect(ui->FrameMoedas1, &TFrameMoedas::Escolhida, this,
            [this] { Moedas::Protegido(this, [this] { AtualizarGridMoeda(); }); });
    for (QAbstractButton *ordem : {ui->rbMoeda, ui->rbCodigo})
        connect(ordem, &QAbstractButton::clicked, this,
                [this] { Moedas::Protegido(this, [this] { AtualizarGridMoeda(); }); });
    connect(ui->btnCadastro, &QAbstractButton::clicked, this, &TFormResumoNovo::btnCadastroClick);
    connect(ui->btnExcluir, &QAbstractButton::clicked, this, &TFormResumoNovo::btnExcluirClick);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TFormResumoNovo::btnImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TFormResumoNovo::btnEmailClick);
    connect(ui->btnAjuda, &QAbstractButton::clicked, this, &TFormResumoNovo::btnAjudaClick);
    connect(ui->btnParidades, &QAbstractButton::clicked, this, &TFormResumoNovo::btnParidadesClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);

    Moedas::Protegido(this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        ui->FrameMoedaData1->SetDate(0);
        LoadComboMoedas();
        SelecionaResumo();
    });
}

TFormResumoNovo::~TFormResumoNovo() = default;

// isHidden tells what was asked of the grid itself. isVisible would also be false while the window
// is not yet shown, as during the constructor, which already builds the summary.
bool TFormResumoNovo::MostraResumo() const
{
    return !ui->DBGrid1->isHidden();
}

QString TFormResumoNovo::Cabecalho() const
{
    return ui->Label1->text();
}

QDate TFormResumoNovo::GetLastDate()
{
    return m_dm.dbt_tec()
        .value(QStringLiteral("SELECT dtini FROM codfator ORDER BY dtini DESC LIMIT 1"))
        .toDate();
}

// Offers only currencies with a quotation that starts on the newest date; one that was last quoted
// earlier is left out of the lists.
void TFormResumoNovo::LoadComboMoedas()
{
    ui->FrameMoedas1->Carrega(
        m_dm.dbt_tec(),
        QStringLiteral("SELECT DISTINCT cp.codigo, cp.descricao, cp.simbolo FROM codpais cp, "
                       "codfator cf WHERE cp.cod = cf.codpais AND cf.dtini = ? "
                       "ORDER BY cp.descricao"),
        {GetLastDate()});
}

// The dates come newest first. When there are fewer than three, the last one found is repeated:
// with 10 March and 3 March the result is 10, 3 and 3 March. An empty table leaves all three
// invalid.
std::array<QDate, 3> TFormResumoNovo::GetData(Connection &db)
{
    QSqlQuery q = db.select(
        QStringLiteral("SELECT DISTINCT dtini FROM codfator ORDER BY dtini DESC LIMIT 3"));
    std::array<QDate, 3> datas;
    int n = 0;
    while (q.next() && n < 3)
        datas[size_t(n++)] = q.value(0).toDate();
    for (int i = n; i > 0 && i < 3; ++i)
        datas[size_t(i)] = datas[size_t(n - 1)];
    return datas;
}

void TFormResumoNovo::SelecionaResumo()
{
    ui->DBGrid2->hide();
    ui->DBGrid1->show();
    // The array runs from newest to oldest, while PreencheClientDataSet takes the oldest first.
    const std::array<QDate, 3> datas = GetData(m_dm.dbt_tec());
    const QDate &recente = datas[0];
    const QDate &meio = datas[1];
    const QDate &antiga = datas[2];
    if (antiga.isValid())
        ui->FrameMoedaData1->SetDataInicial(antiga);
    if (meio.isValid())
        ui->FrameMoedaData1->SetDataFinal(meio);
    PreencheClientDataSet(antiga, meio, recente);
    ui->Label1->setText(
        recente.isValid()
            ? QStringLiteral("Resumo de %1 e %2").arg(dataTexto(antiga), dataTexto(recente))
            : QString::fromUtf8("Nenhuma cotação cadastrada"));
    atualizaExcluir();
}

// The oldest date decides which currencies get a row, and the saved list filters that first query
// alone. The two later dates only fill cells of rows that exist, so a currency first quoted after
// the oldest date does not appear.
void TFormResumoNovo::PreencheClientDataSet(const QDate &antiga, const QDate &meio,
                                            const QDate &recente)
{
    MemoryDataset &cds = *m_ClientDataSet1;
    // Kept for ImprimeResumo, which passes the same dates to the report.
    m_datas = QStringList{dataTexto(antiga), dataTexto(meio), dataTexto(recente)};
    QStringList titulos{QStringLiteral("Moeda"), QString::fromUtf8("Código"),
                        QStringLiteral("Swift"), QString::fromUtf8("País")};
    titulos << m_datas;
    // Set again at each fill because the dates are part of the column titles.
    m_modelResumo->setColumns({QStringLiteral("Moeda"), QStringLiteral("Codigo"),
                               QStringLiteral("Swift"), QStringLiteral("Pais"),
                               QStringLiteral("Data1"), QStringLiteral("Data2"),
                               QStringLiteral("Data3")},
                              titulos);

    Connection &db = m_dm.dbt_tec();
    const QString sql =
        QStringLiteral("SELECT cf.codpais, cp.codigo, cp.descricao, cp.simbolo, cp.pais, "
                       "cf.fator FROM codfator cf, codpais cp WHERE cp.cod = cf.codpais AND "
                       "cf.dtini = ?");
    const QString ordem = QStringLiteral(" ORDER BY cp.descricao");
    std::vector<QVariantList> registros;
    // Maps a currency number to its index in registros; an index stays good when the vector grows,
    // where a pointer or reference would not.
    QHash<int, size_t> porCodpais;
    {
        // The date comes first because its placeholder stands before those of the list. Two codes
        // in the list give "IN (?,?)" and three bound values.
        QVariantList valores{antiga};
        QString filtro;
        const QStringList lista = codigosDaLista();
        if (!lista.isEmpty()) {
            QStringList marcas;
            for (const QString &codigo : lista) {
                marcas << QStringLiteral("?");
                valores << codigo;
            }
            filtro = QStringLiteral(" AND cp.codigo IN (%1)").arg(marcas.join(QLatin1Char(',')));
        }
        QSqlQuery q = db.select(sql + filtro + ordem, valores);
        while (q.next()) {
            const int codpais = q.value(0).toInt();
            // When a currency has more than one row on the date, the first one counts.
            if (porCodpais.contains(codpais))
                continue;
            porCodpais.insert(codpais, registros.size());
            // Moeda, Codigo, Swift, Pais, Data1, Data2, fator, Codpais, Data3
            registros.push_back({q.value(2), q.value(1), q.value(3), q.value(4),
                                 q.value(5).toString(), QVariant(), QVariant(), codpais,
                                 QVariant()});
        }
    }
    // Each date goes with the position of its column in the record: Data2 is 5 and Data3 is 8.
    // When dates repeat, the same rates are read again and the columns show equal values.
    const std::pair<QDate, int> seguintes[] = {{meio, 5}, {recente, 8}};
    for (const auto &[data, coluna] : seguintes) {
        QSqlQuery q = db.select(sql + ordem, {data});
        while (q.next()) {
            const auto i = porCodpais.constFind(q.value(0).toInt());
            // Skips currencies without a row and cells already filled, so here too the first rate
            // of a date stands.
            if (i != porCodpais.constEnd() && registros[*i][coluna].isNull())
                registros[*i][coluna] = q.value(5).toString();
        }
    }
    // The dataset is touched only after the three queries have succeeded; if one throws, its
    // earlier rows are still there.
    cds.open();
    for (const QVariantList &registro : registros)
        cds.appendRecord(registro);
    cds.first();
}

// Moves a day back to the start of the quotation that covers it: 5 March inside a rate valid from
// 1 to 7 March gives 1 March. Where several cover the day, the latest start is taken; where none
// does, Moedas::UltimoInicio decides.
QDate TFormResumoNovo::getDtIni(const QDate &data)
{
    Connection &db = m_dm.dbt_tec();
    const QVariant vigente =
        db.value(QStringLiteral("SELECT dtini FROM codfator WHERE ? BETWEEN dtini AND dtfim "
                                "ORDER BY dtini DESC LIMIT 1"),
                 {data});
    if (vigente.isValid())
        return vigente.toDate();
    return Moedas::UltimoInicio(db, data);
}

// The counterpart for the end of a period: 5 March inside a rate valid from 1 to 7 March gives 7
// March, and the latest end wins among several. For a day that no quotation covers, such as 9
// March after that rate, it falls back to the last end before it, again 7 March.
QDate TFormResumoNovo::getDtFim(const QDate &data)
{
    Connection &db = m_dm.dbt_tec();
    const QVariant vigente =
        db.value(QStringLiteral("SELECT dtfim FROM codfator WHERE ? BETWEEN dtini AND dtfim "
                                "ORDER BY dtfim DESC LIMIT 1"),
                 {data});
    if (vigente.isValid())
        return vigente.toDate();
    return db
        .value(QStringLiteral("SELECT dtfim FROM codfator WHERE dtfim <= ? ORDER BY dtfim DESC "
                              "LIMIT 1"),
               {data})
        .toDate();
}

int TFormResumoNovo::AtualizarGridMoeda()
{
    ui->DBGrid1->hide();
    ui->DBGrid2->show();
    TFrameMoedaData &periodo = *ui->FrameMoedaData1;
    // Must come first, since it resets the dates from the radio choice; the dates read below are
    // then moved to the bounds of real quotations. A start of 8 March becomes 6 March when a rate
    // runs from 6 to 10 March.
    periodo.AplicaEscolha();
    const QDate inicio = getDtIni(periodo.DataInicial());
    const QDate fim = getDtFim(periodo.DataFinal());
    // Only a date that was found replaces the one in the frame, so the frame does not receive an
    // invalid date.
    if (inicio.isValid())
        periodo.SetDataInicial(inicio);
    if (fim.isValid())
        periodo.SetDataFinal(fim);
    return SQLBusca(ui->FrameMoedas1->Codigo(), inicio, fim);
}

// Searches with the frame's dates as they stand, without applying the radio choice or moving them
// to quotation bounds as AtualizarGridMoeda does.
int TFormResumoNovo::selecionaMoeda()
{
    return SQLBusca(ui->FrameMoedas1->Codigo(), ui->FrameMoedaData1->DataInicial(),
                    ui->FrameMoedaData1->DataFinal());
}

// Common end of both period searches. It switches to the period view before the query runs, so
// MostraResumo is already false if opening it throws. The result is the number of rows found.
int TFormResumoNovo::SQLBusca(const QString &codigo, const QDate &inicio, const QDate &fim)
{
    ui->DBGrid1->hide();
    ui->DBGrid2->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Moedas::Periodo periodo;
    periodo.codigo = codigo;
    periodo.inicio = inicio;
    periodo.fim = fim;
    // The list is read afresh at each search, so a change made in the editor takes effect without
    // being passed along.
    periodo.lista = codigosDaLista();
    periodo.ordem = ui->rbCodigo->isChecked() ? Moedas::Periodo::Ordem::DataCodigo
                                              : Moedas::Periodo::Ordem::DataNome;
    Moedas::PreparaPeriodo(*m_qMoeda, periodo);
    m_qMoeda->open();
    // An empty result keeps the user's list: only the editor and "Excluir" change it.
    ui->Label1->setText(Moedas::Cabecalho(*m_qMoeda, codigo, inicio, fim));
    atualizaExcluir();
    return m_qMoeda->recordCount();
}

// Depends on the saved list and not on the current row: the button is enabled even when the
// selected currency is not in the list.
void TFormResumoNovo::atualizaExcluir()
{
    ui->btnExcluir->setEnabled(!codigosDaLista().isEmpty());
}

// Reloads whichever view is showing, so that a change of the list does not throw the user into the
// other one.
void TFormResumoNovo::reconstroi()
{
    Moedas::Protegido(this, [this] {
        if (MostraResumo())
            SelecionaResumo();
        else
            AtualizarGridMoeda();
    });
}

void TFormResumoNovo::btnCadastroClick()
{
    {
        // The inner block destroys the editor before the views are rebuilt from the list.
        TfrmCadMResumo cadastro(m_dm, this);
        cadastro.exec();
    }
    reconstroi();
}

void TFormResumoNovo::btnExcluirClick()
{
    // The cast gives both branches a common type: the two datasets are different classes that
    // share the base Dataset.
    const Dataset &visivel =
        MostraResumo() ? static_cast<const Dataset &>(*m_ClientDataSet1) : *m_qMoeda;
    if (!visivel.isActive() || visivel.isEmpty() || visivel.recNo() == 0)
        return;
    const QString codigo = visivel.field(QStringLiteral("codigo")).asString().trimmed();
    // Takes the code out of the user's list only; the currency stays in the database. The raw list
    // is edited, not the filtered one, so its other entries are saved unchanged, and both sides
    // are trimmed for the comparison. A code that is not in the list saves nothing.
    QStringList lista = TDMMoedas::CarregarLista();
    for (int i = 0; i < int(lista.size()); ++i) {
        if (lista[i].trimmed() == codigo) {
            lista.removeAt(i);
            TDMMoedas::SalvarLista(&lista);
            break;
        }
    }
    reconstroi();
}

// Copies the rows into maps by field name and leaves the Swift symbol out. Reading by row number
// does not move the grid's current row.
void TFormResumoNovo::ImprimeResumo()
{
    const MemoryDataset &cds = *m_ClientDataSet1;
    QList<QVariantMap> linhas;
    for (int row = 0; row < cds.recordCount(); ++row) {
        QVariantMap linha;
        for (const char *campo : {"Moeda", "Codigo", "Pais", "Data1", "Data2", "Data3"})
            linha.insert(QLatin1String(campo),
                         cds.valueAt(row, cds.fieldIndex(QLatin1String(campo))));
        linhas << linha;
    }
    Rel_Resumo::TqrResumo relatorio(m_dm.dbt_tec(), linhas, m_datas);
    if (m_dm.ModoEmail) {
        relatorio.EnviaEmail();
        return;
    }
    {
        // The block takes the wait cursor away before the report is shown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        relatorio.Prepara();
    }
    RepMoedas::Mostra(relatorio.report(), Rel_Resumo::TituloRelatorio, this);
}

void TFormResumoNovo::ImprimeMoedas()
{
    // The report only borrows the open query, which the window owns, and takes the heading above
    // the grid as its period text.
    TMoedasRel rel(m_dm, this);
    rel.SetmyDataset(m_qMoeda.get());
    rel.TextoPeriodo = Cabecalho();
    rel.imprimeClick();
}

void TFormResumoNovo::btnImprimirClick()
{
    Moedas::Protegido(this, [this] {
        if (MostraResumo())
            ImprimeResumo();
        else
            ImprimeMoedas();
    });
}

// Mailing follows the print path with a shared flag set, which ImprimeResumo reads to send the
// report instead of showing it. The flag must be cleared afterwards, or the next print would be
// mailed too.
void TFormResumoNovo::btnEmailClick()
{
    m_dm.ModoEmail = true;
    btnImprimirClick();
    m_dm.ModoEmail = false;
}

void TFormResumoNovo::btnAjudaClick()
{
    Moedas::Ajuda(m_dm.dbt_tec(), AjudaResumo, this);
}

void TFormResumoNovo::btnParidadesClick()
{
    Moedas::Protegido(this, [this] {
        // The constructor reads the currencies and can throw, so the window is built inside the
        // Protegido call and not before it.
        TfrmParidade paridade(m_dm, this);
        paridade.exec();
    });
}

// Typing a letter in either grid moves to the first currency whose name starts with it, in any
// letter case. Each key is a search of its own; letters do not add up to a word.
bool TFormResumoNovo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == ui->DBGrid1 || watched == ui->DBGrid2)) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        if (Moedas::LetraDeBusca(tecla->text()) &&
            !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (MostraResumo())
                m_ClientDataSet1->locate(QStringLiteral("Moeda"), tecla->text(),
                                         Dataset::CaseInsensitive | Dataset::PartialKey);
            else if (m_qMoeda->isActive())
                m_qMoeda->locate(QStringLiteral("descricao"), tecla->text(),
                                 Dataset::CaseInsensitive | Dataset::PartialKey);
            // Taken even when nothing was found, which keeps the key from the grid's own keyboard
            // search.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Keeps a list of favourite tariff lines per station key and client code, and shows it in a grid
 * with their rates. The free functions hold the display rules and the SQL that changes favoritos;
 * the window binds the rules to calculated fields of m_qFavoritos. The grid moves that dataset's
 * current record, and removing a line or going to it acts on that record. Adding runs a second
 * query, m_linhas, lets TfrmExs choose when several lines match, and inserts the result. The slots
 * that add, remove, go and print work inside protegido, which turns a TecError into a message.
 */
#include "browser/uFavoritos.h"
#include "ui_uFavoritos.h"

#include "browser/DataForm.h"
#include "browser/GradeTEC.h"
#include "browser/RelTEC.h"
#include "browser/reports/RepTEC.h"
#include "browser/uExs.h"
#include "browser/uPosicao.h"
#include "common/Ajuda.h"
#include "common/ConfigSettings.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

namespace Favoritos {

QString NaladiExibida(const QString &posicao, const QString &naladi)
{
    // With posicao "8471.30.12" and naladi "19" the result is "8471.30.19". An empty code, or one
    // longer than two characters, is returned as it is.
    if (naladi.size() == 1 || naladi.size() == 2)
        return posicao.left(7) + QLatin1Char('.') + naladi;
    return naladi;
}

QString IiExibido(const Tdm1 &dm, const QString &ii, const QString &conv, const QString &obsex)
{
    if (conv.trimmed().isEmpty())
        return ii;
    // No value means the code has no rate, and a value of blanks means the rate is empty: the
    // first shows nothing, the second obsex. A rate of " 10 " shows as "10".
    const std::optional<QString> taxa = dm.ValorConvergencia(conv);
    if (!taxa)
        return {};
    const QString valor = taxa->trimmed();
    return valor.isEmpty() ? obsex : valor;
}

QString IiDaGrade(const Tdm1 &dm, const QString &ii, const QString &conv, const QString &obsex)
{
    // Differs from IiExibido only for a code without a rate: with ii "14" this gives "14", where
    // IiExibido gives an empty string.
    if (conv.trimmed().isEmpty() || !dm.ValorConvergencia(conv))
        return ii;
    return IiExibido(dm, ii, conv, obsex);
}

QString PadraoEscopo(int exibe, const QString &posicao)
{
    // For "8471.30.12", 0 gives "84%", 1 gives "8471%" and 2 gives "%".
    switch (exibe) {
    case 0:
        return posicao.left(2) + QLatin1Char('%');
    case 1:
        return posicao.left(4) + QLatin1Char('%');
    default:
        return QStringLiteral("%");
    }
}

void Adiciona(Connection &db, int c, const QString &posicao, const QString &ip,
              const QString &cliente)
{
    // Inserts without looking for a duplicate; AdicionaLinha and AdicionaDaTEC each check first,
    // in their own way.
    db.execute(
        QStringLiteral("INSERT INTO favoritos (c, posicao, ip, cliente) VALUES (?, ?, ?, ?)"),
        {c, posicao, ip, cliente});
}

void Exclui(Connection &db, int c, const QString &ip, const QString &cliente)
{
    // If the same line is stored twice, the LIMIT leaves the second row for another call.
    db.execute(
        QStringLiteral("DELETE FROM favoritos WHERE c = ? AND ip = ? AND cliente = ? LIMIT 1"),
        {c, ip, cliente});
}

bool AdicionaDaTEC(Connection &db, int c, const QString &posicao, const QString &ip,
                   const QString &cliente)
{
    if (db.value(QStringLiteral("SELECT 1 FROM favoritos WHERE c = ? AND ip = ? LIMIT 1"), {c, ip})
            .isValid())
        return false;
    Adiciona(db, c, posicao, ip, cliente);
    return true;
}

} // namespace Favoritos

namespace {

TfrmFavoritos::PerguntaPosicao &perguntaPosicao()
{
    // Created on first use; while it is empty, btnAdicionarClick opens the real position dialog.
    static TfrmFavoritos::PerguntaPosicao pergunta;
    return pergunta;
}

// The inner join hides a favourite whose line is not in tec. f.ip is fetched because the delete
// needs it.
const QString SqlFavoritos = QStringLiteral(
    "SELECT t.c, t.posicao, t.naladi, t.descricao, t.ii, t.ipi, t.pis, t.confins, t.gatt, "
    "t.conv, t.obsex, t.tipo, t.ant, f.ip FROM tec t JOIN favoritos f ON t.c = f.c "
    "WHERE f.ip = :ip AND f.cliente = :cliente ORDER BY t.posicao, t.tipo, t.ant");

} // namespace

TfrmFavoritos::TfrmFavoritos(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFavoritos>()), m_dm(dm),
      m_qFavoritos(std::make_unique<SqlDataset>(dm.dbt_tec())),
      m_linhas(std::make_unique<SqlDataset>(dm.dbt_tec()))
{
    ui->setupUi(this);
    SqlDataset &q = *m_qFavoritos;
    q.setSql(SqlFavoritos);
    q.setParam(QStringLiteral("ip"), m_dm.ChaveEstacao);
    q.setParam(QStringLiteral("cliente"), m_dm.CodigoCliente);
    // Two versions of the duty: _ii goes to the report and _iiGrade to the grid.
    q.addCalculatedField(QStringLiteral("_ii"), [this](const Record &r) {
        return Favoritos::IiExibido(m_dm, r.field(QStringLiteral("ii")).asString(),
                                    r.field(QStringLiteral("conv")).asString(),
                                    r.field(QStringLiteral("obsex")).asString());
    });
    q.addCalculatedField(QStringLiteral("_iiGrade"), [this](const Record &r) {
        return Favoritos::IiDaGrade(m_dm, r.field(QStringLiteral("ii")).asString(),
                                    r.field(QStringLiteral("conv")).asString(),
                                    r.field(QStringLiteral("obsex")).asString());
    });
    q.addCalculatedField(QStringLiteral("_TipoEx"), [](const Record &r) {
        return TipoEx(int(r.field(QStringLiteral("tipo")).asInteger()));
    });
    q.addCalculatedField(QStringLiteral("_naladi"), [](const Record &r) {
        return Favoritos::NaladiExibida(r.field(QStringLiteral("posicao")).asString(),
                                        r.field(QStringLiteral("naladi")).asString());
    });
    // In SQL a NULL tipo compared with 50 is neither true nor false, so the IS NULL test is what
    // keeps those lines.
    m_linhas->setSql(
        QStringLiteral("SELECT c, posicao, tipo, ant, descricao, ii, ipi, pis, "
                       "confins, gatt, conv, obsex FROM tec WHERE posicao = :posicao "
                       "AND (tipo IS NULL OR tipo <> 50) ORDER BY posicao, tipo, ant"));
    m_linhas->setParam(QStringLiteral("posicao"), QString());
    m_linhas->addCalculatedField(QStringLiteral("_iiGrade"), [this](const Record &r) {
        return Favoritos::IiDaGrade(m_dm, r.field(QStringLiteral("ii")).asString(),
                                    r.field(QStringLiteral("conv")).asString(),
                                    r.field(QStringLiteral("obsex")).asString());
    });

    m_model = std::make_unique<DatasetModel>(&q);
    // The order must match the nine captions and widths of montaColunas, where index 2, descricao,
    // takes the spare room.
    m_model->setColumns({QStringLiteral("posicao"), QStringLiteral("_naladi"),
                         QStringLiteral("descricao"), QStringLiteral("_iiGrade"),
                         QStringLiteral("ipi"), QStringLiteral("pis"), QStringLiteral("confins"),
                         QStringLiteral("gatt"), QStringLiteral("_TipoEx")});
    QTableView *grade = ui->DBGrid1;
    grade->setModel(m_model.get());
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->hide();
    grade->verticalHeader()->hide();
    grade->verticalHeader()->setDefaultSectionSize(19);
    montaColunas();
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
    grade->addAction(ui->ExcluirPosicao1);
    grade->addAction(ui->IrParaPosicao1);
    // Removing and going read the dataset's current record, so it has to follow the grid. setModel
    // creates the selection model, so this connection must come after it.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) {
                if (atual.isValid())
                    m_qFavoritos->setRecNo(atual.row() + 1);
            });
    connect(grade, &QAbstractItemView::doubleClicked, this, &TfrmFavoritos::btnIrClick);
    grade->installEventFilter(this);

    connect(ui->btnAdicionar, &QAbstractButton::clicked, this, &TfrmFavoritos::btnAdicionarClick);
    connect(ui->btnExcluir, &QAbstractButton::clicked, this, &TfrmFavoritos::btnExcluirClick);
    connect(ui->ExcluirPosicao1, &QAction::triggered, this, &TfrmFavoritos::btnExcluirClick);
    connect(ui->btnIr, &QAbstractButton::clicked, this, &TfrmFavoritos::btnIrClick);
    connect(ui->IrParaPosicao1, &QAction::triggered, this, &TfrmFavoritos::btnIrClick);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TfrmFavoritos::btnImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TfrmFavoritos::btnEmailClick);
    connect(ui->btnAjuda, &QAbstractButton::clicked, this, &TfrmFavoritos::btnAjudaClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);

    // A failed open leaves the window up with a message. The throw skips restoreOverrideCursor,
    // and protegido resets the cursor instead.
    protegido([this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_qFavoritos->open();
        QApplication::restoreOverrideCursor();
    });
}

TfrmFavoritos::~TfrmFavoritos() = default;

bool TfrmFavoritos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->DBGrid1 && event->type() == QEvent::KeyPress) {
        // Enter or any character typed in the list goes to the line; the arrows still move.
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const QString texto = tecla->text();
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter ||
            (texto.size() == 1 && texto.at(0).isPrint())) {
            btnIrClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The designed widths, widened where a whole position or a column's caption would not show in
// this screen's fonts; the description takes what the window leaves. The caption strip above
// the grid follows the columns.
void TfrmFavoritos::montaColunas()
{
    QTableView *grade = ui->DBGrid1;
    QHeaderView *colunas = grade->horizontalHeader();
    const QList<QPushButton *> titulos{ui->cap0, ui->cap1, ui->cap2, ui->cap3, ui->cap4,
                                       ui->cap5, ui->cap6, ui->cap7, ui->cap8};
    const int larguras[] = {70, 70, 334, 44, 45, 45, 45, 45, 35};
    // Room for the text and the cell's or the button's margins on both sides.
    constexpr int Margens = 14;
    // Both the first column and the second can hold a full position, since NaladiExibida extends a
    // short code to that form.
    const int posicao =
        grade->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + Margens;
    colunas->setMinimumSectionSize(1);
    for (int i = 0; i < int(titulos.size()); ++i) {
        const int titulo = titulos[i]->fontMetrics().horizontalAdvance(titulos[i]->text());
        // The largest of the needs wins: for the last column a caption of 30 pixels gives 30 + 14
        // = 44, more than the designed 35.
        colunas->resizeSection(i, std::max({larguras[i], titulo + Margens, i < 2 ? posicao : 0}));
    }
    // Set after the loop, because a stretched section no longer takes a width from resizeSection.
    colunas->setSectionResizeMode(2, QHeaderView::Stretch);

    ui->hlTitulos->setSpacing(0);
    // The grid's columns start inside its frame, so the captions are shifted by the same width.
    ui->hlTitulos->setContentsMargins(grade->frameWidth(), 0, 0, 0);
    ui->hlTitulos->addStretch();
    for (int i = 0; i < int(titulos.size()); ++i)
        titulos[i]->setFixedWidth(colunas->sectionSize(i));
    // Later changes, such as the description stretching with the window, reach the captions here.
    // The list of buttons is captured by value because the local one ends with this method.
    connect(colunas, &QHeaderView::sectionResized, this, [titulos](int i, int, int largura) {
        if (i < int(titulos.size()))
            titulos[i]->setFixedWidth(largura);
    });
}

TfrmFavoritos::PerguntaPosicao TfrmFavoritos::SetPerguntaPosicao(PerguntaPosicao pergunta)
{
    return std::exchange(perguntaPosicao(), std::move(pergunta));
}

template <typename F> void TfrmFavoritos::protegido(F &&acao)
{
    try {
        acao();
    } catch (const TecError &error) {
        // The throw may have skipped one or more restores, so all override cursors are removed
        // before the message appears; otherwise the wait cursor would stay over it.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        Dialogs::critical(this, windowTitle(), error.message());
    }
}

void TfrmFavoritos::atualiza()
{
    m_qFavoritos->refresh();
    ui->DBGrid1->viewport()->update();
}

bool TfrmFavoritos::NaLista(int c)
{
    // Look the line up without moving the list's current row.
    SqlDataset &lista = *m_qFavoritos;
    const int atual = lista.recNo();
    const bool achou = lista.locate(QStringLiteral("c"), c);
    // A record number of 0 means there was no current record to go back to.
    if (atual > 0)
        lista.setRecNo(atual);
    return achou;
}

void TfrmFavoritos::AdicionaLinha(int c, const QString &posicao)
{
    // Looks at the displayed list, so a line stored for another client code does not block the
    // insert.
    if (NaLista(c)) {
        Dialogs::information(this, windowTitle(), QString::fromUtf8("Posição já cadastrada!"));
        return;
    }
    Favoritos::Adiciona(m_dm.dbt_tec(), c, posicao, m_dm.ChaveEstacao, m_dm.CodigoCliente);
    atualiza();
}

void TfrmFavoritos::btnAdicionarClick()
{
    const PerguntaPosicao &pergunta = perguntaPosicao();
    // An installed question replaces the dialog; from either one, an empty text adds nothing.
    const QString texto = pergunta ? pergunta(this) : TfrmPos::Pergunta(this);
    if (texto.isEmpty())
        return;
    protegido([&] {
        SqlDataset &linhas = *m_linhas;
        linhas.close();
        linhas.setParam(QStringLiteral("posicao"), texto);
        linhas.open();
        if (linhas.isEmpty())
            Dialogs::information(this, windowTitle(), QString::fromUtf8("Posição não encontrada!"));
        else if (linhas.recordCount() == 1)
            AdicionaLinha(int(linhas.field(QStringLiteral("c")).asInteger()),
                          linhas.field(QStringLiteral("posicao")).asString());
        else {
            // The chooser leaves its pick as the current record of linhas, so the same two fields
            // are read as for a single match. Cancelling adds nothing.
            TfrmExs escolha(linhas, this);
            if (escolha.exec() == QDialog::Accepted)
                AdicionaLinha(int(linhas.field(QStringLiteral("c")).asInteger()),
                              linhas.field(QStringLiteral("posicao")).asString());
        }
        atualiza();
    });
}

void TfrmFavoritos::btnExcluirClick()
{
    protegido([this] {
        SqlDataset &q = *m_qFavoritos;
        if (q.isEmpty() || q.recNo() == 0)
            return;
        // The station key comes from the row and the client code from m_dm, the same source the
        // list's filter used.
        Favoritos::Exclui(m_dm.dbt_tec(), int(q.field(QStringLiteral("c")).asInteger()),
                          q.field(QStringLiteral("ip")).asString(), m_dm.CodigoCliente);
        atualiza();
    });
}

void TfrmFavoritos::btnIrClick()
{
    protegido([this] {
        SqlDataset &q = *m_qFavoritos;
        const int exibe = ConfigSettings::Exibe();
        const bool temLinha = !q.isEmpty() && q.recNo() > 0;
        const QString posicao =
            temLinha ? q.field(QStringLiteral("posicao")).asString() : QString();
        // The main dataset must hold the scope of the position before the locate below can find
        // the line. Without a current line the whole tariff is loaded.
        m_dm.RecarregaEscopo(temLinha ? Favoritos::PadraoEscopo(exibe, posicao)
                                      : QStringLiteral("%"));
        if (temLinha)
            m_dm.QTEC().locate(QStringLiteral("c"), q.field(QStringLiteral("c")).value());
        m_dm.RedrawBotoes();
        accept();
    });
}

void TfrmFavoritos::imprime(bool email)
{
    protegido([&] {
        QList<RepTEC::Linha> linhas;
        SqlDataset &q = *m_qFavoritos;
        for (int row = 1; row <= q.recordCount(); ++row) {
            // campo reads the current record, so each pass moves there first; records count from
            // 1.
            q.setRecNo(row);
            auto campo = [&q](const char *nome) { return q.field(QLatin1String(nome)).value(); };
            // Some report names differ from the fields: descricao goes in as descrico and confins
            // as cofins. ii takes _ii, so a line whose code has no rate goes in empty where the
            // grid shows its own II.
            linhas << RepTEC::Linha{{"posicao", campo("posicao")}, {"descrico", campo("descricao")},
                                    {"naladi", campo("_naladi")},  {"ii", campo("_ii")},
                                    {"ipi", campo("ipi")},         {"pis", campo("pis")},
                                    {"cofins", campo("confins")},  {"gatt", campo("gatt")},
                                    {"tipo", campo("tipo")}};
        }
        RepTEC::Relatorio relatorio(m_dm.dbt_tec(), QStringLiteral("FAVORITOS"), linhas, false);
        if (email) {
            relatorio.EnviaEmail();
            return;
        }
        relatorio.Prepara();
        TRelTEC::MostraPreviewBanda(relatorio.report().sharedPages(), this);
    });
}

void TfrmFavoritos::btnImprimirClick()
{
    imprime(false);
}

void TfrmFavoritos::btnEmailClick()
{
    m_dm.ModoEmail = true;
    imprime(true);
    // imprime handles a TecError itself, so the mode is also reset after a mailing that failed
    // with one.
    m_dm.ModoEmail = false;
}

void TfrmFavoritos::btnAjudaClick()
{
    ShowHelpTopic(m_dm.dbt_tec(), 97, this);
}

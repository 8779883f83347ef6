/*
 * Selects tariff lines from the `tec` table and prints them as a banded report. LinhasIntervalo
 * and LinhasLista each build a condition for seleciona, which runs the query and turns each record
 * into a report row through CopiaLinha. Relatorio takes such rows, builds its bands in the
 * constructor and styles each line in a hook while Prepara generates the pages. The hooks carry
 * the last position and the current style from one line to the next, so the look of a line can
 * depend on the lines before it. A progress callback can stop both the selection and the
 * preparation.
 */
#include "browser/reports/RepTEC.h"

#include "browser/ArquivosTEC.h"
#include "browser/DataForm.h"
#include "browser/GradeTEC.h"
#include "common/CaixaCodigo.h"
#include "common/DataModuleEmail.h"
#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

#include <QDateTime>
#include <QImage>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

namespace RepTEC {
namespace {

using report::Band;
using report::BandContext;
using report::BandType;
using report::Element;

// AUXREP's fields and the tariff columns they come from.
const std::pair<const char *, const char *> Campos[] = {
    {"posicao", "posicao"}, {"naladi", "naladi"}, {"descrico", "descricao"}, {"ipi", "ipi"},
    {"icms", "icms"},       {"pis", "pis"},       {"cofins", "confins"},     {"tipo", "tipo"},
    {"dumping", "dumping"}, {"gatt", "gatt"},     {"sgpc", "sgpc"},          {"secex", "secex"},
    {"nve", "nve"},         {"aladi", "aladi"},   {"mercosul", "mercosul"}};

QString systemText(Connection &db, int cod)
{
    return db.value(QStringLiteral("SELECT conteudo FROM system WHERE cod = ?"), {cod}).toString();
}

// Positions compare as plain text (binary collation): the table's collation would ignore the
// dots, and a range such as 0101.95 to 0101.99 would take in 0102.
// Runs a tariff selection; `condicao` holds only placeholders, the values are bound.
QList<Linha> seleciona(const Tdm1 &dm, Connection &db, const QString &condicao,
                       QVariantList valores, const Selecao &selecao, const Progresso &progresso)
{
    // The parentheses keep the caller's condition whole when the AND on the kinds is appended.
    QString sql = QStringLiteral("SELECT * FROM tec WHERE (") + condicao + QLatin1Char(')');
    // The excluded kinds are bound after the condition's own values, in the order of their
    // placeholders: a range without NALADI and Ex II lines binds de, ate, 50, 42.
    const QList<int> excluidos = TiposExcluidos(selecao);
    if (!excluidos.isEmpty()) {
        QStringList marcas;
        for (int tipo : excluidos) {
            marcas << QStringLiteral("?");
            valores << tipo;
        }
        // In SQL, NULL NOT IN (...) is not true, so lines without a tipo would vanish from the
        // result without the IS NULL test.
        sql += QStringLiteral(" AND (tipo IS NULL OR tipo NOT IN (%1))").arg(marcas.join(','));
    }
    sql += QStringLiteral(" ORDER BY posicao, tipo, ant");
    QSqlQuery query = db.select(sql, valores);
    // QSqlQuery::size() is -1 when the driver can't tell the number of rows; the callback then
    // gets 0, meaning unknown.
    const int total = std::max(0, query.size());
    QList<Linha> linhas;
    while (query.next()) {
        const QSqlRecord record = query.record();
        // CopiaLinha looks columns up by lower-case names and map keys are case-sensitive, so the
        // names are lowered here.
        QVariantMap tec;
        for (int i = 0; i < record.count(); ++i)
            tec.insert(record.fieldName(i).toLower(), record.value(i));
        linhas << CopiaLinha(dm, tec);
        // The line is already in the list when the callback is asked, so a stop returns the lines
        // copied so far, this one included, and not an empty list.
        if (progresso && !progresso(int(linhas.size()), total))
            break;
    }
    return linhas;
}

// Thrown out of the report's generation when the caller's progress stops it.
struct Interrompido
{
};

// The style of a detail line. One instance lives through the whole generation, and kinds without a
// style of their own print with what the previous line left in it.
struct Fonte
{
    bool bold = false;
    QColor descricao = Qt::black;
    QColor posicao = Qt::black;
};

constexpr qreal Largura = 190; // A4 less 10 mm each side

} // namespace

// Gives the codes of the unticked kinds: with only `naladi` and `exIPI` off the result is 50, 41.
// An empty list means no filter on the kind.
QList<int> TiposExcluidos(const Selecao &selecao)
{
    QList<int> tipos;
    if (!selecao.naladi)
        tipos << 50;
    if (!selecao.exOutros)
        tipos << 40;
    if (!selecao.exII)
        tipos << 42;
    if (!selecao.exIPI)
        tipos << 41;
    return tipos;
}

// Comparing as text is enough because both codes must be complete and so have the same layout:
// 0101.95.00 sorts before 0101.99.00. Equal ends are accepted and select a single position.
bool IntervaloValido(const QString &de, const QString &ate)
{
    return CaixaCodigo::Completo(de) && CaixaCodigo::Completo(ate) && ate >= de;
}

Linha CopiaLinha(const Tdm1 &dm, const QVariantMap &tec)
{
    Linha linha;
    // Field and column names differ in two places: `descrico` is filled from `descricao` and
    // `cofins` from `confins`. A column absent from the map gives an invalid QVariant.
    for (const auto &[campo, coluna] : Campos)
        linha.insert(QLatin1String(campo), tec.value(QLatin1String(coluna)));
    // A code of blanks counts as none, so the line keeps its own `ii` text.
    const QString conv = tec.value(QStringLiteral("conv")).toString().trimmed();
    linha.insert(QStringLiteral("ii"), conv.isEmpty()
                                           ? tec.value(QStringLiteral("ii")).toString()
                                           : dm.ValorConvergencia(conv).value_or(QString()));
    return linha;
}

QList<Linha> LinhasIntervalo(const Tdm1 &dm, Connection &db, const QString &de, const QString &ate,
                             const Selecao &selecao, const Progresso &progresso)
{
    // BETWEEN finds nothing when `de` is after `ate`. That order is not checked here;
    // IntervaloValido is the test for it.
    return seleciona(dm, db, QStringLiteral("posicao COLLATE utf8mb4_bin BETWEEN ? AND ?"),
                     {de, ate}, selecao, progresso);
}

QList<Linha> LinhasLista(const Tdm1 &dm, Connection &db, const QStringList &posicoes,
                         const Selecao &selecao, const Progresso &progresso)
{
    // An empty list would produce "IN ()", which MySQL rejects. The progress callback is not
    // called in this case.
    if (posicoes.isEmpty())
        return {};
    QStringList marcas;
    QVariantList valores;
    for (const QString &posicao : posicoes) {
        marcas << QStringLiteral("?");
        valores << posicao;
    }
    // The order of the result comes from the query, not from the list, and a position listed twice
    // still gives its lines once.
    return seleciona(dm, db,
                     QStringLiteral("posicao COLLATE utf8mb4_bin IN (%1)").arg(marcas.join(',')),
                     valores, selecao, progresso);
}

QString TextoRodape(Connection &db)
{
    // The first call reads the text and later calls ignore their `db`. An empty text is remembered
    // too, since the optional then holds a value.
    static std::optional<QString> texto;
    if (!texto)
        texto = systemText(db, 2);
    return *texto;
}

QImage Logo()
{
    // QImage is null when the file is missing or can't be read, and the built-in picture takes
    // over.
    QImage logo(GetTecFolder() + QStringLiteral("logo.bmp"));
    return logo.isNull() ? ImgLogo() : logo;
}

Relatorio::Relatorio(Connection &db, const QString &titulo, const QList<Linha> &linhas,
                     bool suprimeRepetidas)
    : m_linhas(std::make_unique<report::ListRowSource>(linhas)),
      m_report(std::make_unique<report::Report>())
{
    report::Report &r = *m_report;
    r.setRowSource(m_linhas.get());

    Band &cabecalho = r.addBand(BandType::PageHeader, 22);
    cabecalho.addImage(QStringLiteral("QRImage1"), QRectF(0, 0, 40, 20), Logo(), true);
    cabecalho
        .addPageNumber(QStringLiteral("pagina"), QRectF(100, 2, Largura - 100, 6),
                       QString::fromUtf8("Página %1 de %2"))
        .alignment = Qt::AlignRight | Qt::AlignVCenter;

    // The title and the column header print on the first page only.
    Band &child = r.addBand(BandType::Title, 16);
    Element &tituloElement =
        child.addLabel(QStringLiteral("titulo"), QRectF(0, 0, Largura, 7), titulo);
    tituloElement.alignment = Qt::AlignCenter;
    tituloElement.font.bold = true;
    tituloElement.font.pointSize = 12;
    child.addLabel(QStringLiteral("QRLabel4"), QRectF(0, 8, 110, 6),
                   QString::fromUtf8("Atualizado até o D.O.U. ") + systemText(db, 6));
    child
        .addLabel(QStringLiteral("QRLabel5"), QRectF(110, 8, Largura - 110, 6),
                  QStringLiteral("Emitido em  ") +
                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
        .alignment = Qt::AlignRight | Qt::AlignVCenter;

    // Columns: NCM, NALADI, description, then the five rates.
    struct Coluna
    {
        const char *titulo;
        const char *campo;
        qreal x, w;
    };
    // Every caption fits its column: "COFINS" is the widest.
    static const Coluna colunas[] = {
        {"NCM", "posicao", 0, 22},         {"NALADI", "naladi", 22, 22},
        {"DESCRIÇÃO", "descrico", 45, 86}, {"II", "ii", 132, 10},
        {"IPI", "ipi", 143, 10},           {"PIS", "pis", 154, 10},
        {"COFINS", "cofins", 165, 14},     {"GATT", "gatt", 180, 10}};
    // As a child of the title band, the column header prints along with it, so later pages go
    // straight from the page header to the lines.
    Band &titulos = child.addChild(7);
    Band &detalhe = r.addBand(BandType::Detail, 6);
    for (const Coluna &c : colunas) {
        Element &t =
            titulos.addLabel(QString(), QRectF(c.x, 0, c.w, 6), QString::fromUtf8(c.titulo));
        t.font.bold = true;
        t.font.pointSize = 8;
        // Wrapping the name in QByteArray compares the characters; == between two const char
        // pointers would compare addresses.
        const bool descricao = QByteArray(c.campo) == "descrico";
        const bool texto =
            descricao || QByteArray(c.campo) == "posicao" || QByteArray(c.campo) == "naladi";
        if (!texto)
            t.alignment = Qt::AlignCenter; // over the centred rates
        const QRectF celula(c.x, 0, c.w, 5.5);
        // The NALADI code shows as the grid's: its text is set line by line.
        Element &d = QByteArray(c.campo) == "naladi"
                         ? detalhe.addLabel(QLatin1String(c.campo), celula, QString())
                         : detalhe.addField(QLatin1String(c.campo), celula, QLatin1String(c.campo));
        d.font.pointSize = 8;
        d.wordWrap = descricao;
        if (!descricao && QByteArray(c.campo) != "posicao")
            d.alignment = Qt::AlignCenter;
        if (QByteArray(c.campo) == "naladi")
            d.font.bold = true;
    }
    detalhe.addLine(QStringLiteral("QRShape1"), QPointF(0, 5.8), QPointF(Largura, 5.8))
        .followsBottom = true; // under a description that wraps
    // A new column header forgets the last position printed.
    titulos.setBeforePrint([this](BandContext &) {
        m_ultimaPosicao.clear();
        return true;
    });

    // Shared by the two hooks below, which keep it alive after the constructor has returned.
    auto fonte = std::make_shared<Fonte>();
    // Clears what an earlier generation left behind, so that preparing the report again starts
    // with the same style and no remembered position.
    r.setBeforeGenerate([this, fonte] {
        *fonte = Fonte();
        m_ultimaPosicao.clear();
    });
    // Counts progress, then decides the look of each line. With 3 rows the callback hears 1 of 6
    // up to 6 of 6. The exception is the way out of the generation, and Prepara catches it.
    detalhe.setBeforePrint([this, fonte, suprimeRepetidas](BandContext &ctx) {
        // Every line is laid out twice: the page count ("de %2") takes a pass of its own.
        if (m_progresso && !m_progresso(++m_feitas, 2 * m_linhas->count()))
            throw Interrompido();
        const QString posicao = ctx.value(QStringLiteral("posicao")).toString();
        bool mostraPosicao = !suprimeRepetidas || posicao != m_ultimaPosicao;
        // Remembered even when the position is not shown: three lines with positions A, A, B print
        // A, nothing, B.
        m_ultimaPosicao = posicao;
        bool ok = false;
        const int tipo = ctx.value(QStringLiteral("tipo")).toInt(&ok);
        // A tipo that is not a number skips the switch and leaves the previous line's style in
        // place, like the default case.
        if (ok) {
            switch (tipo) {
            // The white position disappears on white paper, though the element stays visible; kind
            // 43 does the same with a plain black description.
            case 0:
                *fonte = {true, Qt::red, Qt::white};
                break;
            case 1:
                *fonte = {true, Qt::black, Qt::black};
                break;
            case 2:
            case 3:
                *fonte = {false, Qt::black, Qt::black};
                break;
            case 43:
                *fonte = {false, Qt::black, Qt::white};
                break;
            // The colour of the position is left alone, because the position is hidden on these
            // lines; a following line of an unlisted kind still inherits it.
            case 50:
                fonte->bold = true;
                fonte->descricao = Qt::black;
                mostraPosicao = false;
                break;
            // Kinds 40, 41 and 42 land here, so an Ex line after a line of kind 2 prints plain
            // black, and one after kind 1 prints bold.
            default: // as the line above
                break;
            }
        }
        ctx.element(QStringLiteral("naladi"))->text =
            NaladiImpressa(posicao, ctx.value(QStringLiteral("naladi")).toString());
        Element *p = ctx.element(QStringLiteral("posicao"));
        p->visible = mostraPosicao;
        p->color = fonte->posicao;
        p->font.bold = fonte->bold;
        Element *d = ctx.element(QStringLiteral("descrico"));
        d->color = fonte->descricao;
        d->font.bold = fonte->bold;
        return true;
    });

    Band &rodape = r.addBand(BandType::PageFooter, 12);
    rodape.addLine(QStringLiteral("QRShape2"), QPointF(0, 0.5), QPointF(Largura, 0.5));
    Element &texto =
        rodape.addLabel(QStringLiteral("QRLabel6"), QRectF(0, 1, Largura, 5), TextoRodape(db));
    texto.font.pointSize = 7;
    rodape
        .addLabel(QStringLiteral("QRLabel7"), QRectF(0, 6, Largura, 5),
                  QStringLiteral("TEC -Tarifa Externa Comum"))
        .font.pointSize = 7;
}

Relatorio::~Relatorio() = default;

int Relatorio::Prepara(const Progresso &progresso)
{
    m_progresso = progresso;
    m_feitas = 0;
    // Drops the callback on every way out, exceptions included, so that nothing the caller lent to
    // it is used after this call.
    const auto fim = qScopeGuard([this] { m_progresso = {}; });
    try {
        m_report->prepare();
    } catch (const Interrompido &) {
        // The pages are incomplete after a stop, so EnviaEmail will generate them again from the
        // start.
        m_preparado = false;
        return 0;
    }
    m_preparado = true;
    return m_report->pageCount();
}

bool Relatorio::EnviaEmail()
{
    // This preparation runs without a callback and therefore can't be stopped by one.
    if (!m_preparado)
        Prepara();
    // Used only when there is no global DMEmail; it lasts until the mail call has returned.
    TDMEmail local;
    TDMEmail &mail = DMEmail ? *DMEmail : local;
    mail.Export1.setReport(m_report->sharedPages());
    mail.Setsubject(QString::fromUtf8("[TEC] - Posições da TEC"));
    return mail.EnviaEmail();
}

} // namespace RepTEC

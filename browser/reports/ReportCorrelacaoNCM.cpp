/*
 * Prints a tariff code with the codes that came before and after it. AddPosicao and
 * SetRelacionados store their arguments and each call monta, which rebuilds the rows, the
 * exportable table and the whole report from the stored values. The rows carry a part number, and
 * a group on that number gives each part its heading. One of the two setters has to run before
 * report() or linhas() is used, since both dereference objects that monta creates.
 */
#include "browser/reports/ReportCorrelacaoNCM.h"

#include "browser/reports/MolduraTEC.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/report/TableExport.h"

#include <QAbstractItemModel>

using MolduraTEC::Largura;
using report::Band;
using report::BandType;
using report::Element;

namespace {

constexpr double XDescricao = 28;
// The year column takes the last 16 mm of the frame's width, and the description fills what lies
// between XDescricao and here.
constexpr double XAno = Largura - 16;
const QString kTitulo = QString::fromUtf8("CORRELAÇÕES DE NCM");

} // namespace

// Only the reference is kept, and both monta and Titulo read through it, so the connection has to
// outlive this object.
TqrCorrelacaoNCM::TqrCorrelacaoNCM(Connection &db) : m_db(db) {}

TqrCorrelacaoNCM::~TqrCorrelacaoNCM() = default;

// Replaces the chosen code but keeps the related codes of an earlier SetRelacionados, which stay
// in the report until that is called again. References obtained from report() or linhas() before
// this call are no longer valid after it.
void TqrCorrelacaoNCM::AddPosicao(const QString &edicao, const QString &posicao,
                                  const QString &descricao)
{
    m_edicao = edicao;
    m_posicao = posicao;
    m_descricao = descricao;
    monta();
}

// May come before or after AddPosicao, since the other call's values are kept and the report is
// rebuilt in full. It also invalidates references obtained earlier.
void TqrCorrelacaoNCM::SetRelacionados(const QList<CorrelacaoNCM::Relacionado> &antecessores,
                                       const QList<CorrelacaoNCM::Relacionado> &sucessores)
{
    m_antecessores = antecessores;
    m_sucessores = sucessores;
    monta();
}

QString TqrCorrelacaoNCM::Titulo() const
{
    return kTitulo + QString::fromUtf8(" - Atualizado até o D.O.U. ") + MolduraTEC::DataDOU(m_db);
}

const QAbstractItemModel &TqrCorrelacaoNCM::linhas() const
{
    return *m_tabela;
}

void TqrCorrelacaoNCM::monta()
{
    // Each part is a group of its own: its heading prints over its first line, so a part
    // without lines leaves no heading either.
    QList<QVariantMap> linhas;
    // Headings and captions are repeated in each row, because the group header is made of fields
    // and takes its texts from the rows.
    const auto linha = [&linhas](int parte, const QString &cabecalho, const QString &colNcm,
                                 const QString &colAno, const QString &ncm,
                                 const QString &descricao, const QString &ano) {
        linhas.append({{QStringLiteral("parte"), parte},
                       {QStringLiteral("cabecalho"), cabecalho},
                       {QStringLiteral("colncm"), colNcm},
                       {QStringLiteral("colano"), colAno},
                       {QStringLiteral("ncm"), ncm},
                       {QStringLiteral("descricao"), descricao},
                       {QStringLiteral("ano"), ano}});
    };
    const QString ncmSh = QStringLiteral("NCM / SH");
    // Part 0 is a single row and is always there. Its empty `colano` and `ano` leave the year
    // column blank for the chosen code.
    linha(0, m_edicao, ncmSh, QString(), m_posicao, m_descricao, QString());
    // Rows are added part by part, which keeps each group in one piece: 3 earlier codes and no
    // later ones give 4 rows under 2 headings.
    for (const auto &r : m_antecessores)
        linha(1, QString::fromUtf8("CORRELAÇÃO DE NCM'S ANTERIORES"), ncmSh, QStringLiteral("ANO"),
              r.ncm, r.descricao, QString::number(r.ano));
    for (const auto &r : m_sucessores)
        linha(2, QString::fromUtf8("CORRELAÇÃO DE NCM'S POSTERIORES"), QStringLiteral("NCM"),
              QStringLiteral("ANO"), r.ncm, r.descricao, QString::number(r.ano));
    m_linhas = std::make_unique<report::ListRowSource>(linhas);
    // The table uses the heading text as its section column and leaves out the part number and the
    // captions, which only serve the printed layout.
    m_tabela =
        report::tableOfRows(linhas, {{QStringLiteral("cabecalho"), QString::fromUtf8("Seção")},
                                     {QStringLiteral("ncm"), QStringLiteral("NCM")},
                                     {QStringLiteral("descricao"), QString::fromUtf8("Descrição")},
                                     {QStringLiteral("ano"), QStringLiteral("ANO")}});

    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.setRowSource(m_linhas.get());
    MolduraTEC::Monta(r, m_db, kTitulo);

    Band &cabecalho = r.addGroup(QStringLiteral("parte")).header();
    // The heading spans 2 to 8 mm, the captions 8 to 13, and the rule is at 13.5, just inside the
    // 14 mm.
    cabecalho.setHeight(14);
    Element &titulo = cabecalho.addField(QStringLiteral("cabecalho"), QRectF(0, 2, Largura, 6),
                                         QStringLiteral("cabecalho"));
    titulo.font.bold = true;
    titulo.font.pointSize = 10;
    // An empty `campo` makes a fixed caption; otherwise the caption is a field that can change
    // with the part, as "NCM / SH" does to "NCM" for the later codes. The element is returned so
    // that a caller can adjust it further.
    const auto coluna = [&](const QString &nome, double x, double largura, const QString &campo,
                            const QString &texto) -> Element & {
        Element &e = campo.isEmpty() ? cabecalho.addLabel(nome, QRectF(x, 8, largura, 5), texto)
                                     : cabecalho.addField(nome, QRectF(x, 8, largura, 5), campo);
        e.font.bold = true;
        e.font.pointSize = 9;
        return e;
    };
    coluna(QStringLiteral("colNcm"), 0, XDescricao - 1, QStringLiteral("colncm"), {});
    coluna(QStringLiteral("colDescricao"), XDescricao, XAno - XDescricao, {},
           QString::fromUtf8("Descrição"));
    coluna(QStringLiteral("colAno"), XAno, Largura - XAno, QStringLiteral("colano"), {}).alignment =
        Qt::AlignCenter;
    cabecalho.addLine(QStringLiteral("linhaCabecalho"), QPointF(0, 13.5), QPointF(Largura, 13.5));

    Band &detalhe = r.addBand(BandType::Detail, 6);
    detalhe
        .addField(QStringLiteral("ncm"), QRectF(0, 0.5, XDescricao - 1, 5), QStringLiteral("ncm"))
        .font.pointSize = 9;
    // One millimetre narrower than its column, so that wrapped text doesn't touch the year.
    Element &descricao = detalhe.addField(QStringLiteral("descricao"),
                                          QRectF(XDescricao, 0.5, XAno - XDescricao - 1, 5),
                                          QStringLiteral("descricao"));
    descricao.font.pointSize = 9;
    descricao.wordWrap = true;
    Element &ano = detalhe.addField(QStringLiteral("ano"), QRectF(XAno, 0.5, Largura - XAno, 5),
                                    QStringLiteral("ano"));
    ano.font.pointSize = 9;
    ano.alignment = Qt::AlignCenter;
}

/*
 * Builds the printed report of currency rates over a period, and the page frame it sits in. The
 * Relatorio constructor attaches the rows to a report, lets Moldura add the page header and
 * footer, then lays out headings and detail fields from one column list, which also shapes the
 * table copy of the rows. Prepara generates the pages and has to run before Mostra, which passes
 * on the pages the report already holds.
 */
#include "browser/reports/RepMoedas.h"

#include "browser/RelTEC.h"
#include "browser/reports/MolduraTEC.h"
#include "browser/reports/RepTEC.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/report/TableExport.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QImage>

namespace RepMoedas {
namespace {

using report::Band;
using report::BandType;
using report::Element;

constexpr qreal Largura = 190; // A4 less 10 mm each side

} // namespace

Band &Moldura(report::Report &r, Connection &db, const QString &titulo)
{
    Band &cabecalho = r.addBand(BandType::PageHeader, 22);
    cabecalho.addImage(QStringLiteral("QRImage1"), QRectF(0, 0, 40, 20), RepTEC::Logo(), true);
    // The title takes 0 to 8 mm and the date 8 to 13 mm of this 14 mm band, so lines a caller adds
    // to the returned band belong below 13.
    Band &filho = cabecalho.addChild(14);
    Element &t = filho.addLabel(QStringLiteral("QRLabel1"), QRectF(0, 0, Largura, 8), titulo);
    t.alignment = Qt::AlignCenter;
    t.font.pointSize = 14;
    t.font.bold = true;
    filho
        .addLabel(QStringLiteral("QRLabel2"), QRectF(0, 8, Largura, 5),
                  QStringLiteral("Emitido em ") +
                      QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
        .alignment = Qt::AlignRight | Qt::AlignVCenter;

    Band &rodape = r.addBand(BandType::PageFooter, 8);
    rodape.addLine(QStringLiteral("QRShape2"), QPointF(0, 0.5), QPointF(Largura, 0.5));
    rodape.addLabel(QStringLiteral("QRLabel3"), QRectF(0, 1, Largura, 5), RepTEC::TextoRodape(db))
        .font.pointSize = 7;
    return filho;
}

void Mostra(const report::Report &r, const QString &titulo, QWidget *parent,
            const QAbstractItemModel *linhas)
{
    TRelTEC::MostraPreviewBanda(r.sharedPages(), parent, linhas, titulo);
}

Relatorio::Relatorio(Connection &db, const QString &textoPeriodo, const QList<QVariantMap> &linhas)
    : m_linhas(std::make_unique<report::ListRowSource>(linhas)),
      m_report(std::make_unique<report::Report>())
{
    report::Report &r = *m_report;
    // The report gets a bare pointer. m_linhas keeps ownership and is declared before m_report, so
    // the rows are destroyed after the report that points to them.
    r.setRowSource(m_linhas.get());
    Moldura(r, db, TituloRelatorio);

    struct Coluna
    {
        const char *titulo;
        const char *campo;
        qreal x, w;
        Qt::Alignment alinhamento;
    };
    // Positions are in millimetres: the last column ends at 169 + 21 = 190, the full Largura, and
    // Real ends at 146 while Início starts at 148, which keeps the right-aligned rates off the
    // dates. `campo` has to equal the row's key, accent included ("País"), hence the fromUtf8
    // conversions below.
    static const Coluna colunas[] = {
        {"Moeda", "descricao", 0, 56, Qt::AlignLeft},  {"COD", "codigo", 56, 12, Qt::AlignCenter},
        {"Swift", "simbolo", 68, 12, Qt::AlignCenter}, {"País", "País", 80, 44, Qt::AlignLeft},
        {"Real", "Fator", 124, 22, Qt::AlignRight},    {"Início", "pini", 148, 21, Qt::AlignCenter},
        {"Final", "pfim", 169, 21, Qt::AlignCenter}};

    Band &titulos = r.addBand(BandType::ColumnHeader, 22);
    Element &periodo =
        titulos.addLabel(QStringLiteral("TextoPeriodo"), QRectF(0, 0, Largura, 13), textoPeriodo);
    periodo.font.pointSize = 13;
    periodo.wordWrap = true;
    Band &detalhe = r.addBand(BandType::Detail, 6);
    QList<report::TableColumn> tabela;
    for (const Coluna &c : colunas) {
        tabela.append({QString::fromUtf8(c.campo), QString::fromUtf8(c.titulo)});
        Element &t =
            titulos.addLabel(QString(), QRectF(c.x, 16, c.w, 6), QString::fromUtf8(c.titulo));
        t.font.bold = true;
        t.font.pointSize = 9;
        t.alignment = c.alinhamento | Qt::AlignVCenter;
        // A period text that wraps beyond its 13 mm makes the band taller; tied to the bottom, the
        // captions and the rule under them move down with it.
        t.followsBottom = true;
        Element &d = detalhe.addField(QString::fromUtf8(c.campo), QRectF(c.x, 0, c.w, 5.5),
                                      QString::fromUtf8(c.campo));
        d.font.pointSize = 9;
        d.alignment = c.alinhamento | Qt::AlignVCenter;
    }
    titulos.addLine(QStringLiteral("QRShape3"), QPointF(0, 21.8), QPointF(Largura, 21.8))
        .followsBottom = true;
    detalhe.addLine(QStringLiteral("QRShape1"), QPointF(0, 5.8), QPointF(Largura, 5.8));
    m_tabela = report::tableOfRows(linhas, tabela);
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
Relatorio::~Relatorio() = default;

int Relatorio::Prepara()
{
    m_report->prepare();
    return m_report->pageCount();
}

bool Relatorio::EnviaEmail()
{
    return MolduraTEC::EnviaEmail(*m_report, QString::fromUtf8("[TEC] - Relatório de Moedas"));
}

} // namespace RepMoedas

/*
 * Builds the currency summary, a heading and a field per column over the rows given, and prepares
 * or mails it. The constructor does the whole layout; either Prepara or EnviaEmail may follow
 * directly, since each has the report prepared itself.
 */
#include "browser/reports/Rel_Resumo.h"

#include "browser/reports/MolduraTEC.h"
#include "browser/reports/RepMoedas.h"
#include "platform/dataset/Connection.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

namespace Rel_Resumo {

namespace {

using report::Band;
using report::BandType;
using report::Element;

constexpr qreal Largura = 190;

} // namespace

TqrResumo::TqrResumo(Connection &db, const QList<QVariantMap> &linhas, const QStringList &datas)
    : m_linhas(std::make_unique<report::ListRowSource>(linhas)),
      m_report(std::make_unique<report::Report>())
{
    report::Report &r = *m_report;
    r.setRowSource(m_linhas.get());
    Band &titulo = RepMoedas::Moldura(r, db, TituloRelatorio);
    // The gazette date of the tariff under the title.
    const QString dou =
        db.value(QStringLiteral("SELECT conteudo FROM system WHERE cod = 6")).toString();
    // The added label runs from 13 to 18 mm, so the band is made 19 mm high to hold it.
    titulo.setHeight(19);
    titulo.addLabel(QStringLiteral("QRLabel4"), QRectF(0, 13, Largura, 5),
                    QString::fromUtf8("Atualizado até o D.O.U. ") + dou);

    struct Coluna
    {
        const char *titulo;
        const char *campo;
        qreal x, w;
        Qt::Alignment alinhamento;
    };
    // Each x is the sum of the widths before it: 58, 72, 118, 142, 166, and 166 + 24 = 190 fills
    // Largura. A changed width shifts the columns after it.
    const Coluna colunas[] = {{"MOEDA", "Moeda", 0, 58, Qt::AlignLeft},
                              {"CÓD.", "Codigo", 58, 14, Qt::AlignCenter},
                              {"PAÍS", "Pais", 72, 46, Qt::AlignLeft},
                              {"qlData1", "Data1", 118, 24, Qt::AlignRight},
                              {"qlData2", "Data2", 142, 24, Qt::AlignRight},
                              {"qlData3", "Data3", 166, 24, Qt::AlignRight}};
    Band &titulos = r.addBand(BandType::ColumnHeader, 7);
    Band &detalhe = r.addBand(BandType::Detail, 6);
    int data = 0;
    for (const Coluna &c : colunas) {
        // The qlData prefix marks a date column: `titulo` then serves as the label's name and the
        // heading comes from `datas` in order. QStringList::value gives an empty heading when
        // there are fewer than three dates.
        const bool ehData = QByteArray(c.titulo).startsWith("qlData");
        const QString texto = ehData ? datas.value(data++) : QString::fromUtf8(c.titulo);
        Element &t = titulos.addLabel(ehData ? QString::fromUtf8(c.titulo) : QString(),
                                      QRectF(c.x, 0, c.w, 6), texto);
        t.font.bold = true;
        t.font.pointSize = 9;
        t.alignment = c.alinhamento | Qt::AlignVCenter;
        Element &d = detalhe.addField(QString::fromUtf8(c.campo), QRectF(c.x, 0, c.w, 5.5),
                                      QString::fromUtf8(c.campo));
        d.font.pointSize = 9;
        d.alignment = c.alinhamento | Qt::AlignVCenter;
    }
    titulos.addLine(QStringLiteral("QRShape3"), QPointF(0, 6.8), QPointF(Largura, 6.8));
    detalhe.addLine(QStringLiteral("QRShape1"), QPointF(0, 5.8), QPointF(Largura, 5.8));
}

TqrResumo::~TqrResumo() = default;

int TqrResumo::Prepara()
{
    m_report->prepare();
    return m_report->pageCount();
}

bool TqrResumo::EnviaEmail()
{
    // This changes the margins of the same report and prepares it again, so no Prepara is needed
    // first.
    return MolduraTEC::EnviaEmail(*m_report, QStringLiteral("[TEC] - Resumo de Moedas"));
}

} // namespace Rel_Resumo

#include "browser/reports/URelIndice.h"

#include "browser/reports/MolduraTEC.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

#include <QVariantMap>

using MolduraTEC::Largura;
using report::Band;
using report::BandType;
using report::Element;

TqrIndice::TqrIndice(Connection &db, const QList<BuscaIndice::Linha> &linhas,
                     bool somenteSelecionadas, const QSet<int> &selecionadas)
    : m_linhas(std::make_unique<report::ListRowSource>()),
      m_report(std::make_unique<report::Report>())
{
    for (int i = 0; i < linhas.size(); ++i) {
        if (somenteSelecionadas && !selecionadas.contains(i))
            continue;
        m_linhas->append({{QStringLiteral("posicao"), linhas[i].posicao},
                          {QStringLiteral("descricao"), linhas[i].descricao}});
        ++m_quantidade;
    }
    report::Report &r = *m_report;
    r.setRowSource(m_linhas.get());
    Band &titulo =
        MolduraTEC::Monta(r, db, QString::fromUtf8("Relatório \"Classificação de Mercadorias\""));

    // The column headings print on the first page only, under the title.
    Band &colunas = titulo.addChild(7);
    for (const auto &[texto, x] : {std::pair{"NCM", 0.0}, std::pair{"DESCRIÇÃO", 25.0}}) {
        Element &e = colunas.addLabel(QString(), QRectF(x, 0, 60, 6), QString::fromUtf8(texto));
        e.font.bold = true;
        e.font.pointSize = 9;
    }
    colunas.addLine(QStringLiteral("linhaTitulo"), QPointF(0, 6.5), QPointF(Largura, 6.5));

    Band &detalhe = r.addBand(BandType::Detail, 6);
    detalhe.addField(QStringLiteral("posicao"), QRectF(0, 0.5, 24, 5), QStringLiteral("posicao"))
        .font.pointSize = 9;
    Element &descricao = detalhe.addField(
        QStringLiteral("descricao"), QRectF(25, 0.5, Largura - 25, 5), QStringLiteral("descricao"));
    descricao.font.pointSize = 9;
    descricao.wordWrap = true;
    detalhe.addLine(QStringLiteral("linha"), QPointF(0, 5.8), QPointF(Largura, 5.8)).followsBottom =
        true;
}

TqrIndice::~TqrIndice() = default;

int TqrIndice::Linhas() const
{
    return m_quantidade;
}

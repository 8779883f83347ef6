/*
 * Prints index search results: the constructor picks the rows, then has MolduraTEC add the frame
 * and the list of positions.
 */
#include "browser/reports/URelIndice.h"

#include "browser/reports/MolduraTEC.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

#include <QVariantMap>

using report::Band;

TqrIndice::TqrIndice(Connection &db, const QList<BuscaIndice::Linha> &linhas,
                     bool somenteSelecionadas, const QSet<int> &selecionadas)
    : m_linhas(std::make_unique<report::ListRowSource>()),
      m_report(std::make_unique<report::Report>())
{
    for (int i = 0; i < linhas.size(); ++i) {
        // The set holds indexes into `linhas`. Of 5 lines with {1, 3} selected, 2 are printed; an
        // empty set prints none.
        if (somenteSelecionadas && !selecionadas.contains(i))
            continue;
        m_linhas->append({{QStringLiteral("posicao"), linhas[i].posicao},
                          {QStringLiteral("descricao"), linhas[i].descricao}});
        // Counted here so that Linhas() matches the rows added, not the size of the search result.
        ++m_quantidade;
    }
    report::Report &r = *m_report;
    r.setRowSource(m_linhas.get());
    Band &titulo =
        MolduraTEC::Monta(r, db, QString::fromUtf8("Relatório \"Classificação de Mercadorias\""));
    MolduraTEC::ListaDePosicoes(r, titulo);
}

TqrIndice::~TqrIndice() = default;

int TqrIndice::Linhas() const
{
    return m_quantidade;
}

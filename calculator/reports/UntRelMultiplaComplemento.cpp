/*
 * Builds the whole report in the constructor: the debits become rows of the source that feeds the
 * report, and the bands are then added from the page header down to the footer.
 */
#include "calculator/reports/UntRelMultiplaComplemento.h"

#include "calculator/reports/BandasEstimativa.h"
#include "calculator/reports/DadosEstimativa.h"

using namespace BandasEstimativa;

TQrRelMultiplaComplemento::TQrRelMultiplaComplemento(const DadosEstimativa &dados,
                                                     std::function<QString()> rodape)
    : m_dados(dados)
{
    for (const Linha &debito : dados.debitos)
        m_debitos.append(debito.campos());
    m_report.setRowSource(&m_debitos);
    Prepara(m_report);
    CabecalhoPagina(m_report, dados, QStringLiteral("CLIENTE :"), true);
    // The totals add the debits as they are, every one of them, however many pages they take.
    Debitos(m_report, dados, true, [this] {
        // Read through m_dados when the report asks for the totals, not here, hence the lifetime
        // rule on `dados`.
        return calculo::Valor{m_dados.somaDebitos(QStringLiteral("ValorBR")),
                              m_dados.somaDebitos(QStringLiteral("ValorUSD")),
                              m_dados.somaDebitos(QStringLiteral("ValorME")), 0};
    });
    Comentarios(m_report, dados);
    RodapePagina(m_report, std::move(rodape));
}

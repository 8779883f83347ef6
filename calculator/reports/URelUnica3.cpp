/*
 * Builds the single-addition estimate, whose rows are the worksheet's debits, not its addition.
 * The addition, tariff data, quotations and values therefore sit in a title band and its children,
 * which come once, before the debits, comments and footer are set up. The layout is fixed in the
 * constructor, and callbacks fill in the values during preparation.
 */
#include "calculator/reports/URelUnica3.h"

#include "calculator/calculo/Calculo.h"
#include "calculator/reports/BandasEstimativa.h"
#include "calculator/reports/DadosEstimativa.h"

using report::Band;
using report::BandContext;
using report::BandType;
using namespace BandasEstimativa;

TqrUnica3::TqrUnica3(const DadosEstimativa &dados) : m_dados(dados)
{
    for (const Linha &debito : dados.debitos)
        m_debitos.append(debito.campos());
    m_report.setRowSource(&m_debitos);
    Prepara(m_report);
    CabecalhoPagina(m_report, dados, QStringLiteral("CLIENTE"), false);

    // The addition, its tariff data, the quotations and the values, once at the start.
    const Linha item = dados.itens.value(0);
    Band &adicao = m_report.addBand(BandType::Title, 0);
    Adicao(adicao, QStringLiteral("ADIÇÃO"), QStringLiteral("Posição NCM / SH"));
    adicao.setBeforePrint([item](BandContext &c) {
        PreencheAdicao(c.band(), QStringLiteral("0001"), item);
        return true;
    });
    Band &tec = adicao.addChild(0);
    InformacoesTec(tec);
    tec.setBeforePrint([this, item](BandContext &c) {
        // ARM is taken from the addition itself.
        PreencheInformacoesTec(c.band(), m_dados, item, item.num(QStringLiteral("ARM")));
        return true;
    });
    Band &cotacoes = tec.addChild(0);
    cotacoes.setHeight(3 + Cotacoes(cotacoes, 3, false));
    cotacoes.setBeforePrint([this](BandContext &c) {
        const QString swift = m_dados.swift();
        // The flag is true only for a worksheet with a currency code other than the dollar's.
        PreencheCotacoes(c.band(), m_dados,
                         !swift.isEmpty() && swift != QString::fromUtf16(calculo::codigoDolar));
        return true;
    });
    Band &valores = cotacoes.addChild(0);
    valores.setHeight(3 + Quadro(valores, 3,
                                 RotulosQuadro(QStringLiteral("OUTRAS DESPESAS ADUANEIRAS"),
                                               QStringLiteral("TOTAL DA PLANILHA")),
                                 dados.swift()));
    // The table is worked out when the band prints, from the data as it then stands.
    valores.setBeforePrint([this](BandContext &c) {
        PreencheQuadro(c.band(), QuadrosEstimativa::Unica(m_dados));
        return true;
    });
    valores.addChild(3); // a strip below the values

    // Each debit is rounded before it is added.
    Debitos(m_report, dados, false,
            [this] { return QuadrosEstimativa::DebitosArredondados(m_dados); });
    Comentarios(m_report, dados);
    RodapePagina(m_report, [this] { return m_dados.rodape; });
}

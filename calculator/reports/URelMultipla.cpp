/*
 * Builds the multi-addition estimate as a chain of bands over a list of rows, one row per
 * addition. The constructor lays out the fixed parts and heights; the values are filled in by
 * callbacks when the report is prepared. Each row carries its position in the worksheet's list,
 * through which the callbacks find the full addition. They hold this object's address and read
 * m_dados, so neither may move or end before the pages are made.
 */
#include "calculator/reports/URelMultipla.h"

#include "calculator/reports/BandasEstimativa.h"
#include "calculator/reports/DadosEstimativa.h"

using report::Band;
using report::BandContext;
using report::BandType;
using namespace BandasEstimativa;

namespace {

const QString Indice = QStringLiteral("_indice");

} // namespace

TqrMultipla::TqrMultipla(const DadosEstimativa &dados) : m_dados(dados)
{
    for (int i = 0; i < dados.itens.size(); ++i) {
        QVariantMap campos = dados.itens[i].campos();
        // The row source delivers plain fields, while the fill functions need the Linha itself;
        // the index leads back to it.
        campos.insert(Indice, i);
        m_itens.append(campos);
    }
    m_report.setRowSource(&m_itens);
    Prepara(m_report);
    CabecalhoPagina(m_report, dados, QStringLiteral("CLIENTE :"), true);

    // The explicit return type keeps this a reference into m_dados; without it each call would
    // copy the row.
    const auto item = [this](const BandContext &c) -> const Linha & {
        return m_dados.itens.at(c.value(Indice).toInt());
    };
    // An addition's block takes most of a page: each starts on a page of its own, so that its
    // values stay with its head.
    Band &adicao = m_report.addBand(BandType::Detail, 0);
    adicao.setStartsNewPage(true);
    Adicao(adicao, QStringLiteral("ADIÇÃO :"), QStringLiteral("Posição NCM / SH :"));
    adicao.setBeforePrint([item](BandContext &c) {
        const Linha &linha = item(c);
        PreencheAdicao(c.band(),
                       QuadrosEstimativa::NumeroAdicao(linha.inteiro(QStringLiteral("ITEM"))),
                       linha);
        return true;
    });
    // Each band hangs on the one before it, so head, tariff data, values and gap follow in this
    // order for every addition.
    Band &tec = adicao.addChild(0);
    InformacoesTec(tec);
    tec.setBeforePrint([this, item](BandContext &c) {
        // ARM comes from the worksheet's header here, not from the addition.
        PreencheInformacoesTec(c.band(), m_dados, item(c),
                               m_dados.cabecalho.num(QStringLiteral("ARM")));
        return true;
    });
    Band &valores = tec.addChild(0);
    valores.setHeight(3 + Quadro(valores, 3,
                                 RotulosQuadro(QStringLiteral("OUTRAS DESPESAS ADUANEIRAS"),
                                               QStringLiteral("TOTAL DO ITEM")),
                                 dados.swift()));
    valores.setBeforePrint([this, item](BandContext &c) {
        PreencheQuadro(c.band(), QuadrosEstimativa::Item(m_dados, item(c)));
        return true;
    });
    valores.addChild(6); // between two additions

    // The summary of the worksheet, on a page of its own.
    Band &resumo = m_report.addBand(BandType::Summary, 0);
    resumo.setStartsNewPage(true);
    Faixa(resumo, QStringLiteral("resumoFaixa"), 0, QStringLiteral("RESUMO DAS INFORMAÇÕES"));
    // Heights are chained: if Cotacoes returned 20, this would be 27 and the value table would
    // start at 30.
    const qreal cotacoes = 7 + Cotacoes(resumo, 7, true);
    resumo.setHeight(cotacoes + 3 +
                     Quadro(resumo, cotacoes + 3,
                            RotulosQuadro(QStringLiteral("DESP. ADUANEIRAS"),
                                          QStringLiteral("TOTAL DA PLANILHA")),
                            dados.swift()));
    resumo.setBeforePrint([this](BandContext &c) {
        // The number of additions is padded to four digits: 3 gives "0003".
        PreencheCotacoes(c.band(), m_dados, true,
                         QStringLiteral("%1").arg(m_dados.itens.size(), 4, 10, QLatin1Char('0')));
        PreencheQuadro(c.band(), QuadrosEstimativa::Resumo(m_dados));
        return true;
    });
    RodapePagina(m_report, [this] { return m_dados.rodape; });
}

#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Tributos.h"

namespace calculo {

ResumoPlanilha resumo(const EntradaPlanilha &p, const ResultadoPlanilha &r)
{
    ResumoPlanilha resumo;
    Quadro &q = resumo.quadro;
    q.fob = r.fob;
    q.frete = r.frete;
    q.seguro = r.seguro;
    q.capatazia = r.capatazia;
    q.cif = r.cifResumo;
    q.cifCapatazia = r.cifCapataziaResumo;
    // The dollar base is the one the grid shows above it; without a dollar rate it is 0, like
    // every other dollar cell, instead of the text of an earlier calculation.
    q.baseII.br = r.baseII.br;
    q.baseII.usd = p.cifCapatazia ? r.cifCapataziaResumo.usd : r.cifResumo.usd;
    q.baseII.me = converte(r.baseII.br, r.cotacaoMe, true);
    for (double Valor::*moeda : {&Valor::br, &Valor::usd, &Valor::me})
        q.baseIpi.*moeda = R(soma({R(q.baseII.*moeda), r.ii.*moeda}));
    q.basePisCofins = r.basePisCofins;
    q.ii = r.ii;
    q.ipi = r.ipi;
    q.pis = r.pis;
    q.cofins = r.cofins;
    q.baseIcms = r.baseIcms;
    q.icms = r.icms;
    q.impostos = r.impostos;
    q.multa = r.multa;
    q.armazenagem = r.armazenagem;
    q.afrmm = r.afrmm;
    q.siscomex = r.siscomex;
    q.despesasAduaneiras = r.despesasAduaneiras;
    q.outrosDebitos = r.debitos;
    q.total = r.total;
    q.preenchePercentuais();
    // A worksheet whose other currency is the dollar shows no second dollar column.
    resumo.mostraMe = !p.swift.isEmpty() && p.swift != codigoDolar;
    return resumo;
}

Valor parcelaSiscomex(const EntradaPlanilha &p, double cifBr)
{
    const double fob = p.fob.valor * p.fob.cotacao;
    const double frete = p.frete.valor * p.frete.cotacao;
    const double cif = fob + frete + seguroPorModo(p.modoSeguro, p.seguro, fob, frete);
    Valor parcela;
    parcela.br = cif >= toleranciaValor ? R(cifBr * p.siscomex / cif) : 0;
    parcela.usd = converte(parcela.br, p.cotacaoUsd, true);
    parcela.me = p.cotacaoMe > 0 ? R(parcela.br / p.cotacaoMe) : 0;
    return parcela;
}

} // namespace calculo

/*
 * Calculates a shipment made of a single item, which therefore bears the freight, insurance and
 * charges whole, with no sharing by weight or value. calculoAdicaoUnica fills the reais column
 * from customs value to taxes to totals, and lists the debits one by one. preencheColuna then runs
 * once per foreign currency over the same result, reading the reais amounts and writing its own
 * column. The percentages are filled last, from the completed Quadro.
 */
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Tributos.h"

namespace calculo {

namespace {

// The dollar or other-currency column: converted from reais row by row, with the customs sums
// formed again from the converted values.
void preencheColuna(ResultadoCalculo &r, const EntradaAdicaoUnica &e, double Valor::*moeda,
                    double cotacao)
{
    // Unlike a plain conversion of the total, the debits total here is the sum of the converted
    // debits, so it agrees with the list.
    Quadro &q = r.quadro;
    double debitos = 0;
    for (Valor &debito : r.debitos) {
        debito.*moeda = converte(debito.br, cotacao, true);
        debitos += debito.*moeda;
    }
    // Leaves before the divisions below. The rows in Quadro::linhas are set to 0, and totalAdicao
    // needs its own line because it lives outside the Quadro.
    if (cotacao == 0) {
        for (const Quadro::Linha &linha : Quadro::linhas)
            (q.*linha.valor).*moeda = 0;
        r.totalAdicao.*moeda = 0;
        return;
    }
    for (Valor Quadro::*v :
         {&Quadro::fob, &Quadro::frete, &Quadro::multa, &Quadro::seguro, &Quadro::capatazia,
          &Quadro::ii, &Quadro::ipi, &Quadro::siscomex, &Quadro::despesasAduaneiras,
          &Quadro::basePisCofins, &Quadro::pis, &Quadro::cofins, &Quadro::armazenagem,
          &Quadro::afrmm, &Quadro::baseIcms, &Quadro::icms})
        (q.*v).*moeda = R((q.*v).br / cotacao);

    auto em = [moeda](const Valor &v) { return v.*moeda; };
    // Each sum needs the one before it: CIF, then CIF plus capatazia, then the II base chosen
    // between them, then the IPI base.
    q.cif.*moeda = R(soma({em(q.fob), em(q.frete), em(q.seguro)}));
    q.cifCapatazia.*moeda = R(soma({em(q.cif), em(q.capatazia)}));
    q.baseII.*moeda = e.cifCapatazia ? em(q.cifCapatazia) : em(q.cif);
    q.baseIpi.*moeda = R(soma({em(q.baseII), em(q.ii)}));
    q.impostos.*moeda = soma({em(q.ii), em(q.ipi), em(q.pis), em(q.cofins), em(q.icms)});
    r.totalAdicao.*moeda =
        soma({R(em(q.cif)), R(em(q.capatazia)), R(em(q.ii)), R(em(q.ipi)), R(em(q.pis)),
              R(em(q.cofins)), R(em(q.icms)), R(em(q.multa)), R(em(q.siscomex)),
              R(em(q.armazenagem)), R(em(q.afrmm)), R(em(q.despesasAduaneiras))});
    q.outrosDebitos.*moeda = debitos;
    // totalAdicao leaves the debits out; this total adds them.
    q.total.*moeda = soma({r.totalAdicao.*moeda, debitos});
}

} // namespace

ResultadoCalculo calculoAdicaoUnica(const EntradaAdicaoUnica &e)
{
    ResultadoCalculo r;
    // A missing NCM, FOB or weight returns before the rates are checked, so the status keeps its
    // initial value. A rate refused below returns with its status set.
    if (!ncmPreenchido(e.ncm) || e.fob.valor == 0 || e.peso == 0)
        return r; // not run: the caller keeps what it shows and stores
    r.status = confereAliquotas({&e.ii, &e.ipi, &e.pis, &e.cofins}, e.icms);
    if (!r.status.calculado())
        return r;
    r.aliquotas = aliquotasUsadas(e.ii, e.ipi, e.pis, e.cofins, e.icms);

    // The other currency and its rate come from the amounts themselves and the insurance mode, not
    // from a worksheet setting.
    const MoedaMe me = escolheMoedaMe(e.fob, e.frete, e.seguro, e.capatazia, e.modoSeguro);
    r.swift = me.codigo;
    r.cotacaoMe = me.cotacao;
    r.cotacaoUsd = e.cotacaoUsd;

    // Customs amounts in reais.
    Quadro &q = r.quadro;
    // The unrounded products are kept because the insurance is computed from them, while the
    // Quadro stores rounded amounts.
    const double fobBruto = e.fob.valor * e.fob.cotacao;
    const double freteBruto = e.frete.valor * e.frete.cotacao;
    q.fob.br = R(fobBruto);
    q.frete.br = R(freteBruto);
    q.seguro.br = R(seguroPorModo(e.modoSeguro, e.seguro, fobBruto, freteBruto));
    q.capatazia.br = R(e.capatazia.valor * e.capatazia.cotacao);
    q.cif.br = soma({q.fob.br, q.frete.br, q.seguro.br});
    q.cifCapatazia.br = soma({R(q.cif.br), R(q.capatazia.br)});
    // The customs value behind II, IPI, PIS and COFINS. With a CIF of 1000 and capatazia of 100 it
    // is 1100 when cifCapatazia is set, else 1000.
    const double va = e.cifCapatazia ? R(q.cifCapatazia.br) : R(q.cif.br);
    q.baseII.br = va;

    const AliquotasUsadas &a = r.aliquotas;
    const double aliquotaII = aliquotaComAcordo(e.acordo, a.ii, e.margem);
    q.ii.br = R(valorTributo(e.ii.tipo, a.ii, e.qtde, va * aliquotaII / 100));
    // II enters the IPI base but not the PIS and COFINS base, which stays at the customs value.
    q.baseIpi.br = soma({va, q.ii.br});
    q.ipi.br = R(valorTributo(e.ipi.tipo, a.ipi, e.qtde, q.baseIpi.br * a.ipi / 100));
    q.basePisCofins.br = va;
    q.pis.br = R(valorTributo(e.pis.tipo, a.pis, e.qtde, a.pis / 100 * va));
    q.cofins.br = R(valorTributo(e.cofins.tipo, a.cofins, e.qtde, a.cofins / 100 * va));

    q.siscomex.br = e.siscomex;
    q.despesasAduaneiras.br = e.despesasAduaneiras;
    q.multa.br = e.multa;
    // Storage, the AFRMM and the total count capatazia even when the customs value leaves it out.
    q.armazenagem.br = R(e.taxaArmazenagem * q.cifCapatazia.br / 100);
    // A quarter of freight plus capatazia, on top of the other expenses: 50 + (1000 + 200) * 0.25
    // = 350. It is 0 when the AFRMM does not apply.
    q.afrmm.br = afrmmIncide(e.transporte, e.marinhaIncide)
                     ? R(e.outrasDespesasAfrmm + (q.frete.br + q.capatazia.br) * 0.25)
                     : 0;

    if (e.icms.tipo == TipoIcms::Aliquota) {
        const Incidencias &inc = e.incide;
        // CIF and the fine enter regardless of the flags; capatazia follows the customs value
        // choice and the rest follow their own flags. The sum stays in long double and is rounded
        // once, at the end.
        long double base = q.cif.br;
        base += e.cifCapatazia ? q.capatazia.br : 0;
        base += inc.ii ? q.ii.br : 0;
        base += inc.ipi ? q.ipi.br : 0;
        base += inc.pis ? q.pis.br : 0;
        base += inc.cofins ? q.cofins.br : 0;
        base += inc.siscomex ? q.siscomex.br : 0;
        base += inc.armazenagem ? q.armazenagem.br : 0;
        base += inc.afrmm ? q.afrmm.br : 0;
        base += inc.outros ? q.despesasAduaneiras.br : 0;
        q.baseIcms.br = R(static_cast<double>(base + e.multa));
        q.icms.br = R(icmsPorDentro(q.baseIcms.br, a.icms));
    }

    q.impostos.br = soma({q.ii.br, q.ipi.br, q.pis.br, q.cofins.br, q.icms.br});
    r.totalAdicao.br = soma({R(q.cif.br), R(q.capatazia.br), R(q.ii.br), R(q.ipi.br), R(q.pis.br),
                             R(q.cofins.br), R(q.icms.br), R(q.multa.br), R(q.siscomex.br),
                             R(q.armazenagem.br), R(q.afrmm.br), R(q.despesasAduaneiras.br)});

    r.debitos.reserve(e.debitosBr.size());
    double debitosBr = 0;
    for (double valorBr : e.debitosBr) {
        // Only the reais amount is known here. preencheColuna fills the two currencies, so the
        // list must be complete before it is called.
        r.debitos.push_back({valorBr, 0, 0, 0});
        debitosBr += valorBr;
    }
    q.outrosDebitos.br = debitosBr;
    q.total.br = soma({r.totalAdicao.br, debitosBr});

    // Both calls are made even at rate 0, which preencheColuna handles itself. They come after the
    // reais total, because they convert finished rows.
    preencheColuna(r, e, &Valor::usd, r.cotacaoUsd);
    preencheColuna(r, e, &Valor::me, r.cotacaoMe);
    q.preenchePercentuais();
    return r;
}

} // namespace calculo

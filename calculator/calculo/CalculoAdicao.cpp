/*
 * Works out one item of a worksheet: its share of the shipment's costs, its taxes and its total,
 * in reais first and then in the dollar and the other currency. calculoAdicao checks the input and
 * the rates, shares freight, capatazia and insurance, then builds the taxes in an order where
 * later bases use earlier results. preencheColuna reads the finished reais column to derive a
 * foreign one, so it must run after the reais total. Both write into the same Quadro inside the
 * result.
 */
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Tributos.h"

namespace calculo {

namespace {

// The shipment values here convert only with a positive rate.
double emMoeda(double br, double cotacao)
{
    return cotacao > 0 ? br / cotacao : 0;
}

// The member pointer picks the column to write, so one body serves the dollar and the other
// currency. The rate divides directly, so callers must rule out 0 first.
void preencheColuna(Quadro &q, bool cifCapatazia, double Valor::*moeda, double cotacao)
{
    // These rows are rounded as they are stored; the next group keeps its full quotient and is
    // rounded only when it enters the taxes or the total.
    for (Valor Quadro::*v : {&Quadro::fob, &Quadro::frete, &Quadro::seguro, &Quadro::capatazia,
                             &Quadro::multa, &Quadro::siscomex, &Quadro::outrosDebitos})
        (q.*v).*moeda = R((q.*v).br / cotacao);
    for (Valor Quadro::*v :
         {&Quadro::ii, &Quadro::ipi, &Quadro::pis, &Quadro::cofins, &Quadro::icms,
          &Quadro::armazenagem, &Quadro::afrmm, &Quadro::despesasAduaneiras, &Quadro::basePisCofins,
          &Quadro::baseIcms})
        (q.*v).*moeda = (q.*v).br / cotacao;

    auto em = [moeda](const Valor &v) { return v.*moeda; };
    // The customs sums add converted rows instead of converting the reais sums, so the column adds
    // up by itself. The order matters: CIF feeds CIF plus capatazia, which feeds the II base,
    // which feeds the IPI base.
    q.cif.*moeda = soma({em(q.fob), em(q.frete), em(q.seguro)});
    q.cifCapatazia.*moeda = soma({em(q.cif), em(q.capatazia)});
    q.baseII.*moeda = cifCapatazia ? em(q.cifCapatazia) : em(q.cif);
    q.baseIpi.*moeda = em(q.baseII) + em(q.ii);
    q.impostos.*moeda =
        soma({R(em(q.ii)), R(em(q.ipi)), R(em(q.pis)), R(em(q.cofins)), R(em(q.icms))});
    // Starts from the CIF and adds capatazia separately, so capatazia counts once whether or not
    // the II base includes it.
    q.total.*moeda = soma({R(em(q.cif)), R(em(q.capatazia)), R(em(q.ii)), R(em(q.ipi)),
                           R(em(q.pis)), R(em(q.cofins)), R(em(q.icms)), R(em(q.multa)),
                           R(em(q.siscomex)), R(em(q.despesasAduaneiras)), R(em(q.armazenagem)),
                           R(em(q.afrmm)), R(em(q.outrosDebitos))});
}

} // namespace

ResultadoAdicao calculoAdicao(const EntradaPlanilha &p, const EntradaAdicao &e)
{
    ResultadoAdicao r;
    if (!ncmPreenchido(e.ncm) || e.valorFob == 0 || e.peso == 0)
        return r; // not run: the caller keeps what it shows and stores
    r.status = confereAliquotas({&e.ii, &e.ipi, &e.pis, &e.cofins}, e.icms);
    if (!r.status.calculado())
        return r;
    r.aliquotas = aliquotasUsadas(e.ii, e.ipi, e.pis, e.cofins, e.icms);
    const double u = p.cotacaoUsd;
    const double m = cotacaoMeEmVigor(p);
    r.cotacaoUsd = u;
    r.cotacaoMe = m;
    r.mostraMe = !p.swift.isEmpty();

    // The shipment, rounded here.
    const double fobEmbarque = R(p.fob.valor * p.fob.cotacao);
    const double freteEmbarque = R(p.frete.valor * p.frete.cotacao);
    const double capatazia = R(p.capatazia.valor * p.capatazia.cotacao);
    const double seguro = R(seguroPorModo(p.modoSeguro, p.seguro, fobEmbarque, freteEmbarque));
    const double cifEmbarque = soma({fobEmbarque, freteEmbarque, seguro});
    // Sharing uses the other currency when its rate is positive, else the dollar. With neither, it
    // is 0 and the item gets no freight, capatazia or insurance share.
    const double rateio = m > 0 ? m : (u > 0 ? u : 0);

    Quadro &q = r.quadro;
    q.fob.br = R(e.valorFob * p.fob.cotacao);
    if (rateio != 0 && p.pesoTotal != 0) {
        // Shared by weight in the foreign currency, rounded there, then brought back to reais.
        // Freight of 1000 reais at rate 5 is 200; an item weighing 25 of 100 gets 50, or 250
        // reais.
        q.frete.br = R(R(emMoeda(freteEmbarque, rateio) / p.pesoTotal * e.peso) * rateio);
        q.capatazia.br = R(R(emMoeda(capatazia, rateio) / p.pesoTotal * e.peso) * rateio);
    }
    // Shared in the same currency as the freight, so a worksheet without a dollar rate still
    // gets its insurance share.
    if (rateio != 0 && !valorZero(fobEmbarque)) {
        // Insurance follows FOB value, not weight. Insurance of 100 and FOB of 10000 reais at rate
        // 5 are 20 and 2000; an item FOB of 2500 reais is 500, so its share is 5, or 25 reais.
        const double fobItem = R(q.fob.br / rateio);
        q.seguro.br =
            R(R(emMoeda(seguro, rateio) / emMoeda(fobEmbarque, rateio) * fobItem) * rateio);
    }
    q.cif.br = soma({R(q.fob.br), R(q.frete.br), R(q.seguro.br)});
    q.cifCapatazia.br = R(soma({q.cif.br, q.capatazia.br}));
    // One source for the customs value in every currency: the form's box.
    const double baseII = e.cifCapatazia ? R(q.cifCapatazia.br) : R(q.cif.br);
    q.baseII.br = baseII;

    const AliquotasUsadas &a = r.aliquotas;
    // The agreement changes only the percentage applied to the II base; r.aliquotas keeps the II
    // rate as it was before the agreement.
    const double aliquotaII = aliquotaComAcordo(e.acordo, a.ii, e.margem);
    q.ii.br = R(valorTributo(e.ii.tipo, a.ii, e.qtde, baseII * aliquotaII / 100));
    // IPI is charged on the customs value plus II, so II must be computed first: 1000 with 100 of
    // II gives a base of 1100.
    q.baseIpi.br = soma({baseII, q.ii.br});
    q.ipi.br = R(valorTributo(e.ipi.tipo, a.ipi, e.qtde, q.baseIpi.br * a.ipi / 100));
    if (!valorZero(cifEmbarque)) {
        q.siscomex.br = R(q.cif.br * p.siscomex / cifEmbarque);
        q.despesasAduaneiras.br = R(q.cif.br * p.despesasAduaneiras / cifEmbarque);
    }
    q.basePisCofins.br = baseII;
    q.pis.br = R(valorTributo(e.pis.tipo, a.pis, e.qtde, baseII * a.pis / 100));
    q.cofins.br = R(valorTributo(e.cofins.tipo, a.cofins, e.qtde, baseII * a.cofins / 100));
    // Until the worksheet's next Calcular: storage without capatazia, AFRMM on the freight alone.
    q.armazenagem.br = R(p.taxaArmazenagem * q.cif.br / 100);
    q.afrmm.br = afrmmIncide(p.transporte, p.marinhaIncide) ? R(q.frete.br * 0.25) : 0;
    q.multa.br = e.multa;

    if (e.icms.tipo == TipoIcms::Aliquota) {
        const long double base =
            somaBaseIcms({q.cif.br, q.capatazia.br, q.ii.br, q.ipi.br, q.pis.br, q.cofins.br,
                          q.siscomex.br, q.armazenagem.br, q.afrmm.br, q.despesasAduaneiras.br},
                         e.incide, e.cifCapatazia);
        // The fine joins the base outside somaBaseIcms, so the incidence flags do not affect it.
        // This needs the other taxes and charges above to be final.
        q.baseIcms.br = soma({R(e.multa), R(static_cast<double>(base))});
        q.icms.br = R(icmsPorDentro(q.baseIcms.br, a.icms));
    }

    double debitos = 0;
    for (double valorBr : p.debitosBr)
        debitos += valorBr;
    // The worksheet's debits are shared by FOB: 500 in debits and an item FOB of 2500 out of 10000
    // give 125. A zero shipment FOB yields 0 instead of a division.
    q.outrosDebitos.br = valorZero(fobEmbarque) ? 0 : R(debitos * q.fob.br / fobEmbarque);

    q.impostos.br = soma({q.ii.br, q.ipi.br, q.pis.br, q.cofins.br, q.icms.br});
    q.total.br = soma({R(q.cif.br), R(q.capatazia.br), q.ii.br, q.ipi.br, q.pis.br, q.cofins.br,
                       q.icms.br, R(q.multa.br), q.siscomex.br, q.despesasAduaneiras.br,
                       q.armazenagem.br, q.afrmm.br, q.outrosDebitos.br});

    // A zero rate leaves that column at its initial values.
    if (u != 0)
        preencheColuna(q, e.cifCapatazia, &Valor::usd, u);
    if (m != 0)
        preencheColuna(q, e.cifCapatazia, &Valor::me, m);
    q.preenchePercentuais();
    return r;
}

} // namespace calculo

/*
 * Calculates a whole worksheet: the shipment's amounts, a result for each item, and the totals
 * over the items. calculoPlanilha first checks the rates of the items, then converts the shipment,
 * since the item loop shares those converted amounts. Inside the loop an item is finished in
 * reais, added to the running totals and only then converted by converteItem. After the loop the
 * accumulated totals and the debits are converted, and the summary figures are formed last from
 * those values.
 */
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Tributos.h"

namespace calculo {

namespace {

// The columns the conversion loops walk; the loops pair &Valor::usd with the dollar rate and
// anything else with the other currency's rate.
constexpr std::array moedasEstrangeiras = {&Valor::usd, &Valor::me};

// A shipment value in reais with its unrounded dollar and other-currency counterparts.
Valor doEmbarque(double br, double usd, double me)
{
    return {br, divide(br, usd), divide(br, me), 0};
}

// The currency the freight, capatazia and insurance are shared in: the other currency when it has
// a rate, else the dollar; none when both rates are 0.
struct MoedaRateio
{
    // Selects which column of the shipment's values the shares are read from; cotacao must be the
    // rate of that same column.
    double Valor::*moeda;
    double cotacao;
};

// The item's dollar or other-currency figures, money rounded as the item row stores them. The
// fine and the Siscomex share convert from their unrounded reais.
void converteItem(ItemCalculado &it, double multaBr, double parcelaSiscomex, double Valor::*moeda,
                  double cotacao)
{
    auto brPor = [cotacao](const Valor &v) { return v.br / cotacao; };
    const double fob = R(brPor(it.fob));
    const double frete = R(brPor(it.frete));
    const double seguro = R(brPor(it.seguro));
    const double cif = soma({fob, frete, seguro});
    // Capatazia stays unrounded here so that CIF plus capatazia is rounded once in the total
    // below, while the stored figure is rounded on its own.
    const double capatazia = brPor(it.capatazia);
    const double armazenagem = R(brPor(it.armazenagem));
    const double afrmm = moeda == &Valor::usd ? R(brPor(it.afrmm)) : brPor(it.afrmm);

    it.fob.*moeda = fob;
    it.frete.*moeda = frete;
    it.seguro.*moeda = seguro;
    it.cif.*moeda = R(cif);
    it.capatazia.*moeda = R(capatazia);
    it.armazenagem.*moeda = armazenagem;
    it.afrmm.*moeda = R(afrmm);
    it.multa.*moeda = R(multaBr / cotacao);
    for (Valor ItemCalculado::*v :
         {&ItemCalculado::ii, &ItemCalculado::ipi, &ItemCalculado::pis, &ItemCalculado::cofins,
          &ItemCalculado::icms, &ItemCalculado::valorOutros})
        (it.*v).*moeda = R(brPor(it.*v));
    // The Siscomex share has no foreign column in the item, so its converted value appears only
    // inside this total.
    it.totalItem.*moeda = soma({R(cif + capatazia), it.ii.*moeda, it.ipi.*moeda, it.pis.*moeda,
                                it.cofins.*moeda, it.icms.*moeda, it.multa.*moeda, R(armazenagem),
                                R(afrmm), R(parcelaSiscomex / cotacao), it.valorOutros.*moeda});
}

} // namespace

ResultadoPlanilha calculoPlanilha(const EntradaPlanilha &p, std::span<const Adicao> itens)
{
    ResultadoPlanilha r;
    // Set beforehand so that an empty worksheet counts as calculated: the loop below does not run,
    // and the shipment's own amounts are still produced.
    r.status = {Situacao::Calculado, {}};
    // A separate pass before any arithmetic. The first item with a refused rate ends the
    // calculation with only the status filled, so no partial totals come out.
    for (const Adicao &item : itens) {
        r.status = confereAliquotas({&item.ii, &item.ipi, &item.pis, &item.cofins}, item.icms);
        if (!r.status.calculado())
            return r;
    }
    const double u = p.cotacaoUsd;
    const double m = cotacaoMeEmVigor(p);
    r.cotacaoUsd = u;
    r.cotacaoMe = m;

    // The shipment, from the form. The FOB stays unrounded.
    const double fob = p.fob.valor * p.fob.cotacao;
    const double frete = R(p.frete.valor * p.frete.cotacao);
    const double seguro = R(seguroPorModo(p.modoSeguro, p.seguro, fob, frete));
    // Built from the unrounded FOB, and later the divisor for the items' Siscomex and other
    // expenses shares.
    const double cif = fob + frete + seguro;
    const double capatazia = R(p.capatazia.valor * p.capatazia.cotacao);
    r.fob = doEmbarque(fob, u, m);
    r.frete = doEmbarque(frete, u, m);
    r.seguro = doEmbarque(seguro, u, m);
    r.cif = doEmbarque(cif, u, m);
    r.capatazia = doEmbarque(capatazia, u, m);
    r.cifCapatazia = doEmbarque(cif + capatazia, u, m);
    r.baseII = p.cifCapatazia ? r.cifCapatazia : r.cif;
    r.siscomex = doEmbarque(p.siscomex, u, m);
    r.despesasAduaneiras = doEmbarque(p.despesasAduaneiras, u, m);

    const MoedaRateio rateio = m != 0 ? MoedaRateio{&Valor::me, m} : MoedaRateio{&Valor::usd, u};
    const bool afrmm = afrmmIncide(p.transporte, p.marinhaIncide);

    r.itens.reserve(itens.size());
    for (const Adicao &item : itens) {
        ItemCalculado &it = r.itens.emplace_back();
        // The worksheet's FOB rate in force, not the rate the row kept from an earlier run.
        it.fob.br = R(item.valorFob * p.fob.cotacao);
        // With no rate at all, the item's freight, capatazia and insurance are not shared and its
        // CIF comes from the FOB alone.
        if (rateio.cotacao != 0) {
            const double Valor::*em = rateio.moeda;
            if (p.pesoTotal != 0) {
                // The division starts from the unrounded foreign amount and rounds twice, first in
                // that currency and then in reais. Freight of 600 at rate 5, with an item weighing
                // 10 of 40, gives 150 and then 750 reais.
                it.frete.br = R(R(r.frete.*em / p.pesoTotal * item.peso) * rateio.cotacao);
                it.capatazia.br = R(R(r.capatazia.*em / p.pesoTotal * item.peso) * rateio.cotacao);
            }
            if (!valorZero(fob)) {
                const double fobItem = R(it.fob.br / rateio.cotacao);
                // The insurance to FOB ratio is applied to the item's FOB in the same currency: 30
                // over 3000 on an item of 1000 gives 10, or 50 reais at rate 5. The guard above
                // keeps a zero FOB out of the divisor.
                it.seguro.br = R(R(r.seguro.*em / r.fob.*em * fobItem) * rateio.cotacao);
            }
        }
        it.cif.br = R(soma({it.fob.br, it.frete.br, it.seguro.br}));
        const double baseII = p.cifCapatazia ? soma({it.cif.br, it.capatazia.br}) : it.cif.br;
        if (!valorZero(cif)) {
            // Shared by CIF: a Siscomex of 200 and an item with 2000 of a 10000 CIF give 40.
            it.parcelaSiscomex = R(it.cif.br * p.siscomex / cif);
            it.valorOutros.br = R(it.cif.br * p.despesasAduaneiras / cif);
        }

        it.aliquotas = aliquotasUsadas(item.ii, item.ipi, item.pis, item.cofins, item.icms);
        const AliquotasUsadas &a = it.aliquotas;
        // The agreement affects the II percentage only; the item's aliquotas keep the rate before
        // it.
        const double aliquotaII = aliquotaComAcordo(item.acordo, a.ii, item.margem);
        it.ii.br = R(valorTributo(item.ii.tipo, a.ii, item.qtde, baseII * aliquotaII / 100));
        it.ipi.br = R(
            valorTributo(item.ipi.tipo, a.ipi, item.qtde, soma({baseII, it.ii.br}) * a.ipi / 100));
        const double basePis = p.cifCapatazia ? R(soma({it.cif.br, it.capatazia.br})) : it.cif.br;
        it.pis.br = R(valorTributo(item.pis.tipo, a.pis, item.qtde, basePis * a.pis / 100));
        it.cofins.br =
            R(valorTributo(item.cofins.tipo, a.cofins, item.qtde, basePis * a.cofins / 100));
        // The total base collects only items whose PIS is charged by percentage, since other types
        // do not use this base.
        if (item.pis.tipo == TipoTributo::AliquotaTec ||
            item.pis.tipo == TipoTributo::AliquotaDigitada)
            r.basePisCofins.br += basePis;

        // Storage counts capatazia whether or not the customs value does.
        it.armazenagem.br = R(soma({it.fob.br, it.frete.br, it.seguro.br, it.capatazia.br}) *
                              p.taxaArmazenagem / 100);
        // The whole "Outras Despesas (R$)" amount enters every item's AFRMM.
        it.afrmm.br = afrmm ? R(p.outrasDespesasAfrmm + (it.frete.br + it.capatazia.br) * 0.25) : 0;

        if (item.icms.tipo == TipoIcms::Aliquota) {
            const Incidencias &inc = p.incide;
            // The CIF and the item's fine enter without a flag. The flags come from the worksheet,
            // so the same choice applies to all its items.
            long double base = it.cif.br;
            base += p.cifCapatazia ? it.capatazia.br : 0;
            base += inc.ii ? it.ii.br : 0;
            base += inc.ipi ? it.ipi.br : 0;
            base += inc.pis ? it.pis.br : 0;
            base += inc.cofins ? it.cofins.br : 0;
            base += inc.siscomex ? it.parcelaSiscomex : 0;
            base += inc.armazenagem ? it.armazenagem.br : 0;
            base += inc.afrmm ? it.afrmm.br : 0;
            base += inc.outros ? it.valorOutros.br : 0;
            base += item.multaBr;
            // The base goes in unrounded and is added to the total the same way; only the
            // resulting tax is rounded.
            it.icms.br = R(icmsPorDentro(static_cast<double>(base), a.icms));
            r.baseIcms.br += static_cast<double>(base);
        }
        it.multa.br = R(item.multaBr);
        it.totalItem.br = soma({R(soma({it.cif.br, it.capatazia.br})), it.ii.br, it.ipi.br,
                                it.pis.br, it.cofins.br, it.icms.br, it.multa.br, it.armazenagem.br,
                                it.afrmm.br, it.parcelaSiscomex, it.valorOutros.br});

        // The tax totals add the items' rounded amounts, so they match the sum of the rows shown.
        // The fine is the exception: its unrounded input is added.
        r.ii.br += it.ii.br;
        r.ipi.br += it.ipi.br;
        r.pis.br += it.pis.br;
        r.cofins.br += it.cofins.br;
        r.icms.br += it.icms.br;
        r.armazenagem.br += it.armazenagem.br;
        r.afrmm.br += it.afrmm.br;
        r.multa.br += item.multaBr;

        for (double Valor::*moeda : moedasEstrangeiras) {
            const double cotacao = moeda == &Valor::usd ? u : m;
            // A currency without a rate is skipped, because converteItem would divide by 0.
            if (cotacao == 0)
                continue;
            converteItem(it, item.multaBr, it.parcelaSiscomex, moeda, cotacao);
            // The storage totals in the foreign currencies add the items' rounded figures.
            r.armazenagem.*moeda += it.armazenagem.*moeda;
        }
    }

    // These totals are converted from their reais sums, not added up from the items' converted
    // figures, so rounding can make them differ slightly from the sum of the rows. Storage is
    // absent because the item loop already summed it.
    for (double Valor::*moeda : moedasEstrangeiras) {
        const double cotacao = moeda == &Valor::usd ? u : m;
        for (Valor ResultadoPlanilha::*v :
             {&ResultadoPlanilha::ii, &ResultadoPlanilha::ipi, &ResultadoPlanilha::pis,
              &ResultadoPlanilha::cofins, &ResultadoPlanilha::icms, &ResultadoPlanilha::multa,
              &ResultadoPlanilha::basePisCofins, &ResultadoPlanilha::baseIcms})
            (r.*v).*moeda = divide((r.*v).br, cotacao);
        r.afrmm.*moeda = converte(r.afrmm.br, cotacao, moeda == &Valor::usd);
    }

    r.debitosConvertidos.reserve(p.debitosBr.size());
    for (double valorBr : p.debitosBr) {
        r.debitosConvertidos.push_back(doEmbarque(valorBr, u, m));
        r.debitos.br += valorBr;
    }
    // The total converts the summed reais, while the list above holds each debit's own unrounded
    // conversion.
    r.debitos.usd = converte(r.debitos.br, u, true);
    r.debitos.me = converte(r.debitos.br, m, true);

    for (double Valor::*moeda : {&Valor::br, &Valor::usd, &Valor::me}) {
        auto R_ = [moeda](const Valor &v) { return R(v.*moeda); };
        // The summary CIF rounds its three parts before adding them, whereas r.cif adds first and
        // stays unrounded.
        r.cifResumo.*moeda = soma({R_(r.fob), R_(r.seguro), R_(r.frete)});
        r.cifCapataziaResumo.*moeda = soma({R_(r.capatazia), r.cifResumo.*moeda});
        r.impostos.*moeda = soma({R_(r.ii), R_(r.ipi), R_(r.pis), R_(r.cofins), R_(r.icms)});
        // Siscomex and the other expenses enter as the full shipment amounts, not as the sum of
        // the items' rounded shares. Capatazia counts here even when the customs value leaves it
        // out.
        r.total.*moeda =
            soma({r.cifCapataziaResumo.*moeda, r.impostos.*moeda, R_(r.afrmm), R_(r.armazenagem),
                  R_(r.multa), R_(r.siscomex), R_(r.debitos), R_(r.despesasAduaneiras)});
    }
    return r;
}

} // namespace calculo

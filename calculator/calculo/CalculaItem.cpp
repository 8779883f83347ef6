/*
 * Works out one addition's provisional taxes from the shipment's amounts. `calculaItem` first
 * checks the rates and stops on a failed status, then gives the item its share of freight,
 * capatazia and insurance, builds the CIF, and computes the taxes in reais. `preencheColuna` runs
 * last, since it converts those finished figures into dollars and the other currency.
 */
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Tributos.h"

namespace calculo {

namespace {

// The provisional figures in a foreign currency: each value divided, unrounded; the total sums
// their two-decimal roundings.
void preencheColuna(ResultadoCalculaItem &r, double Valor::*moeda, double cotacao)
{
    // Without a rate the column keeps its zeros, total included.
    if (cotacao == 0)
        return;
    long double total = 0;
    for (Valor ResultadoCalculaItem::*v :
         {&ResultadoCalculaItem::fob, &ResultadoCalculaItem::frete, &ResultadoCalculaItem::seguro,
          &ResultadoCalculaItem::capatazia, &ResultadoCalculaItem::cif, &ResultadoCalculaItem::ii,
          &ResultadoCalculaItem::ipi, &ResultadoCalculaItem::pis, &ResultadoCalculaItem::cofins,
          &ResultadoCalculaItem::icms, &ResultadoCalculaItem::multa}) {
        (r.*v).*moeda = (r.*v).br / cotacao;
        // These three are already inside `cif`; adding them again would count them twice in the
        // total.
        if (v != &ResultadoCalculaItem::fob && v != &ResultadoCalculaItem::frete &&
            v != &ResultadoCalculaItem::seguro)
            total += R((r.*v).*moeda);
    }
    r.totalItem.*moeda = static_cast<double>(total);
}

} // namespace

ResultadoCalculaItem calculaItem(const EntradaPlanilha &p, const Adicao &item)
{
    ResultadoCalculaItem r;
    r.status = confereAliquotas({&item.ii, &item.ipi, &item.pis, &item.cofins}, item.icms);
    if (!r.status.calculado())
        return r;
    r.aliquotas = aliquotasUsadas(item.ii, item.ipi, item.pis, item.cofins, item.icms);
    const AliquotasUsadas &a = r.aliquotas;

    const double fobH = p.fob.valor * p.fob.cotacao;
    const double freteH = p.frete.valor * p.frete.cotacao;
    const double capH = p.capatazia.valor * p.capatazia.cotacao;
    const double segH = seguroPorModo(p.modoSeguro, p.seguro, fobH, freteH);

    r.fob.br = item.valorFob * p.fob.cotacao;
    // Freight and capatazia follow weight: freight 1000, total weight 500 and item weight 50 give
    // 1000 / 500 * 50 = 100. A total weight of 0 gives 0.
    r.frete.br = divide(freteH, p.pesoTotal) * item.peso;
    r.capatazia.br = divide(capH, p.pesoTotal) * item.peso;
    // Insurance follows FOB instead: with insurance 50 and shipment FOB 1000, an item FOB of 200
    // takes 10. A shipment FOB within the tolerance of zero gives 0 rather than a huge or
    // undefined quotient.
    r.seguro.br = valorZero(fobH) ? 0 : segH / fobH * r.fob.br;
    r.cif.br = r.fob.br + r.frete.br + r.seguro.br;
    const double base = p.cifCapatazia ? r.cif.br + r.capatazia.br : r.cif.br;

    // The first three agreements cut the rate by the margin's percentage: rate 14 with margin 25
    // gives 14 * 0.75 = 10.5. Under `GattOmc` the margin is itself the rate.
    double aliquotaII = a.ii;
    switch (item.acordo) {
    case Acordo::Aladi:
    case Acordo::Mercosul:
    case Acordo::Sgpc:
        aliquotaII = a.ii * (1 - item.margem / 100);
        break;
    case Acordo::GattOmc:
        aliquotaII = item.margem;
        break;
    case Acordo::Nenhum:
        break;
    }
    // The tax types hold as in the full calculation: an amount in reais is no rate.
    r.ii.br = valorTributo(item.ii.tipo, a.ii, item.qtde, base * aliquotaII / 100);
    // II must be computed before this line, as it is part of the IPI base.
    r.ipi.br = valorTributo(item.ipi.tipo, a.ipi, item.qtde, (base + r.ii.br) * a.ipi / 100);
    r.pis.br = valorTributo(item.pis.tipo, a.pis, item.qtde, base * a.pis / 100);
    r.cofins.br = valorTributo(item.cofins.tipo, a.cofins, item.qtde, base * a.cofins / 100);
    if (item.icms.tipo == TipoIcms::Aliquota) {
        // No shares of the fees are worked out here, so only the taxes can enter the base.
        double baseIcms = base;
        baseIcms += item.incide.ii ? r.ii.br : 0;
        baseIcms += item.incide.ipi ? r.ipi.br : 0;
        baseIcms += item.incide.pis ? r.pis.br : 0;
        baseIcms += item.incide.cofins ? r.cofins.br : 0;
        // The fine enters the base whatever the item's flags say.
        r.icms.br = icmsPorDentro(baseIcms + item.multaBr, a.icms);
    }
    r.multa.br = item.multaBr;
    r.totalItem.br = r.cif.br + r.capatazia.br + r.ii.br + r.ipi.br + r.pis.br + r.cofins.br +
                     r.icms.br + r.multa.br;

    preencheColuna(r, &Valor::usd, p.cotacaoUsd);
    preencheColuna(r, &Valor::me, cotacaoMeEmVigor(p));
    return r;
}

} // namespace calculo

/*
 * Turns a chosen insurance mode or kind of transport into a plain set of instructions for the
 * worksheet windows, which differ by `Forma`. Both functions start from the struct's defaults and
 * change only what the choice calls for; no state is kept between calls.
 */
#include "calculator/RegrasCabecalho.h"

#include "calculator/RegrasMoeda.h"

namespace RegrasCabecalho {

using calculo::ModoSeguro;

Seguro escolheSeguro(ModoSeguro escolhido, const QString &moedaFob, const QString &moedaFrete,
                     Forma forma)
{
    Seguro s;
    if (escolhido == ModoSeguro::PercentualFobFrete &&
        RegrasMoeda::percentualFobFreteInvalido(moedaFob, moedaFrete))
        s.recusado = true;
    else
        s.modo = escolhido;
    // A refused choice lands here too, since `modo` kept its default `Valor`: the single form then
    // also empties the insurance currency.
    if (s.modo == ModoSeguro::Valor) {
        s.limpaMoeda = forma == Forma::AdicaoUnica;
        return s;
    }
    s.copiaFob = true;
    s.decimais = 7;
    return s;
}

Transporte escolheTransporte(calculo::Transporte tipo, Forma forma, bool armazenagemGravada)
{
    Transporte t;
    switch (tipo) {
    case calculo::Transporte::Aereo:
        t.taxaArmazenagem = 1;
        t.zeraOutrasAfrmm = forma == Forma::AdicoesMultiplas;
        break;
    case calculo::Transporte::Maritimo:
        t.marinhaVisivel = true;
        t.marinha = 0;
        // On the multi-addition form a stored rate stands: `taxaArmazenagem` stays empty, which
        // means no change.
        if (forma == Forma::AdicaoUnica || !armazenagemGravada)
            t.taxaArmazenagem = 0.42;
        break;
    case calculo::Transporte::Terrestre:
        t.taxaArmazenagem = 0;
        t.zeraOutrasAfrmm = forma == Forma::AdicoesMultiplas;
        break;
    }
    return t;
}

int seguroVal(ModoSeguro modo)
{
    switch (modo) {
    case ModoSeguro::PercentualFob:
        return 1;
    case ModoSeguro::PercentualFobFrete:
        return 2;
    case ModoSeguro::Valor:
        break;
    }
    return 0;
}

} // namespace RegrasCabecalho

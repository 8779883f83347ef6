#pragma once

#include "calculator/calculo/Calculo.h"

#include <optional>

// The header options of a worksheet that both worksheet windows set the same way: the insurance
// mode and the kind of transport with its storage rate and merchant-navy (AFRMM) choice.
namespace RegrasCabecalho {

enum class Forma
{
    AdicaoUnica,
    AdicoesMultiplas
};

// The insurance line after a mode was chosen.
struct Seguro
{
    calculo::ModoSeguro modo = calculo::ModoSeguro::Valor; // the mode that stands
    bool recusado = false;   // "% FOB + FRETE" refused: FOB and freight currencies differ
    bool copiaFob = false;   // the insurance line takes the FOB currency and rate, locked
    bool limpaMoeda = false; // "VALOR" on the single form empties the insurance currency
    int decimais = 2;        // the amount is money in "VALOR", a percentage otherwise
};
Seguro escolheSeguro(calculo::ModoSeguro escolhido, const QString &moedaFob,
                     const QString &moedaFrete, Forma forma);

// The transport group after a kind was chosen. The merchant-navy group and the other AFRMM
// expenses show only for sea transport.
struct Transporte
{
    std::optional<double> taxaArmazenagem; // the new storage rate; none: keep the one typed
    bool marinhaVisivel = false;
    int marinha = 1;              // "Incide" 0, "Não Incide" 1
    bool zeraOutrasAfrmm = false; // the multi-addition form clears the other AFRMM expenses
};
// `armazenagemGravada`: the header already holds a storage rate (multi-addition form only
// keeps it for sea transport).
Transporte escolheTransporte(calculo::Transporte tipo, Forma forma, bool armazenagemGravada);

// SEGUROVAL of a mode: 0 "VALOR", 1 "% FOB", 2 "% FOB + FRETE".
int seguroVal(calculo::ModoSeguro modo);

} // namespace RegrasCabecalho

#pragma once

// Rules that the single-addition, multi-addition and entry-form calculations share.

#include "calculator/calculo/Calculo.h"

namespace calculo {

// The NCM edit holds a code, not its empty mask.
inline bool ncmPreenchido(const QString &ncm)
{
    return ncm != ncmVazio && !ncm.trimmed().isEmpty();
}

// The figure a tax is computed with: the tariff's rate for type 0, the typed value for types 1 to
// 3. Immunity uses none and keeps the tariff's rate, so switching back later finds it.
std::optional<double> figura(const Tributo &tributo);

// Refuses a calculation while a tax it needs has no rate.
Status confereAliquotas(std::initializer_list<const Tributo *> tributos, const Icms &icms);
AliquotasUsadas aliquotasUsadas(const Tributo &ii, const Tributo &ipi, const Tributo &pis,
                                const Tributo &cofins, const Icms &icms);

// The tax of types 2 to 4 from the figure; types 0 and 1 take `percentualDaBase`, which each
// calculation forms in its own order of operations.
double valorTributo(TipoTributo tipo, double figura, double qtde, double percentualDaBase);

// The II rate after the agreement: a margin of preference for ALADI, MERCOSUL and SGPC, the
// agreement's own rate for GATT/OMC.
double aliquotaComAcordo(Acordo acordo, double nominal, double margem);

// ICMS grossed up: rate × base / (100 − rate), 0 for a rate of 100.
double icmsPorDentro(double base, double aliquota);

// Insurance in reais before rounding, by the insurance mode.
double seguroPorModo(ModoSeguro modo, const LinhaMoeda &seguro, double fob, double frete);

// The ME rate in force: the header's rate when the worksheet has an other currency, else 0.
inline double cotacaoMeEmVigor(const EntradaPlanilha &planilha)
{
    return planilha.swift.isEmpty() ? 0 : planilha.cotacaoMe;
}

bool afrmmIncide(Transporte transporte, bool marinhaIncide);

// A value converted with a rate, 0 when the rate is 0; `arredonda` applies R.
double converte(double br, double cotacao, bool arredonda);

} // namespace calculo

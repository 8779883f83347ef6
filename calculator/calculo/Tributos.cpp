/*
 * Holds the choices by tax type, agreement, insurance mode and currency that the calculations
 * share. Indexes become enum values first, missing rates are then detected, and the formulas work
 * on plain doubles. The functions depend on their arguments alone.
 */
#include "calculator/calculo/Tributos.h"

#include "calculator/calculo/Arredondamento.h"

namespace calculo {

namespace {

// Relies on the enumerators running from 0 to `ultimo` without gaps. An index of -1 gives nothing
// rather than an invalid enum value.
template <typename Enum> std::optional<Enum> doIndice(int indice, Enum ultimo)
{
    if (indice < 0 || indice > static_cast<int>(ultimo))
        return std::nullopt;
    return static_cast<Enum>(indice);
}

// Immunity yields a tax of 0 whatever its figure, so a missing rate does not count there.
bool faltaAliquota(const Tributo &tributo)
{
    return tributo.tipo != TipoTributo::Imunidade && !figura(tributo);
}

} // namespace

std::optional<TipoTributo> tipoTributo(int indice)
{
    return doIndice(indice, TipoTributo::Imunidade);
}

std::optional<TipoIcms> tipoIcms(int indice)
{
    return doIndice(indice, TipoIcms::Imunidade);
}

std::optional<Acordo> acordo(int indice)
{
    return doIndice(indice, Acordo::GattOmc);
}

std::optional<ModoSeguro> modoSeguro(int seguroVal)
{
    return doIndice(seguroVal, ModoSeguro::PercentualFobFrete);
}

std::optional<Transporte> transporte(int indice)
{
    return doIndice(indice, Transporte::Terrestre);
}

std::optional<double> figura(const Tributo &tributo)
{
    switch (tributo.tipo) {
    case TipoTributo::AliquotaTec:
    case TipoTributo::Imunidade:
        return tributo.tec;
    case TipoTributo::AliquotaDigitada:
    case TipoTributo::ValorTotal:
    case TipoTributo::ValorUnitario:
        return tributo.digitado;
    }
    return std::nullopt;
}

Status confereAliquotas(std::initializer_list<const Tributo *> tributos, const Icms &icms)
{
    // ICMS is tested apart because it is not a Tributo and keeps its rate in its own field.
    bool falta = icms.tipo == TipoIcms::Aliquota && !icms.aliquota;
    for (const Tributo *tributo : tributos)
        falta = falta || faltaAliquota(*tributo);
    if (!falta)
        return {Situacao::Calculado, {}};
    return {Situacao::AliquotaADigitar,
            QStringLiteral("ATENÇÃO\rPor favor, confirme o valor das aliquotas em vermelho.")};
}

AliquotasUsadas aliquotasUsadas(const Tributo &ii, const Tributo &ipi, const Tributo &pis,
                                const Tributo &cofins, const Icms &icms)
{
    // A missing rate turns into 0 here without notice; only confereAliquotas tells it from a real
    // 0.
    return {figura(ii).value_or(0), figura(ipi).value_or(0), figura(pis).value_or(0),
            figura(cofins).value_or(0), icms.aliquota.value_or(0)};
}

// With a figure of 2.5 and 4 units, a total value gives 2.5 and a unit value gives 10. The rate
// types ignore both.
double valorTributo(TipoTributo tipo, double figura, double qtde, double percentualDaBase)
{
    switch (tipo) {
    case TipoTributo::AliquotaTec:
    case TipoTributo::AliquotaDigitada:
        return percentualDaBase;
    case TipoTributo::ValorTotal:
        return figura;
    case TipoTributo::ValorUnitario:
        return figura * qtde;
    case TipoTributo::Imunidade:
        break;
    }
    return 0;
}

double aliquotaComAcordo(Acordo acordo, double nominal, double margem)
{
    switch (acordo) {
    case Acordo::Aladi:
    case Acordo::Mercosul:
    case Acordo::Sgpc:
        // A margin of 80 on a nominal 14 takes off 11.2 and leaves 2.8. Under GATT/OMC a margin of
        // 10 replaces the 14 and gives 10.
        return nominal - nominal * margem / 100;
    case Acordo::GattOmc:
        return margem;
    case Acordo::Nenhum:
        break;
    }
    return nominal;
}

double icmsPorDentro(double base, double aliquota)
{
    // The tax is part of its own base: 820 at 18 gives 18 × 820 / 82 = 180, which is 18% of 1000.
    return 100 - aliquota != 0 ? aliquota * base / (100 - aliquota) : 0;
}

// The percentage modes expect fob and frete in reais and ignore the insurance line's own rate. A
// value of 0.5 on a FOB of 1000 and freight of 200 gives 5 or 6, by mode.
double seguroPorModo(ModoSeguro modo, const LinhaMoeda &seguro, double fob, double frete)
{
    switch (modo) {
    case ModoSeguro::PercentualFob:
        return seguro.valor * fob / 100;
    case ModoSeguro::PercentualFobFrete:
        return seguro.valor * (fob + frete) / 100;
    case ModoSeguro::Valor:
        break;
    }
    return seguro.valor * seguro.cotacao;
}

bool afrmmIncide(Transporte transporte, bool marinhaIncide)
{
    return transporte == Transporte::Maritimo && marinhaIncide;
}

double converte(double br, double cotacao, bool arredonda)
{
    const double valor = divide(br, cotacao);
    return arredonda ? R(valor) : valor;
}

// The first line in the listed order wins, so if FOB and freight use two different other
// currencies, the FOB's is taken, together with that line's rate.
MoedaMe escolheMoedaMe(const LinhaMoeda &fob, const LinhaMoeda &frete, const LinhaMoeda &seguro,
                       const LinhaMoeda &capatazia, ModoSeguro modo)
{
    for (const LinhaMoeda *linha : {&fob, &frete, &seguro, &capatazia}) {
        // In the percentage modes the insurance value is not an amount of money, so its currency
        // must not decide.
        if (linha == &seguro && modo != ModoSeguro::Valor)
            continue;
        const QString codigo = linha->moeda.trimmed();
        if (!codigo.isEmpty() && codigo != codigoReal && codigo != codigoDolar)
            return {codigo, linha->cotacao};
    }
    return {};
}

} // namespace calculo

/*
 * Turns tariff rate texts and calculation types into the value and type that an addition's tax
 * boxes take. Both trocaTipo and saiTipo read the text through aliquotaDaTec, so a change of type
 * and leaving the box agree on the rate. Nothing is stored here: callers pass in the current value
 * and apply the result.
 */
#include "calculator/OpcoesTributo.h"

#include "calculator/calculo/Formatos.h"

#include <QStringList>

namespace OpcoesTributo {

namespace {

const char *nome(Imposto imposto)
{
    switch (imposto) {
    case Imposto::II:
        return "II";
    case Imposto::IPI:
        return "IPI";
    case Imposto::PIS:
        return "PIS";
    case Imposto::COFINS:
        break;
    }
    return "COFINS";
}

bool marcador(const QString &texto)
{
    for (const char *m : {"ELEVA", "REDUZ", "FIXADA"})
        if (texto.compare(QLatin1String(m), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList entradas(Imposto imposto)
{
    // The position of each entry is its TipoCalculo code, so the order must follow the enum.
    return {QStringLiteral("ALÍQUOTA DA TEC (PERCENTUAL)"),
            QStringLiteral("ALÍQUOTA %1 (PERCENTUAL)").arg(QLatin1String(nome(imposto))),
            QStringLiteral("VALOR TOTAL (EM REAIS)"), QStringLiteral("VALOR UNITÁRIO (EM REAIS)"),
            QStringLiteral("IMUNIDADE")};
}

QStringList entradasIcms()
{
    return {QStringLiteral("ALÍQUOTA ICMS (PERCENTUAL)"), QStringLiteral("IMUNIDADE")};
}

AliquotaDaTec aliquotaDaTec(Imposto imposto, const QString &texto)
{
    const QString t = texto.trimmed();
    const bool pisCofins = imposto == Imposto::PIS || imposto == Imposto::COFINS;
    if (t.isEmpty())
        return {0, pisCofins};
    // For PIS and COFINS this text is not special and goes on to the number reading.
    if (!pisCofins && t.compare(QLatin1String("NT"), Qt::CaseInsensitive) == 0)
        return {0, false};
    if (pisCofins && marcador(t))
        return {0, true};
    if (const auto numero = calculo::aliquotaDeTexto(t))
        return {*numero, false};
    return {0, true};
}

Escolha trocaTipo(Imposto imposto, int codigo, const QString &rotulo, double valorAtual)
{
    switch (codigo) {
    case AliquotaTec: {
        // For PIS with "Eleva", code 0 comes back as code 1 with value 0, ready for typing; a
        // readable rate keeps code 0.
        const AliquotaDaTec tec = aliquotaDaTec(imposto, rotulo);
        if (tec.digitar)
            return {AliquotaDigitada, 0};
        return {AliquotaTec, tec.valor};
    }
    case Imunidade:
        return {Imunidade, 0};
    default:
        return {codigo, valorAtual};
    }
}

double saiTipo(Imposto imposto, int codigo, const QString &rotulo, double valorAtual)
{
    // Only the value is returned, so a text without a plain rate gives 0 here and the type is left
    // as it is.
    if (codigo == AliquotaTec)
        return aliquotaDaTec(imposto, rotulo).valor;
    if (codigo == Imunidade)
        return 0;
    return valorAtual;
}

} // namespace OpcoesTributo

#pragma once

#include <QChar>
#include <QString>
#include <optional>

class QLocale;

namespace calculo {

// The separators of the user's regional settings; Brazilian by default.
struct Separadores
{
    QChar decimal = u',';
    QChar milhar = u'.'; // null for a locale that does not group digits

    static Separadores de(const QLocale &locale);
};

// Number with thousands separators and exactly `decimais` decimals ("1.234,50").
QString textoNumero(double valor, int decimais, const Separadores &sep = {});

// An amount as result cells, reports and spreadsheets show it: R(valor) with two decimals.
QString textoValor(double valor, const Separadores &sep = {});

// Exchange rates and weights show seven decimals, the storage rate three.
QString textoCotacao(double cotacao, const Separadores &sep = {});
QString textoPeso(double peso, const Separadores &sep = {});
QString textoTaxaArmazenagem(double taxa, const Separadores &sep = {});

// R(valor × 100 / total); 0 when the total is 0, so the cell reads "0,00".
double percentual(double valor, double total);
QString textoPercentual(double valor, double total, const Separadores &sep = {});

// A tariff rate text as a number ("14", "9,65", "2.1"). Anything else ("NT", "*", empty) is no
// rate: the user must type one, the item is never calculated with a guess.
std::optional<double> aliquotaDeTexto(const QString &texto);

} // namespace calculo

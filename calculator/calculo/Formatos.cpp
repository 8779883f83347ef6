/*
 * Turns figures into display text and a tariff text back into a figure. The text functions end in
 * one formatter, which takes plain digits from Qt and puts in the caller's separators. Amounts and
 * percentages are rounded with R on the way, while rates and weights go in as they are. Nothing
 * here keeps state between calls.
 */
#include "calculator/calculo/Formatos.h"

#include "calculator/calculo/Arredondamento.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace calculo {

Separadores Separadores::de(const QLocale &locale)
{
    Separadores sep;
    sep.decimal = locale.decimalPoint().front();
    const QString milhar = locale.groupSeparator();
    // A null QChar means no grouping, and front() must not be called on an empty string.
    sep.milhar = milhar.isEmpty() ? QChar() : milhar.front();
    return sep;
}

QString textoNumero(double valor, int decimais, const Separadores &sep)
{
    QString digitos = QString::number(std::abs(valor), 'f', decimais);
    const qsizetype ponto = digitos.indexOf(u'.');
    QString inteira = ponto < 0 ? digitos : digitos.left(ponto);
    const QString fracao = ponto < 0 ? QString() : digitos.mid(ponto + 1);

    // Working from the right keeps the remaining positions valid: 1234567 gets a separator at 4,
    // then at 1, giving 1.234.567. With i > 0, 123 stays without one.
    for (qsizetype i = inteira.size() - 3; i > 0 && !sep.milhar.isNull(); i -= 3)
        inteira.insert(i, sep.milhar);

    QString texto = inteira;
    if (!fracao.isEmpty())
        texto += sep.decimal + fracao;
    // A value that shows as zero carries no sign ("-0,00" would read as a debt).
    const bool mostraZero = std::none_of(digitos.cbegin(), digitos.cend(),
                                         [](QChar c) { return c > u'0' && c <= u'9'; });
    if (valor < 0 && !mostraZero)
        texto.prepend(u'-');
    return texto;
}

QString textoValor(double valor, const Separadores &sep)
{
    return textoNumero(R(valor), 2, sep);
}

QString textoCotacao(double cotacao, const Separadores &sep)
{
    return textoNumero(cotacao, 7, sep);
}

QString textoPeso(double peso, const Separadores &sep)
{
    return textoNumero(peso, 7, sep);
}

QString textoTaxaArmazenagem(double taxa, const Separadores &sep)
{
    return textoNumero(taxa, 3, sep);
}

double percentual(double valor, double total)
{
    return valorZero(total) ? 0 : R(valor * 100 / total);
}

QString textoPercentual(double valor, double total, const Separadores &sep)
{
    return textoValor(percentual(valor, total), sep);
}

std::optional<double> aliquotaDeTexto(const QString &texto)
{
    QString numero = texto.trimmed();
    // Grouping is not understood: "1.234,5" becomes "1.234.5", which does not parse and gives no
    // rate.
    numero.replace(u',', u'.');
    bool ok = false;
    const double aliquota = QLocale::c().toDouble(numero, &ok);
    if (!ok || !std::isfinite(aliquota))
        return std::nullopt;
    return aliquota;
}

} // namespace calculo

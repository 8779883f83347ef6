/*
 * Checks a debit's required entries and converts its value in reais into the two other currencies,
 * holding no state between calls. The description is checked first, so one message is returned at
 * a time.
 */
#include "calculator/Debitos.h"

#include "calculator/calculo/Arredondamento.h"

namespace Debitos {

QString confere(const QString &descricao, double valorBr)
{
    if (descricao.trimmed().isEmpty())
        return QStringLiteral(
            "CAMPO OBRIGATÓRIO NÃO PREENCHIDO\rPor favor, entre com a Descrição do Item");
    if (valorBr == 0)
        return QStringLiteral(
            "CAMPO OBRIGATÓRIO NÃO PREENCHIDO\rPor favor, entre com o Valor do Item");
    return {};
}

Conversao converteEntrada(double valorBr, double cotacaoUsd, double cotacaoMe, Forma forma)
{
    Conversao c;
    c.valorUsd = calculo::divide(valorBr, cotacaoUsd);
    // 100 reais at a rate of 5 give 20. Without a positive rate, AdicaoUnica matches neither
    // branch and valorMe stays empty.
    if (cotacaoMe > 0)
        c.valorMe = valorBr / cotacaoMe;
    else if (forma == Forma::AdicoesMultiplas)
        c.valorMe = 0;
    return c;
}

Conversao converteNaData(double valorBr, double cotacaoUsd, const QString &swift, double cotacaoMe)
{
    Conversao c;
    c.valorUsd = calculo::divide(valorBr, cotacaoUsd);
    c.valorMe = swift.trimmed().isEmpty() ? 0 : calculo::divide(valorBr, cotacaoMe);
    return c;
}

} // namespace Debitos

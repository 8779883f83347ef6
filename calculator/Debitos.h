#pragma once

#include <QString>
#include <optional>

// A worksheet's other debits: costs in reais with a description, kept with their value in
// dollars and in the worksheet's other currency. Both worksheet windows enter them the same way.
namespace Debitos {

// Debit descriptions are stored in 40 characters.
inline constexpr int kLarguraDescricao = 40;

// The entry's checks, in order; empty when the debit may be stored.
QString confere(const QString &descricao, double valorBr);

// The dollar and other-currency values a debit takes when it is entered or changed, before any
// calculation rewrites them: divided by the header's rates, unrounded. A dollar rate of 0 gives
// 0. Without a positive other-currency rate the single-addition window stores nothing
// (`valorMe` empty: an added debit keeps NULL, a changed one its earlier value) and the
// multi-addition window stores 0.
enum class Forma
{
    AdicaoUnica,
    AdicoesMultiplas
};
struct Conversao
{
    double valorUsd = 0;
    std::optional<double> valorMe;
};
Conversao converteEntrada(double valorBr, double cotacaoUsd, double cotacaoMe, Forma forma);

// The conversion of every debit after the quotation date changed: by the new dollar rate and,
// when the worksheet has an other currency, by its rate; unrounded. No division by a rate of 0,
// and no other-currency value without an other currency.
Conversao converteNaData(double valorBr, double cotacaoUsd, const QString &swift, double cotacaoMe);

} // namespace Debitos

#pragma once

#include <QString>
#include <QStringList>

// The tax grid of an addition (II, IPI, PIS, COFINS, ICMS): what the tariff's rate texts give,
// and how the calculation type and value boxes react, on the single-addition window and on the
// addition entry form alike.
namespace OpcoesTributo {

enum class Imposto
{
    II,
    IPI,
    PIS,
    COFINS
};

// Calculation types of II, IPI, PIS and COFINS (TIPOII ...), and of ICMS (TIPOICMS).
enum TipoCalculo
{
    AliquotaTec = 0,
    AliquotaDigitada = 1,
    ValorTotal = 2,
    ValorUnitario = 3,
    Imunidade = 4,
};
inline constexpr int kTiposImposto = 5;
inline constexpr int kTiposIcms = 2; // 0 rate, 1 immunity

// The entries of the type combo of a tax, in code order, and of ICMS.
QStringList entradas(Imposto imposto);
QStringList entradasIcms();

// A tariff rate text as the NCM entry reads it. "NT" (not taxed) and a blank text are a rate of
// 0 for II and IPI. PIS and COFINS give no plain rate for a blank text or the markers "Eleva",
// "Reduz" and "Fixada": the user must type it. Any text that is not a number is also a rate the
// user must type, never a rate of 0 taken silently.
struct AliquotaDaTec
{
    double valor = 0;
    bool digitar = false; // shown red, with the typed-rate type
};
AliquotaDaTec aliquotaDaTec(Imposto imposto, const QString &texto);

// The calculation type was changed to `codigo`: the value the box takes and the type that
// stands (the tariff's rate cannot stand when the tariff gives no plain rate).
struct Escolha
{
    int codigo = 0;
    double valor = 0;
};
Escolha trocaTipo(Imposto imposto, int codigo, const QString &rotulo, double valorAtual);

// The type box was left: the value its box takes (the tariff's rate for the tariff's type, 0 for
// immunity, else what it holds). The box is the user's to type exactly when the type is not the
// tariff's rate.
double saiTipo(Imposto imposto, int codigo, const QString &rotulo, double valorAtual);

// Where the tax grid stands: the entry form stores its IPI value at every change.
enum class Forma
{
    AdicaoUnica,
    EntradaAdicao
};

// ICMS: immunity sets the rate to 0 and locks it.
inline bool icmsImune(int codigo)
{
    return codigo == 1;
}

} // namespace OpcoesTributo

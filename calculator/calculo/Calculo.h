#pragma once

// The tax calculation of the import-cost worksheets, as plain values in and out. The windows read
// their fields into these structures, call one function and show or store what comes back; nothing
// here touches a widget or the database.
//
// Currencies: every figure exists in reais (BR, "790"), US dollars (USD, "220") and the worksheet's
// one other foreign currency (ME, code in the header's SWIFT). Rates are reais per unit; a rate of
// 0 (or a missing one, which callers pass as 0) gives 0 in that currency, never a division by zero.

#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace calculo {

inline constexpr auto codigoReal = u"790";
inline constexpr auto codigoDolar = u"220";
// The NCM edit's text when nothing is typed ("9999.99.99" mask).
inline constexpr auto ncmVazio = u"    .  .  ";

// One amount line of the form: value, currency code and its rate in reais.
struct LinhaMoeda
{
    double valor = 0;
    QString moeda;
    double cotacao = 0;
};

enum class ModoSeguro
{
    Valor,
    PercentualFob,
    PercentualFobFrete
}; // "VALOR", "% FOB", "% FOB + FRETE"
enum class Transporte
{
    Aereo,
    Maritimo,
    Terrestre
}; // item index of MT
enum class Acordo
{
    Nenhum,
    Aladi,
    Mercosul,
    Sgpc,
    GattOmc
}; // item index of ACORDOS

// Tax types of II, IPI, PIS and COFINS (item index of the selectors, TIPOII … TIPOCOFINS).
enum class TipoTributo
{
    AliquotaTec,      // "ALÍQUOTA DA TEC (PERCENTUAL)": the tariff's rate in percent
    AliquotaDigitada, // "ALÍQUOTA II (PERCENTUAL)" …: a typed rate in percent
    ValorTotal,       // "VALOR TOTAL (EM REAIS)": the typed value is the tax
    ValorUnitario,    // "VALOR UNITÁRIO (EM REAIS)": the typed value times the quantity
    Imunidade,        // "IMUNIDADE": no tax
};
enum class TipoIcms
{
    Aliquota,
    Imunidade
}; // "ALÍQUOTA ICMS (PERCENTUAL)", "IMUNIDADE"

// Item index or stored code to type; nullopt for a selector that holds no valid choice.
std::optional<TipoTributo> tipoTributo(int indice);
std::optional<TipoIcms> tipoIcms(int indice);
std::optional<Acordo> acordo(int indice);
std::optional<ModoSeguro> modoSeguro(int seguroVal);
std::optional<Transporte> transporte(int indice);

// One tax of an addition. `tec` is the tariff's rate in force (the hidden edit), `digitado` the
// typed value (a rate for type 1, reais for types 2 and 3). A stored item row holds one figure,
// PERC…, which goes into both. nullopt is a rate the tariff does not supply and the user has not
// typed (shown red): the calculation refuses it instead of guessing.
struct Tributo
{
    TipoTributo tipo = TipoTributo::AliquotaTec;
    std::optional<double> tec;
    std::optional<double> digitado;
};

struct Icms
{
    TipoIcms tipo = TipoIcms::Aliquota;
    std::optional<double> aliquota;
};

// Which amounts enter the ICMS base (incideII … IncideOutros, INCIDEII … INCIDEOUTROS).
struct Incidencias
{
    bool ii = false;
    bool ipi = false;
    bool pis = false;
    bool cofins = false;
    bool siscomex = false;
    bool armazenagem = false;
    bool afrmm = false;
    bool outros = false;
};

// The figures each tax was computed with: the rate in percent, or the amount in reais for types 2
// and 3. These are what PERCII … PERCICMS store, so a typed rate survives reopening.
struct AliquotasUsadas
{
    double ii = 0;
    double ipi = 0;
    double pis = 0;
    double cofins = 0;
    double icms = 0;
};

// One figure in the three currencies, with its share of the grid's total in percent.
struct Valor
{
    double br = 0;
    double usd = 0;
    double me = 0;
    double perc = 0;
};

// The result grid that the single worksheet's "Totais", the entry form's "Totais" and the
// multi-addition summary "Resumo" share: same rows, same order.
struct Quadro
{
    Valor fob, frete, seguro, cif, capatazia, cifCapatazia, baseII, ii, baseIpi, ipi, basePisCofins,
        pis, cofins, baseIcms, icms, impostos, multa, armazenagem, afrmm, siscomex,
        despesasAduaneiras, outrosDebitos, total;

    struct Linha
    {
        const char *nome;
        const char *titulo; // as the grids show it (UTF-8)
        Valor Quadro::*valor;
        bool temPercentual; // the base rows and the total have no percentage
    };
    static const std::array<Linha, 23> linhas;

    // Percentages of the rows that have one, of the total in reais; 0 ("0,00") when the total is
    // within the amount tolerance of 0.
    void preenchePercentuais();
};

// A figure that no amount column can hold, nor a grid show: infinite or not a number, which
// a damaged or hand-edited row (an amount of 1e308) leads to. Its name in words ("FOB em
// R$"), from the row's `titulo` and the currency; nothing when `valor` holds none.
std::optional<QString> figuraInvalida(const char *titulo, const Valor &valor);
std::optional<QString> figuraInvalida(const Quadro &quadro);

enum class Situacao
{
    Calculado,
    NaoExecutado,    // the guard failed: the caller keeps what it shows and stores
    AliquotaADigitar // a tax rate is missing: nothing may be shown, saved or printed as calculated
};

struct Status
{
    // A result that no calculation has filled is not a calculated one.
    Situacao situacao = Situacao::NaoExecutado;
    QString mensagem; // the user text of a failure

    bool calculado() const { return situacao == Situacao::Calculado; }
};

// ---------------------------------------------------------------------------------------------
// Single-addition worksheet (TfrmAddOnlyOne.calculo).

struct EntradaAdicaoUnica
{
    QString ncm; // EDTncm text
    // valor1…, valor2…, ValorSeguro/EDMoeda/EDCotacao, valor3…: currencies already defaulted to
    // "220" by the form, with the rates their change handling set.
    LinhaMoeda fob, frete, seguro, capatazia;
    ModoSeguro modoSeguro = ModoSeguro::Valor;
    double peso = 0;          // valor4, tested for zero only
    double qtde = 0;          // edtQtde
    double siscomex = 0;      // edtSiscomex
    bool cifCapatazia = true; // check box "CIF + Capatazia"
    Tributo ii, ipi, pis, cofins;
    Icms icms;
    double multa = 0; // CurrencyEdit1, used as typed
    Acordo acordo = Acordo::Nenhum;
    double margem = 0; // EditMargem
    double taxaArmazenagem = 0;
    Transporte transporte = Transporte::Aereo;
    bool marinhaIncide = true; // MM "Incide"
    double outrasDespesasAfrmm = 0;
    Incidencias incide;
    double despesasAduaneiras = 0; // edtOutrosVal
    // The dollar rate for the quotation date, or the header's stored COTACAOUSD when the lookup
    // fails or the rates are typed.
    double cotacaoUsd = 0;
    std::vector<double> debitosBr; // ValorBR of this worksheet's and station's working debit rows
};

struct ResultadoCalculo
{
    Status status;
    QString swift;              // the other currency chosen, empty for none
    double cotacaoMe = 0;       // its rate, 0 for none
    double cotacaoUsd = 0;      // the dollar rate of the run
    Quadro quadro;              // the "Totais" tab; total is "TOTAL PLANILHA"
    Valor totalAdicao;          // TOTALITEM…, without the other debits
    std::vector<Valor> debitos; // new ValorUSD / ValorME of each debit row, in order
    AliquotasUsadas aliquotas;
};

ResultadoCalculo calculoAdicaoUnica(const EntradaAdicaoUnica &entrada);

// ---------------------------------------------------------------------------------------------
// Multi-addition worksheet (TfrmMoedaFixa).

// The shipment as the worksheet form and its working header hold it.
struct EntradaPlanilha
{
    LinhaMoeda fob, frete, seguro, capatazia;
    ModoSeguro modoSeguro = ModoSeguro::Valor;
    double pesoTotal = 0;                      // valor4
    bool cifCapatazia = true;                  // check box "CIF + CAPATAZIA"
    double taxaArmazenagem = 0;                // TXArmazenagem (header ARM in the entry form)
    Transporte transporte = Transporte::Aereo; // MT (header TRANSTIPO in the entry form)
    bool marinhaIncide = true;                 // MM (header MARINHA in the entry form)
    double outrasDespesasAfrmm = 0;            // TXOutrasDespesasAFRMM
    Incidencias incide;
    double despesasAduaneiras = 0; // edtOutrosVal (header VALOROUTROSBR in the entry form)
    double siscomex = 0;           // header SISCOMEX
    double cotacaoUsd = 0;         // looked up by Calcular, else the header's COTACAOUSD
    QString swift;                 // header SWIFT
    double cotacaoMe = 0;          // header COTACAOME
    std::vector<double> debitosBr; // ValorBR of the working debit rows
};

// The other currency of a worksheet: the first amount line whose code is neither "790" nor "220",
// in the order FOB, freight, insurance (only in mode "VALOR"), capatazia. Blank codes are no
// currency. No such line: empty code and rate 0.
struct MoedaMe
{
    QString codigo;
    double cotacao = 0;
};
MoedaMe escolheMoedaMe(const LinhaMoeda &fob, const LinhaMoeda &frete, const LinhaMoeda &seguro,
                       const LinhaMoeda &capatazia, ModoSeguro modo);

// One working item row (itematual).
struct Adicao
{
    double peso = 0;
    double valorFob = 0; // in the worksheet's FOB currency
    double qtde = 0;
    Tributo ii, ipi, pis, cofins;
    Icms icms;
    Acordo acordo = Acordo::Nenhum;
    double margem = 0;
    double multaBr = 0;
    Incidencias incide; // the item's own flags, which the provisional recomputation reads
};

// What the calculation writes into one item row, money rounded as stored.
struct ItemCalculado
{
    Valor fob, frete, seguro, capatazia, cif, ii, ipi, pis, cofins, icms, multa, armazenagem, afrmm,
        valorOutros, totalItem;
    double parcelaSiscomex = 0; // not stored: the summary recomputes it per row
    AliquotasUsadas aliquotas;
};

struct ResultadoPlanilha
{
    Status status;
    double cotacaoUsd = 0;
    double cotacaoMe = 0;
    // Shipment values of the form in the three currencies, unrounded in USD and ME.
    Valor fob, frete, seguro, cif, capatazia, cifCapatazia, baseII, siscomex, despesasAduaneiras;
    // Running totals of the additions.
    Valor ii, ipi, pis, cofins, icms, multa, armazenagem, afrmm, basePisCofins, baseIcms;
    Valor debitos;                         // the debits total
    std::vector<Valor> debitosConvertidos; // new ValorUSD / ValorME of each debit row
    // The rounded recombinations of the summary.
    Valor cifResumo, cifCapataziaResumo, impostos, total;
    std::vector<ItemCalculado> itens;
};

// Calculo: shares the shipment among the additions and computes their taxes. The caller settles
// the other currency first when Calcular runs it (escolheMoedaMe into swift and cotacaoMe).
ResultadoPlanilha calculoPlanilha(const EntradaPlanilha &planilha, std::span<const Adicao> itens);

// The summary page "Resumo": the grid and whether its other-currency column shows.
struct ResumoPlanilha
{
    Quadro quadro;
    bool mostraMe = false;
};
ResumoPlanilha resumo(const EntradaPlanilha &planilha, const ResultadoPlanilha &resultado);

// The item's share of the Siscomex fee (_SISCOMEXBR/USD/ME), by its CIFBR, from the header's
// stored values (the caller fills `planilha` from the working header row).
Valor parcelaSiscomex(const EntradaPlanilha &planilha, double cifBr);

// The addition entry form (TfrmAddItem.calculo): one addition before it is saved.
struct EntradaAdicao
{
    QString ncm;
    double valorFob = 0; // valor1, in the worksheet's FOB currency
    double peso = 0;     // valor2
    double multa = 0;    // valor3
    double qtde = 0;
    Tributo ii, ipi, pis, cofins;
    Icms icms;
    Acordo acordo = Acordo::Nenhum;
    double margem = 0;
    bool cifCapatazia = true; // the form's copies of the worksheet's boxes
    Incidencias incide;
};

struct ResultadoAdicao
{
    Status status;
    double cotacaoUsd = 0;
    double cotacaoMe = 0;
    Quadro quadro; // total is "TOTAL DO ITEM", outrosDebitos the addition's share of the debits
    bool mostraMe = false;
    AliquotasUsadas aliquotas;
};
// Reads the shipment from `planilha` (the worksheet form and its header) and its own boxes from
// `adicao`; the worksheet's boxes in `planilha` are not read here.
ResultadoAdicao calculoAdicao(const EntradaPlanilha &planilha, const EntradaAdicao &adicao);

// CalculaItem: the provisional recomputation of one item after the rates changed. Unrounded, as it
// stands only until the next full calculation. PIS and COFINS enter its ICMS base and total but
// are not stored.
struct ResultadoCalculaItem
{
    Status status;
    Valor fob, frete, seguro, capatazia, cif, ii, ipi, pis, cofins, icms, multa, totalItem;
    AliquotasUsadas aliquotas;
};
ResultadoCalculaItem calculaItem(const EntradaPlanilha &planilha, const Adicao &item);

} // namespace calculo

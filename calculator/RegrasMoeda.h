#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// The currencies of a worksheet's four amount lines (FOB, freight, insurance, capatazia) and of
// its quotation date, as both worksheet windows apply them. The windows look the rates up and
// write the results into their boxes and rows; the rules of what goes where live here.
//
// A quotation date "dd/mm/yyyy" takes every rate from the rate tables for that date; the text
// "99/99/9999" means rates typed by the user: the dollar rate, and at most one other currency
// with its rate, kept in the working header (COTACAOUSD, SWIFT, COTACAOME).
namespace RegrasMoeda {

inline const QString kCotacaoDigitada = QStringLiteral("99/99/9999");
inline const QString kReal = QStringLiteral("790");
inline const QString kDolar = QStringLiteral("220");

bool digitada(const QString &dataCotacao);
// The quotation date a header holds (MOEDA) as the windows show it: "dd/mm/yyyy", or the text
// of typed rates where it holds none.
QString textoCotacao(const QDate &moeda);

enum class Linha
{
    Fob,
    Frete,
    Seguro,
    Capatazia
};
inline constexpr std::array<Linha, 4> kLinhas{Linha::Fob, Linha::Frete, Linha::Seguro,
                                              Linha::Capatazia};

// The worksheet-wide rates of the working header.
struct Cabecalho
{
    QString swift;         // the other currency, empty for none
    double cotacaoUsd = 0; // the dollar rate
    double cotacaoMe = 0;  // the other currency's rate
};

// The answer of a rate lookup (BuscaCotacao). A failed lookup may still name the currency.
struct Cotacao
{
    bool achou = false;
    double fator = 0;
    QString nome;
};
using Busca = std::function<Cotacao(const QString &codigo)>;
// The name of a currency of the rate tables (the currency list of typed-rate mode).
using NomeMoeda = std::function<std::optional<QString>(const QString &codigo)>;

// A code neither real nor dollar: a candidate for the worksheet's other currency.
bool estrangeira(const QString &codigo);

// The first-currency rule: a foreign code found with its rate becomes the worksheet's other
// currency only while the worksheet has none.
std::optional<Cabecalho> primeiraMoeda(const Cabecalho &cabecalho, const QString &codigo,
                                       double fator);

// What a change of a line's currency code shows and stores.
struct Troca
{
    double cotacao = 0;
    QString nome;
    bool gravaCodigo = false;        // the code goes into the line's currency columns
    std::optional<Cabecalho> novaMe; // the header's new other currency
    bool moedaInvalida = false;      // typed mode: the other currency is not in the list
};
// `naData` looks a code up for the quotation date (dated mode only); `lista` names the
// currencies of the rate tables (typed mode).
Troca trocaCodigo(Linha linha, const QString &codigo, const QString &dataCotacao,
                  const Cabecalho &cabecalho, const Busca &naData, const NomeMoeda &lista);

// The message of a typed-mode code that is the other currency but not in the currency list.
QString mensagemMoedaInvalida(const QString &swift);

// What leaving a line's currency field does after an empty field became "220": `busca` looks the
// code up for the quotation-date text (in typed mode it answers from the typed rates).
struct Saida
{
    bool achou = false;
    double cotacao = 0;
    QString nome;
    std::optional<Cabecalho> novaMe;
};
Saida saiCodigo(const QString &codigo, const Cabecalho &cabecalho, const Busca &busca);
inline const QString kMoedaNaoEncontrada = QStringLiteral("Moeda não encontrada!");

// The refresh of the four lines after the quotation date changed or rates were typed. With a
// date, a line found takes its rate and name and may become the other currency; a line not
// found keeps its rate and name. With typed rates a line found takes its rate and name; a line
// not found keeps them on the multi-addition form and gets rate 0 and the name the lookup gave
// on the single-addition form.
enum class FalhaDigitada
{
    Zera,
    Mantem
};
struct Refresco
{
    bool muda = false;
    double cotacao = 0;
    QString nome;
};
struct Atualizacao
{
    std::array<Refresco, 4> linhas;
    Cabecalho cabecalho; // with the other currency the refresh chose
};
Atualizacao atualizaLinhas(const std::array<QString, 4> &codigos, const QString &dataCotacao,
                           const Cabecalho &cabecalho, const Busca &busca, FalhaDigitada falha);

// The insurance in "% FOB + FRETE" is a share of FOB and freight together, so both must be in
// one currency; otherwise the worksheet falls back to "VALOR".
bool percentualFobFreteInvalido(const QString &moedaFob, const QString &moedaFrete);
inline const QString kMoedasDiferentes =
    QStringLiteral("Moeda FOB diferente de Moeda FRETE\rNão é possível calcular percentual.");

} // namespace RegrasMoeda

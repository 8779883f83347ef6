#pragma once

#include <QString>
#include <optional>

class Connection;

// The additions of a multi-addition worksheet: their numbers, what the worksheet's FOB value
// and weight leave for another one, and what the worksheet form shows of them. The worksheet
// form and the addition entry form apply these rules.
//
// Every FOB comparison is made in the worksheet's FOB currency: the header's FOB against the
// additions' typed FOB values (VALORFOB), which are in that currency, never against a sum in
// another currency. Amounts agree within calculo::toleranciaValor.
namespace ItensPlanilha {

// The addition number as the entry form shows it: "0000" cut to six minus the number's digits,
// then the number (1 gives "00001", 12 gives "000012", 123 gives "000123").
QString TextoAdicao(int numero);

// "Adicionar Item" may be pressed while the list holds fewer additions than "TOTAL DE ADIÇÕES".
bool PodeAdicionar(int linhas, int totalAdicoes);

// The worksheet's FOB is taken up by its additions: it is not greater than their sum.
bool FobAlcancado(double fobPlanilha, double fobAdicoes);

// Why "Adicionar Item" cannot open a new addition, and where the user is sent.
struct Recusa
{
    enum class Campo
    {
        Nenhum,
        Fob,
        Peso,
        Adicoes
    };
    QString mensagem;
    Campo campo = Campo::Nenhum;
};
// The checks before a new addition, in their order: the worksheet's FOB and weight typed, a
// number of additions, FOB left over, room in the number of additions (`qtdeAdicao`, the
// header's QTDEADICAO).
std::optional<Recusa> ConfereNovaAdicao(double fobPlanilha, double pesoPlanilha, int totalAdicoes,
                                        double fobAdicoes, int linhas, int qtdeAdicao);

// The entry form's limits. `somaAdicoes` is the sum over the stored additions, `armazenado`
// the stored value of the addition being changed (0 for a new one).
double Parcial(double somaAdicoes, double digitado, double armazenado);
bool FobExcede(double fobPlanilha, double fobParcial);
bool PesoExcede(double pesoPlanilha, double pesoParcial);
inline const QString kFobExcedido =
    QStringLiteral("Valor superior ao valor total.\rPor favor, digite novamente o valor FOB");
inline const QString kPesoExcedido =
    QStringLiteral("Valor superior ao valor total.\rPor favor, digite novamente o Peso do Item");

// After an addition was written the entry form offers the next one while FOB is left over and
// the worksheet has room for another addition.
bool OfereceProxima(double fobPlanilha, double fobAdicoes, int linhas, int qtdeAdicao);

// The status beside the item list: the header's FOB and weight against the additions' sums.
struct Consistencia
{
    bool fobDifere = false;
    bool pesoDifere = false;
    bool consistente() const { return !fobDifere && !pesoDifere; }
};
Consistencia ConfereConsistencia(double fobPlanilha, double fobAdicoes, double pesoPlanilha,
                                 double pesoAdicoes);

// The summary page's upper panel: the insurance mode ("VALOR", "2% FOB", "2% FOB + FRETE") and
// the base of the taxes.
QString TextoSeguro(int seguroVal, double valorSeguro);
QString TextoBaseImpostos(bool cifCapatazia);

// The working additions of worksheet `planilha` at this station numbered 1, 2, 3 ... in the
// order they were created (their ID), with one statement.
void Renumera(Connection &connection, const QString &cliente, const QString &ip, int planilha);

// The FOB value (or the weight) of every working addition of the worksheet at this station set
// to 0, when the user changed the worksheet's own.
enum class Zera
{
    Fob,
    Peso
};
void ZeraAdicoes(Connection &connection, const QString &cliente, const QString &ip, int planilha,
                 Zera coluna);

} // namespace ItensPlanilha

#pragma once

#include "calculator/calculo/Calculo.h"

#include <QString>
#include <memory>
#include <optional>

class Dataset;
class SqlDataset;
class TdmCalculo;

// The calculation of the open worksheet over this station's working rows, as Calcular runs it
// once the window has put what it shows into them: the inputs come from the working header,
// the additions and the debits; the results go back into the same rows, so that what the
// window shows, what is saved and what is printed or exported come from one calculation.
// Nothing is written when the calculation does not run. Database failures are TecErrors.
namespace CalculoTrabalho {

// A single-addition worksheet: the header and its one addition (tbItensAtu).
calculo::ResultadoCalculo CalculaAdicaoUnica(TdmCalculo &dm);

// The working items of the open worksheet in addition order, writable: the multi-addition
// form's item list. PreparaItens sets a dataset up for them (its parameters from the working
// header); AbreItens also opens it.
void PreparaItens(TdmCalculo &dm, SqlDataset &itens);
std::unique_ptr<SqlDataset> AbreItens(TdmCalculo &dm);

// The shipment as the working header holds it: its amount lines, insurance mode, weight,
// options, Siscomex fee and rates (the other currency as stored).
calculo::EntradaPlanilha EmbarqueDoCabecalho(const Dataset &cabecalho);

struct Multiplas
{
    calculo::EntradaPlanilha entrada; // as the calculation read it, other currency settled
    calculo::ResultadoPlanilha resultado;
    calculo::ResumoPlanilha resumo;
};
// A multi-addition worksheet over `itens` (AbreItens): settles the other currency, carries the
// header's options into every addition, calculates and writes back.
Multiplas CalculaAdicoesMultiplas(TdmCalculo &dm, SqlDataset &itens);

// Stops with a message naming the addition in row `linha` of `itens` when `figura` names one
// of its figures that no column can hold (calculo::figuraInvalida); nothing is written then.
void ConfereFiguraDaAdicao(const Dataset &itens, int linha, const std::optional<QString> &figura);

// What the user is told when a calculation did not run: nothing may then be printed, mailed
// or exported.
QString Mensagem(const calculo::Status &status);

} // namespace CalculoTrabalho

#pragma once

#include "calculator/calculo/Calculo.h"

#include <QString>
#include <array>

class Linha;
struct DadosEstimativa;

// The texts of the printed estimates' value tables ("QUADRO GERAL DE VALORES"), worked out
// from a calculated worksheet as each report states them. Rows in the order of
// calculo::Quadro::linhas; `perc` is empty in the rows without a percentage.
namespace QuadrosEstimativa {

struct Celulas
{
    QString br, usd, me, perc;
};
using Tabela = std::array<Celulas, 23>;

// The single-addition estimate: the worksheet's totals, its debits and its one addition.
Tabela Unica(const DadosEstimativa &d);
// One addition of a multi-addition estimate, with its share of the other debits.
Tabela Item(const DadosEstimativa &d, const Linha &item);
// The summary of a multi-addition estimate: the summary page's figures.
Tabela Resumo(const DadosEstimativa &d);

// The figures an addition's row stores (FOB, freight, ... total), in the rows of a value table;
// the rows the estimates work out themselves are left at 0.
calculo::Quadro ValoresDoItem(const Linha &item);

// The ICMS base of an addition as the estimates and exports show it: CIF (with capatazia when
// the taxes count it), rounded; the values whose incidence flag `flags` sets, with `siscomex` for
// the fee; rounded again, plus the fine.
double BaseIcms(const DadosEstimativa &d, const Linha &item, const Linha &flags, double siscomex);

// The single-addition estimate's debit totals: each debit rounded before it is added.
calculo::Valor DebitosArredondados(const DadosEstimativa &d);

// Header texts the estimates share.
QString DataCotacao(const DadosEstimativa &d);   // dd/MM/yyyy, "99/99/9999" for typed rates
QString CalculoSeguro(const DadosEstimativa &d); // "VALOR", "1,5 % FOB", ...
QString ImpostosSobre(const DadosEstimativa &d); // "CIF + CAPATAZIA" or "CIF"
QString MoedaMe(const DadosEstimativa &d);       // "EURO (978)"; empty without one
QString NumeroAdicao(int item);                  // 00001, 000012, 000123

} // namespace QuadrosEstimativa

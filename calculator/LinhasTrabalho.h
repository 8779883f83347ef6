#pragma once

#include "calculator/calculo/Calculo.h"

#include <QString>

class Dataset;

// Between the worksheet's working rows and the calculation: a stored addition read as the
// calculation's input, and the calculation's figures written back into the rows' columns. Both
// worksheet windows and the reports read and write the rows through these.
namespace LinhasTrabalho {

// A tax of a stored addition: its type (TIPOII ...) and the one figure PERC... holds, the rate
// or amount the last calculation used. A type out of range, or none, is the tariff's rate.
calculo::Tributo tributo(const Dataset &item, const QString &tipo, const QString &perc);
calculo::Icms icms(const Dataset &item);
// INCIDEII ... INCIDEOUTROS: 1 enters the ICMS base.
calculo::Incidencias incidencias(const Dataset &linha);
void gravaIncidencias(Dataset &linha, const calculo::Incidencias &incide);

// A field of the current row: its text, its number, its whole number.
QString texto(const Dataset &linha, const char *coluna);
double numero(const Dataset &linha, const char *coluna);
int inteiro(const Dataset &linha, const char *coluna);
// A selector read from a stored code: the code when it is one of the choices, else the first.
calculo::Acordo acordo(const Dataset &item);

// One working addition (itematual) as the multi-addition calculation takes it.
calculo::Adicao adicao(const Dataset &item);

// Writes a column of a row unless it already holds that value (as the column holds it), so that
// an unchanged value does not start an edit or a write.
void escreve(Dataset &linha, const QString &coluna, const QVariant &valor);
void escreve(Dataset &linha, const char *coluna, const QVariant &valor);

// Writes a figure in reais, dollars and the other currency into <prefixo>BR, <prefixo>USD and
// <prefixo>ME ("FOB" into FOBBR, FOBUSD, FOBME).
void gravaValor(Dataset &linha, const QString &prefixo, const calculo::Valor &valor);
// The figures of an addition's calculation into its result columns: FOB ... AFRMM from the
// grid and TOTALITEM from `total`, each rounded to two decimals when `arredonda` is set.
void gravaQuadro(Dataset &linha, const calculo::Quadro &quadro, const calculo::Valor &total,
                 bool arredonda = false);
// Clears them (NULL): a row whose figures no calculation produced carries none.
void limpaValor(Dataset &linha, const QString &prefixo);

// The result columns of an addition, in the order of the item table.
const QStringList &prefixosResultado();

// The one-row totals of a worksheet's working additions (parameters :id, :ip and :cliente), as both
// windows, their prints and their exports read them.
QString sqlTotaisItens();

} // namespace LinhasTrabalho

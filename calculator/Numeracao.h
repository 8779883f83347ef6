#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Worksheet numbers: the client code followed by the last five digits of the client's
// worksheet counter. They must fit the 32-bit ID column, so the client code is checked once at
// start and a counter past 99999, whose numbers would repeat, is never used.

// The largest client code whose worksheet numbers still fit the ID column.
inline constexpr qint64 kMaiorCliente = 21474;
// The last worksheet counter that gives a number of its own.
inline constexpr qint64 kMaiorContadorPlanilha = 99999;

// The client code of the command line: "0" when empty; a TecError with a message for the user
// when it is not a whole number from 0 to kMaiorCliente.
QString ValidaCliente(const QString &argument);

// ID of the worksheet numbered `contador` for `cliente` (client 12, counter 10007: 1210007).
// A TecError when the number would repeat or not fit.
int NumeroPlanilha(const QString &cliente, qint64 contador);
// CODIGO of a worksheet: its ID zero-padded to ten characters.
QString CodigoPlanilha(int id);

// The quotation date of a new worksheet: the last day of the latest published dollar period
// once that day has come, else today; today when no period is published.
QDate DataCotacaoNova(const QDate &hoje, const QDate &ultimoDtFim);

#pragma once

#include <QString>
#include <functional>
#include <optional>

class Connection;
class TdmCalculo;

// Saving a worksheet: the station's working rows (header, additions, debits) become the saved
// worksheet, in place of its earlier saved copy or as a new one. Both worksheet windows save
// through here.
//
// The tables keep no transactions, so the save is ordered to survive being cut off anywhere (a
// database error, or the server going away between two statements):
//  1. a mark in `gravacaopendente` says that this station began to save;
//  2. the new rows are written under the negative of the worksheet's id, the header last;
//  3. the earlier saved rows of the worksheet are deleted, its header last;
//  4. the new rows take the worksheet's id, the header last; then the mark goes.
// The working rows are never touched. Until the new header is written the earlier saved copy
// stands whole; from then on the new rows are whole and a later `conclui` finishes the switch.
// The worksheet's lock (TravaPlanilha) is held throughout, so a station opening it meanwhile
// waits for the new rows instead of finding none.
namespace GravacaoPlanilha {

struct Pedido
{
    int idTrabalho = 0;        // ID of the working header
    int idGravado = 0;         // ID of the saved worksheet: the same in place, a new one as new
    QString codigo;            // its CODIGO
    bool novosNumeros = false; // as new: every addition and debit takes a new number
};

// Runs before each statement with its number from 0; tests fail or cut the save there.
using Passo = std::function<void(int passo)>;

// Saves; TecError when a statement fails (the mark then stays for `conclui`), or when another
// station held the worksheet's lock the whole wait. A save this station left unfinished is
// concluded first.
void grava(TdmCalculo &dm, const Pedido &pedido, const Passo &antes = {});

// A save of this station that began and did not end.
struct Pendente
{
    int idTrabalho = 0;
    int idGravado = 0;
    QString codigo;
    bool completa = false; // the new rows were all written
};
std::optional<Pendente> pendente(Connection &connection, const QString &cliente, const QString &ip);

// Brings the saved rows of an unfinished save to one whole worksheet: the new one when its rows
// were all written, else the earlier one (or none, for a worksheet never saved). Returns whether
// the new rows stand. The mark stays; `esquece` removes it.
bool conclui(Connection &connection, const QString &cliente, const QString &ip,
             const Pendente &pendente, const Passo &antes = {});
void esquece(Connection &connection, const QString &cliente, const QString &ip);

// The mark's table, for installations set up before it existed.
QString sqlTabela();

} // namespace GravacaoPlanilha

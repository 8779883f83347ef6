#pragma once

#include <QList>
#include <QString>

class Connection;

// The editions of the NCM code list and the links between their codes: which codes of other
// editions a code came from (its predecessors) and which it became (its successors).
namespace CorrelacaoNCM {

struct Edicao
{
    QString nome; // "NCM SH 2012"...
    int ano;
};

// The editions, the current one first.
const QList<Edicao> &Edicoes();
// The index of an edition in Edicoes(); -1 for a year without an edition.
int IndiceDoAno(int ano);
// The table of an edition: `tec` for the current one, "tec_" + the year for a former one, empty
// for a year without an edition.
QString getTableName(int ano);
// The statement listing the distinct codes and descriptions of an edition (the current one only
// up to its lines of kind 3); empty for a year without an edition.
QString SqlCodigos(int ano);

// A code of another edition linked to the chosen one.
struct Relacionado
{
    int ano = 0;
    QString ncm;
    QString descricao; // empty when that edition does not have the code
};

// The description of a code in an edition; empty when the edition lacks it or does not exist.
QString Descricao(Connection &db, int ano, const QString &ncm);
// What the code of that edition became, in the order of the links.
QList<Relacionado> Sucessores(Connection &db, const QString &ncm, int ano);
// What the code of that edition came from.
QList<Relacionado> Antecessores(Connection &db, const QString &ncm, int ano);

} // namespace CorrelacaoNCM

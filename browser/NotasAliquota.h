#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;
class Tdm1;

// The openers of the notes window from the main window: one note list per rate button, the
// administrative treatment and the chapter notes.
namespace NotasAliquota {

// One note list of the tariff line: its column, its note table and the view's title (the
// position follows it).
struct Lista
{
    const char *botao;
    const char *coluna;
    const char *tabela;
    const char *titulo;
};

// The list behind a note button of the main window; nullptr for any other name.
const Lista *ListaDoBotao(const QString &botao);

// The years (1998 on) and rates of a convergence row's first nineteen year columns that hold
// a rate, in year order; `valores` are the row's columns from the fourth on.
void AnosConvergencia(const QVariantList &valores, QStringList &anos, QStringList &taxas);

// Shows the notes of the current line behind one button, modally. Throws TecError when the
// notes cannot be read.
void AbrirNotas(Tdm1 &dm, const Lista &lista, QWidget *parent);
// The administrative-treatment view of the current line.
void AbrirTratamento(Tdm1 &dm, QWidget *parent);
// The notes of the current line's chapter; false, after telling the user, when it has none.
bool AbrirNotasCapitulo(Tdm1 &dm, QWidget *parent);

// The summary and the rules of the Harmonized System.
void AbrirSumario(Tdm1 &dm, QWidget *parent);
void AbrirRegras(Tdm1 &dm, QWidget *parent);
// The explanatory notes of the current line; false, after telling the user, when it has none.
bool AbrirNesh(Tdm1 &dm, QWidget *parent);

} // namespace NotasAliquota

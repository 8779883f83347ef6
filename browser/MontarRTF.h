#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Connection;
class QTextCursor;
class QTextEdit;

// Note-code lists: a run of fixed-width codes, each followed by one separator character whose
// value is never looked at ("001 002 003 "). The tariff's lists use codes of three characters,
// the history's lists codes of four. A list shorter than one code is one code made of the whole
// text (the chapter notes pass a two-character chapter).
namespace NotasTEC {

struct FormatoLista
{
    int tamanho = 3; // characters of a code
    int passo = 4;   // characters of a code and its separator
};
inline constexpr FormatoLista ListaTEC{3, 4};
inline constexpr FormatoLista ListaHistorico{4, 5};

// One step of the assembly: a note to append, and whether a separator line follows it.
struct Trecho
{
    QString nota;
    bool separador = false;
};

// Looks up the note of one code; nothing when the note table has no row for it.
using BuscaNota = std::function<std::optional<QString>(const QString &codigo)>;

// The codes of `codigos` in list order, without the ones `excluir` rejects (the code holds
// it) or `incluir` does not admit (the code lacks it); empty markers filter nothing.
QStringList Entradas(QString codigos, const QString &excluir = {}, const QString &incluir = {},
                     FormatoLista formato = ListaTEC);

// The notes of a list joined in list order: codes without a note add nothing; a shown note is
// followed by a separator whenever more of the list remains after it, even when the rest turns
// out to be filtered or missing.
std::vector<Trecho> MontarTrechos(QString codigos, const BuscaNota &busca,
                                  const QString &excluir = {}, const QString &incluir = {},
                                  FormatoLista formato = ListaTEC);

// The separator lines between notes: 140 hyphens, centred; the history's own prefixes 20
// blanks.
QString Separador(bool historico = false);

// Inserts one stored note, RTF or plain text, at the cursor.
void InserirNota(QTextCursor &cursor, const QString &nota);

// A stored note's text without its formatting.
QString TextoSimples(const QString &nota);

// Appends the pieces at the cursor: each note as stored (RTF or plain text), each separator as
// a centred paragraph of its own.
void InserirTrechos(QTextCursor &cursor, const std::vector<Trecho> &trechos,
                    const QString &separador = Separador());

// Only these tables, fields and key columns may name where notes are read from; anything else
// is refused with a TecError before any SQL is built.
bool TabelaDeNotasValida(const QString &tabela);
bool CampoDeNotaValido(const QString &campo);

// Reads a note from `tabela`: `campo` of the first row whose `chave` (empty: `cod`) equals
// the code, passed as a bound parameter.
BuscaNota BuscaNaTabela(Connection &connection, const QString &tabela, const QString &campo,
                        const QString &chave = {});

// Appends to the viewer the notes a list names (the viewer is not cleared) and leaves the caret
// at the start. A failing query propagates as TecError after the viewer is restored.
void MontarRTF(QTextEdit *viewer, Connection &connection, const QString &codigos,
               const QString &campo, const QString &tabela, const QString &chave = {},
               const QString &excluir = {}, const QString &incluir = {},
               FormatoLista formato = ListaTEC);

// The LIKE patterns of a NESH search for `texto` (its first blank, only the first, becomes
// "%"): the text anywhere, or, for whole words, the 32 patterns of a word between blanks,
// brackets, quotes and punctuation.
QStringList PadroesNesh(QString texto, bool palavraInteira);

// What the NESH list shows for a row: "Posição " or "Capítulo " and the code.
QString RotuloNesh(const QString &posicao);

} // namespace NotasTEC

#pragma once

#include "browser/DescricoesEmMemoria.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class Connection;

// The LIKE patterns of the description search, shared by the main window and the index search.
// The condition only ever holds "descricao LIKE ?" placeholders; the patterns travel as bound
// values, so nothing the user types can change the statement.
struct LikeWhere
{
    QString condicao;    // "descricao LIKE ? OR descricao LIKE ? ..."
    QStringList padroes; // one bound value per placeholder, in order
};

// The user's text with LIKE's own characters (backslash, %, _) escaped, so that they are found
// literally.
QString EscapaLike(const QString &texto);

// The endings of a word in a description: each separator character (blank, comma, closing
// brackets, punctuation, signs) followed by "%", then the empty ending (the word ends it).
QStringList FinaisSeparadores();

// The text itself, then prefix + text + ending for each prefix and, within it, each ending.
LikeWhere CriaLikeWhere(const QString &texto, const QStringList &prefixos,
                        const QStringList &finais);

// The same patterns as CriaLikeWhere, grouped by prefix, each group behind a test of its prefix
// and the text ("descricao LIKE prefixo+texto+'%' AND (...)"). A pattern matches only where its
// prefix and the text stand, so the rows are the same, but the server tries a description
// against the endings of the prefixes it does begin with instead of against every pattern.
// Prefixes hold no wildcard but a leading "%"; those without one, which stand at the start,
// share one group per length.
LikeWhere CriaLikeWhereAgrupada(const QString &texto, const QStringList &prefixos,
                                const QStringList &finais);

// The prefixes and endings of a search mode's patterns (see CriaLikeWhere).
struct PadroesBusca
{
    QStringList prefixos;
    QStringList finais;
};
// The text as a word at the start of a description item.
PadroesBusca PadroesInicio(const QString &texto);
LikeWhere SelecionarInicio(const QString &texto);
// The text as a word anywhere in the description ("Todas as ocorrências").
PadroesBusca PadroesPalavraInteira();
LikeWhere SelecionarPalavraInteira(const QString &texto);

// The patterns of `where`, all built around `texto`, behind a test of the text alone:
// "descricao LIKE '%texto%' AND (...)". A description without the text matches none of the
// patterns, so the rows are the same, but the server tries the long list only on the few
// descriptions that hold the text instead of on every line of the tariff. Every search that
// runs the patterns of CriaLikeWhere over a whole table goes through here: the main window's
// and the index search's passes.
LikeWhere ComFiltroDoTexto(const QString &texto, const LikeWhere &where);

// The main window's description search as the server runs it: the lines (c, cod) whose
// description holds the typed text (accents removed, blanks trimmed) as a word at the start of
// an item, or anywhere with `inteira`, in tariff order, behind ComFiltroDoTexto. Its values
// go in order to its placeholders.
struct ConsultaDescricao
{
    QString sql;
    QVariantList valores;
};
ConsultaDescricao ConsultaPorDescricao(const QString &texto, bool inteira);

// The same search, decided in `memoria` when it is loaded (the server is asked only about the
// descriptions only it can compare), else by the server.
std::vector<LinhaTEC> BuscaPorDescricao(Connection &db, const QString &texto, bool inteira,
                                        const DescricoesEmMemoria *memoria = nullptr);

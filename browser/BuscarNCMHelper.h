#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class DescricoesEmMemoria;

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

// The text as a word at the start of a description item.
LikeWhere SelecionarInicio(const QString &texto);
// The text as a word anywhere in the description ("Todas as ocorrências").
LikeWhere SelecionarPalavraInteira(const QString &texto);

// The patterns of `where`, all built around `texto`, behind a test of the text alone:
// "descricao LIKE '%texto%' AND (...)". A description without the text matches none of the
// patterns, so the rows are the same, but the server tries the long list only on the few
// descriptions that hold the text instead of on every line of the tariff. Every search that
// runs the patterns of CriaLikeWhere over a whole table goes through here: the main window's
// and the index search's passes.
LikeWhere ComFiltroDoTexto(const QString &texto, const LikeWhere &where);

// The main window's description search over table `tec`: the rows whose description holds the
// typed text (accents removed, blanks trimmed) as a word at the start of an item, or anywhere
// with `inteira`, in tariff order. With `memoria` loaded the patterns run only on the lines it
// gives for the text (see DescricoesEmMemoria); otherwise, or when it gives too many, behind
// ComFiltroDoTexto. The statement names its values :p0, :p1...; `valores` holds them by those
// names.
struct ConsultaDescricao
{
    QString sql;
    QVariantMap valores;
};
ConsultaDescricao BuscaPorDescricao(const QString &texto, bool inteira,
                                    const DescricoesEmMemoria *memoria = nullptr);

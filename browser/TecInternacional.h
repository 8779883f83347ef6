#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Connection;

// The tariff in English and in Spanish: the two tables, the description search over either and
// the position rows a printed list collects.
namespace TecInternacional {

// Whether `tabela` is one of the two tables (`tec_ingles`, `tec_espanhol`): only these ever
// reach a statement.
bool TabelaValida(const QString &tabela);

// The position box: Backspace takes the last character, and the dot before it when it would be
// left at the end (at 6 and 9 characters); a digit is appended, after a dot at 4 and 7
// characters, and ignored at 10; any other key changes nothing.
QString EditaPosicao(const QString &texto, int tecla, const QString &digitado);

// The description search: the words with their accents removed and the first blank standing for
// any text between them; found anywhere in the description, or with `inteira` only as a whole
// word (after a blank, an opening bracket or a quote, or at the start; before a blank or a
// sign, or at the end). The user's text is a bound value, its LIKE characters escaped.
struct Busca
{
    QString condicao; // "descricao LIKE ? OR ..."
    QStringList padroes;
};
Busca PadroesDescricao(const QString &texto, bool inteira);

struct Linha
{
    QString posicao;
    QString descricao;
};

// The rows of a table whose position is one of `posicoes`, in position order.
QList<Linha> LinhasDaLista(Connection &db, const QString &tabela, const QStringList &posicoes);
// The rows from `de` to `ate` (text comparison, both included), in position order.
QList<Linha> LinhasDoIntervalo(Connection &db, const QString &tabela, const QString &de,
                               const QString &ate);

} // namespace TecInternacional

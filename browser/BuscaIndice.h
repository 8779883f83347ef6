#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

class Connection;

// The index search's logic: the four passes over the index of terms (`indice`) and the tariff
// (`tec`) at once, and the list of lines they find, without repeats, in one of two orders.
namespace BuscaIndice {

// One statement of a pass with its values, bound in order.
struct Consulta
{
    QString sql;
    QVariantList valores;
};

// Each pass asks for the distinct lines (C, posicao, descricao, url) of `indice` that meet its
// condition, united with those of `tec` (with an empty url); `limite100` keeps the first 100.
// The user's text is found literally: LIKE's own characters in it are escaped.
// The position pass: positions that start with the text.
Consulta SelecionaPosicao(const QString &texto, bool limite100);
// Pass 0: the text as a word at the start of the description, plural forms included.
Consulta SelecionaInicio(const QString &texto, bool limite100);
// Pass 1: the text as a whole word after a blank, hyphen, quote or opening bracket.
Consulta SelecionaPalavraInteira(const QString &texto, bool limite100);
// Pass 2: the text anywhere.
Consulta SelecionaTodas(const QString &texto, bool limite100);

// The description from its first blank or letter on ("A" to "z" in the character code), so that
// the locants before a chemical name do not decide its place in the list; empty when there is
// none.
QString LimparCaracteres(const QString &texto);

struct Linha
{
    QString posicao;
    QString descricao; // trimmed
    int c = 0;
    int tipo = 0; // the pass that found it first
    QString descricaoLimpa;
    QString url;
};

// The result list: a line found again by a later pass keeps the first pass's number.
class Lista
{
public:
    void limpa();
    // The rows of a pass's query (C, posicao, descricao, url), in the server's order.
    void adiciona(Connection &db, const Consulta &consulta, int passo);
    // Appends a line unless one with the same position, description and address is there
    // (exact comparison, letter case included); false when it was.
    bool adiciona(const QString &posicao, const QString &descricao, int c, const QString &url,
                  int passo);
    // Pass first, then the position or the cleaned description, without regard to case.
    void ordena(bool porPosicao);

    const QList<Linha> &linhas() const { return m_linhas; }
    int tamanho() const { return int(m_linhas.size()); }
    bool vazia() const { return m_linhas.isEmpty(); }

private:
    QList<Linha> m_linhas;
    QSet<QString> m_chaves; // position, description and address of each line
};

// The count under the search boxes.
QString TextoOcorrencias(int quantidade);

} // namespace BuscaIndice

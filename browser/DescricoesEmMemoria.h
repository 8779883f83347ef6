#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Dataset;

// A line of the tariff a search found.
struct LinhaTEC
{
    qint64 c = 0;
    qint64 cod = 0;
};

// The tariff's descriptions held once in memory with letter case and accents set aside, so
// that a description search is decided here instead of making the server read every line of
// the table.
//
// The server's collation takes letters for one (a, A, á, Ã...): they are folded to one here.
// A description with a character whose equals only the server knows (signs outside Latin-1,
// combining marks, control characters...) is uncertain: the server decides it. For every other
// description, LIKE under the collation compares each character with one character, so a
// pattern made of the characters folded here matches exactly where the server's would.
class DescricoesEmMemoria
{
public:
    // The descriptions of the rows of `linhas` (fields `c`, `cod` and `descricao`), in the
    // tariff's order.
    void carrega(const Dataset &linhas);
    void limpa();
    bool carregada() const { return m_carregada; }

    // The server's answer about uncertain lines: of the `c` given, those whose description
    // matches the patterns.
    using Confirma = std::function<std::vector<qint64>(const std::vector<qint64> &incertas)>;
    // The lines, in the tariff's order, whose description matches one of the patterns
    // CriaLikeWhere makes of `palavra`, `prefixos` and `finais`, as the server's LIKE matches
    // them. Uncertain descriptions are asked of `confirma` (when there are any). Nothing when
    // this cannot be decided here: the word holds a character only the server can compare, or a
    // prefix holds a wildcard other than a leading "%", an ending one other than a final "%".
    std::optional<std::vector<LinhaTEC>> procura(const QString &palavra,
                                                 const QStringList &prefixos,
                                                 const QStringList &finais,
                                                 const Confirma &confirma) const;

private:
    // Kept small: a whole tariff's descriptions stay in memory for as long as the program runs.
    QByteArray m_texto;             // the folded descriptions, each followed by a line break
    std::vector<quint32> m_fins;    // where each certain description ends in m_texto
    std::vector<int> m_linhaDe;     // the row of each certain description
    std::vector<int> m_incertas;    // the rows of the uncertain descriptions
    std::vector<qint32> m_c, m_cod; // c and cod of every row, in the tariff's order
    bool m_carregada = false;
};

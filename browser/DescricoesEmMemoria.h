#pragma once

#include <QString>
#include <optional>
#include <vector>

class Dataset;

// The tariff's descriptions held once in memory with letter case and accents set aside, so
// that a description search asks the server only about the few lines that can hold the typed
// word instead of making it read every line of the table.
//
// The lines it gives are always at least those whose description is LIKE '%word%' under the
// server's collation: letters that collation takes for one (a, A, á, Ã...) are folded to one
// here, and a description with a character whose equals only the server knows (signs outside
// Latin-1, combining marks, control characters...) is always given. The server then applies
// the search's own patterns to them, so the rows found are the same.
class DescricoesEmMemoria
{
public:
    // The descriptions of the rows of `linhas`, by their fields `c` and `descricao`.
    void carrega(const Dataset &linhas);
    void limpa();
    bool carregada() const { return m_carregada; }

    // The lines (`c`, ascending) whose description may hold `palavra`; nothing when the word
    // itself holds a character whose equals only the server knows.
    std::optional<std::vector<qint64>> candidatas(const QString &palavra) const;

private:
    QString m_texto;                // the folded descriptions, each followed by a line break
    std::vector<qsizetype> m_fins;  // where each description ends in m_texto
    std::vector<qint64> m_codigos;  // c of each description
    std::vector<qint64> m_incertas; // c of the descriptions that are always given
    bool m_carregada = false;
};

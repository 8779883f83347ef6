#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dataset;

// A line of the tariff a search found.
struct LinhaTEC
{
    qint64 c = 0;
    qint64 cod = 0;
    int linha = -1; // its place among the rows searched; -1 when they were not searched
};

// The description search decided on the tariff's rows the program already holds, letter case
// and accents set aside, instead of making the server read every line of the table. Nothing is
// copied: each search folds the descriptions it reads.
//
// The server's collation takes letters for one (a, A, á, Ã...): they are folded to one here.
// A description with a character whose equals only the server knows (signs outside Latin-1,
// combining marks, control characters...) is uncertain: the server decides it. For every other
// description, LIKE under the collation compares each character with one character, so a
// pattern made of the characters folded here matches exactly where the server's would.
//
// While the program is idle, a part at a time, it notes which lines hold each word. Once every
// line is noted, a search for a text that stands where a word starts reads only the lines with
// a word starting as the text does, instead of every description.
class DescricoesEmMemoria : public QObject
{
    Q_OBJECT

public:
    explicit DescricoesEmMemoria(QObject *parent = nullptr);
    ~DescricoesEmMemoria() override;

    // Searches the rows of `linhas` (fields `c`, `cod` and `descricao`, in the tariff's order),
    // which stay the caller's and must outlive the searches. The same rows given again, and not
    // changed since, keep what was noted of them.
    void usa(const Dataset &linhas);
    void limpa();
    bool carregada() const { return m_linhas != nullptr; }
    // Whether every line's words are noted.
    bool indexada() const;
    // Whether `row` of `linhas`, the rows searched as they are now, is the first of them whose
    // `cod` is `cod`: the row a locate by that code lands on. False when not known here.
    bool primeiraComCod(const Dataset &linhas, int row, qint64 cod) const;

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
    struct Indice;

    // `row`'s description folded into `dobrada`; nothing when it is uncertain.
    std::optional<QByteArrayView> dobra(int row, std::vector<char> &dobrada) const;
    void indexaParte();
    static void notaPrimeiras(Indice &indice);
    void esquece();

    const Dataset *m_linhas = nullptr;
    int m_colC = -1;
    int m_colCod = -1;
    int m_colDescricao = -1;
    std::unique_ptr<Indice> m_indice;
    QTimer m_indexacao;
    std::vector<QMetaObject::Connection> m_mudancas;
};

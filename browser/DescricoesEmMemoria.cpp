#include "browser/DescricoesEmMemoria.h"

#include "platform/dataset/Dataset.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The letter or sign a character is found as: capital letters for letters of any case and
// accent, the digit for a superscript digit, the blank for a no-break space. Zero for a
// character this table does not know for sure, whose equals only the server's collation
// knows. Every character known here is found as one of plain ASCII.
char dobra(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char(c - u'a' + u'A');
    if (c >= 0x20 && c < 0x7F)
        return char(c);
    if (c < 0xA0 || c > 0xFF)
        return 0;
    // Latin-1, from U+00A0 on: what each character is found as.
    static constexpr char latin1[] = " \0\0\0\0\0\0\0\0\0A\0\0\0\0\0" // A0-AF
                                     "\0\0"
                                     "23\0\0\0\0\0"
                                     "1O\0\0\0\0\0"          // B0-BF
                                     "AAAAAA\0CEEEEIIII"     // C0-CF
                                     "\0NOOOOO\0\0UUUUY\0\0" // D0-DF
                                     "AAAAAA\0CEEEEIIII"     // E0-EF
                                     "\0NOOOOO\0\0UUUUY\0Y"; // F0-FF
    static_assert(sizeof(latin1) == 0x60 + 1);
    return latin1[c - 0xA0];
}

// `texto` folded; nothing when a character of it is not known here.
std::optional<QByteArray> dobrado(QStringView texto)
{
    QByteArray saida(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char d = dobra(texto[i].unicode());
        if (d == 0)
            return std::nullopt;
        saida[i] = d;
    }
    return saida;
}

// A prefix or an ending of the patterns: its characters and whether a "%" stands before them
// (a prefix) or after them (an ending).
struct Peca
{
    QByteArray literal;
    bool curinga = false;
    bool possivel = true; // false: holds a character no certain description holds
};

// A prefix ("%" first) or an ending ("%" last) in LIKE's own writing, backslash escapes
// included; nothing when it holds any other wildcard.
std::optional<Peca> peca(const QString &texto, bool prefixo)
{
    Peca p;
    QString literal;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == QLatin1Char('\\') && i + 1 < texto.size()) {
            literal += texto[++i];
        } else if (c == QLatin1Char('%') && prefixo && i == 0) {
            p.curinga = true;
        } else if (c == QLatin1Char('%') && !prefixo && i == texto.size() - 1) {
            p.curinga = true;
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            return std::nullopt;
        } else {
            literal += c;
        }
    }
    // A character no folded description holds (the pattern's "§") matches none of them: the
    // collation takes it for no character known here.
    const std::optional<QByteArray> d = dobrado(literal);
    p.possivel = d.has_value();
    if (d)
        p.literal = *d;
    return p;
}

std::optional<std::vector<Peca>> pecas(const QStringList &textos, bool prefixo)
{
    std::vector<Peca> lista;
    for (const QString &t : textos) {
        const std::optional<Peca> p = peca(t, prefixo);
        if (!p)
            return std::nullopt;
        if (p->possivel)
            lista.push_back(*p);
    }
    return lista;
}

// dobra() through a table, for the characters of whole descriptions.
char dobraPelaTabela(char16_t c)
{
    static const std::array<char, 256> latin1 = [] {
        std::array<char, 256> t{};
        for (int ch = 0; ch < 256; ++ch)
            t[size_t(ch)] = dobra(char16_t(ch));
        return t;
    }();
    return c < 256 ? latin1[c] : 0;
}

bool letraOuDigito(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The word `d` starts with: its letters and digits up to the first other character.
std::string_view palavraEm(QByteArrayView d)
{
    qsizetype n = 0;
    while (n < d.size() && letraOuDigito(d[n]))
        ++n;
    return {d.data(), size_t(n)};
}

// Words are looked up by their characters, without a copy.
struct HashDaPalavra
{
    using is_transparent = void;
    size_t operator()(std::string_view p) const { return std::hash<std::string_view>()(p); }
};

// The lines with one word: each line's distance from the one before, seven bits a byte, the
// high bit set on every byte but a number's last. Most lines so cost a byte.
struct Lista
{
    std::vector<quint8> bytes;
    int ultima = -1;

    void poe(int row)
    {
        if (row == ultima)
            return;
        for (quint32 d = quint32(row - ultima);; d >>= 7) {
            if (d < 0x80) {
                bytes.push_back(quint8(d));
                break;
            }
            bytes.push_back(quint8(d | 0x80));
        }
        ultima = row;
    }

    template <typename F> void cada(F &&f) const
    {
        int row = -1;
        quint32 d = 0;
        int desloca = 0;
        for (const quint8 b : bytes) {
            d |= quint32(b & 0x7F) << desloca;
            if (b & 0x80) {
                desloca += 7;
                continue;
            }
            row += int(d);
            f(row);
            d = 0;
            desloca = 0;
        }
    }
};

// The lines where a word follows a blank or starts the description, and those where it follows
// another sign.
struct Ocorrencias
{
    Lista aposBranco;
    Lista aposSinal;
};

// Whether `pecas` holds the piece with these characters, after or before a "%" as `curinga`.
bool tem(const std::vector<Peca> &pecas, bool curinga, QByteArrayView literal)
{
    return std::any_of(pecas.begin(), pecas.end(),
                       [&](const Peca &p) { return p.curinga == curinga && p.literal == literal; });
}

} // namespace

struct DescricoesEmMemoria::Indice
{
    // The words while they are noted, then in their order, for the words a text starts.
    std::unordered_map<std::string, Ocorrencias, HashDaPalavra, std::equal_to<>> notando;
    std::vector<std::pair<std::string, Ocorrencias>> palavras;
    std::vector<int> incertas; // lines only the server can compare
    // Each line's c and cod, read without going to its row; empty when one does not fit.
    std::vector<std::array<qint32, 2>> codigos;
    std::vector<int> semCodigo; // lines whose cod is empty
    std::vector<bool> primeira; // per line: the first with its cod, where a locate lands
    int feitas = 0;             // lines noted so far, from the first
    bool completo = false;
};

DescricoesEmMemoria::DescricoesEmMemoria(QObject *parent) : QObject(parent)
{
    // A part at a time, whenever the program has nothing else to do.
    m_indexacao.setInterval(0);
    connect(&m_indexacao, &QTimer::timeout, this, &DescricoesEmMemoria::indexaParte);
}

DescricoesEmMemoria::~DescricoesEmMemoria()
{
    limpa();
}

void DescricoesEmMemoria::usa(const Dataset &linhas)
{
    if (m_linhas == &linhas && m_indice)
        return;
    limpa();
    m_linhas = &linhas;
    m_colC = linhas.fieldIndex(QStringLiteral("c"));
    m_colCod = linhas.fieldIndex(QStringLiteral("cod"));
    m_colDescricao = linhas.fieldIndex(QStringLiteral("descricao"));
    // What was noted holds only while the rows stay as they were.
    m_mudancas = {
        connect(&linhas, &Dataset::rowsAboutToBeReset, this, &DescricoesEmMemoria::esquece),
        connect(&linhas, &Dataset::rowAboutToBeInserted, this, &DescricoesEmMemoria::esquece),
        connect(&linhas, &Dataset::rowAboutToBeRemoved, this, &DescricoesEmMemoria::esquece),
        connect(&linhas, &Dataset::rowChanged, this, &DescricoesEmMemoria::esquece)};
    m_indice = std::make_unique<Indice>();
    m_indexacao.start();
}

void DescricoesEmMemoria::limpa()
{
    for (const QMetaObject::Connection &c : m_mudancas)
        disconnect(c);
    m_mudancas.clear();
    m_indexacao.stop();
    m_indice.reset();
    m_linhas = nullptr;
}

void DescricoesEmMemoria::esquece()
{
    // Noted again when the rows are given again: their fields may have changed too.
    m_indexacao.stop();
    m_indice.reset();
}

bool DescricoesEmMemoria::indexada() const
{
    return m_indice && m_indice->completo;
}

void DescricoesEmMemoria::notaPrimeiras(Indice &indice)
{
    if (indice.codigos.empty())
        return;
    // The lines by cod, in their order within each cod; those with no cod are never found by it.
    std::vector<std::pair<qint32, int>> porCod;
    porCod.reserve(indice.codigos.size());
    auto sem = indice.semCodigo.begin();
    for (int row = 0; row < int(indice.codigos.size()); ++row) {
        if (sem != indice.semCodigo.end() && *sem == row)
            ++sem;
        else
            porCod.push_back({indice.codigos[size_t(row)][1], row});
    }
    std::sort(porCod.begin(), porCod.end());
    indice.primeira.assign(indice.codigos.size(), false);
    for (size_t i = 0; i < porCod.size(); ++i) {
        if (i == 0 || porCod[i].first != porCod[i - 1].first)
            indice.primeira[size_t(porCod[i].second)] = true;
    }
    indice.semCodigo = {};
}

bool DescricoesEmMemoria::primeiraComCod(const Dataset &linhas, int row, qint64 cod) const
{
    return &linhas == m_linhas && indexada() && row >= 0 &&
           size_t(row) < m_indice->primeira.size() && m_indice->primeira[size_t(row)] &&
           m_indice->codigos[size_t(row)][1] == cod;
}

std::optional<QByteArrayView> DescricoesEmMemoria::dobra(int row, std::vector<char> &dobrada) const
{
    // Read in place: a whole tariff's descriptions are not copied one by one.
    const std::optional<QStringView> texto = m_linhas->textAt(row, m_colDescricao);
    const QString outro = texto ? QString() : m_linhas->valueAt(row, m_colDescricao).toString();
    const QStringView descricao = texto ? *texto : QStringView(outro);
    const qsizetype n = descricao.size();
    if (size_t(n) > dobrada.size())
        dobrada.resize(size_t(n));
    char *d = dobrada.data();
    for (qsizetype i = 0; i < n; ++i) {
        if ((d[i] = dobraPelaTabela(descricao[i].unicode())) == 0)
            return std::nullopt;
    }
    return QByteArrayView(d, n);
}

void DescricoesEmMemoria::indexaParte()
{
    Indice &indice = *m_indice;
    const int total = m_linhas->recordCount();
    // About a millisecond's work: a key pressed meanwhile waits no longer.
    const int ate = std::min(total, indice.feitas + 1024);
    std::vector<char> dobrada;
    if (indice.feitas == 0)
        indice.codigos.reserve(size_t(total));
    for (int row = indice.feitas; row < ate; ++row) {
        if (!indice.codigos.empty() || row == 0) {
            const qint64 c = m_linhas->valueAt(row, m_colC).toLongLong();
            const QVariant valorCod = m_linhas->valueAt(row, m_colCod);
            const qint64 cod = valorCod.toLongLong();
            if (valorCod.isNull())
                indice.semCodigo.push_back(row);
            // A code kept as text is compared as text by a locate: not noted.
            if (qint32(c) == c && qint32(cod) == cod && !m_linhas->textAt(row, m_colCod))
                indice.codigos.push_back({qint32(c), qint32(cod)});
            else
                indice.codigos = {};
        }
        const std::optional<QByteArrayView> d = dobra(row, dobrada);
        if (!d) {
            indice.incertas.push_back(row);
            continue;
        }
        for (qsizetype i = 0; i < d->size(); ++i) {
            if (!letraOuDigito((*d)[i]) || (i > 0 && letraOuDigito((*d)[i - 1])))
                continue;
            const std::string_view palavra = palavraEm(d->sliced(i));
            auto o = indice.notando.find(palavra);
            if (o == indice.notando.end())
                o = indice.notando.emplace(std::string(palavra), Ocorrencias()).first;
            (i == 0 || (*d)[i - 1] == ' ' ? o->second.aposBranco : o->second.aposSinal).poe(row);
            i += qsizetype(palavra.size());
        }
    }
    indice.feitas = ate;
    if (ate < total)
        return;
    indice.palavras.reserve(indice.notando.size());
    for (auto &[palavra, o] : indice.notando) {
        o.aposBranco.bytes.shrink_to_fit();
        o.aposSinal.bytes.shrink_to_fit();
        indice.palavras.emplace_back(palavra, std::move(o));
    }
    indice.notando = {};
    std::sort(indice.palavras.begin(), indice.palavras.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    indice.incertas.shrink_to_fit();
    indice.codigos.shrink_to_fit();
    notaPrimeiras(indice);
    indice.completo = true;
    m_indexacao.stop();
}

std::optional<std::vector<LinhaTEC>> DescricoesEmMemoria::procura(const QString &palavra,
                                                                  const QStringList &prefixos,
                                                                  const QStringList &finais,
                                                                  const Confirma &confirma) const
{
    const std::optional<QByteArray> w = palavra.isEmpty() ? std::nullopt : dobrado(palavra);
    const std::optional<std::vector<Peca>> antes = pecas(prefixos, true);
    const std::optional<std::vector<Peca>> depois = pecas(finais, false);
    if (!m_linhas || !w || !antes || !depois)
        return std::nullopt;

    // The patterns are the word alone and each prefix + word + ending: a description matches
    // where the word stands with one of the prefixes before it and one of the endings after.
    const auto casa = [&](QByteArrayView d) {
        if (d == *w)
            return true;
        for (qsizetype o = d.indexOf(*w); o >= 0; o = d.indexOf(*w, o + 1)) {
            const bool prefixo = std::any_of(antes->begin(), antes->end(), [&](const Peca &p) {
                const qsizetype de = o - p.literal.size();
                return de >= 0 && (p.curinga || de == 0) &&
                       d.sliced(de, p.literal.size()) == p.literal;
            });
            const qsizetype apos = o + w->size();
            if (prefixo && std::any_of(depois->begin(), depois->end(), [&](const Peca &e) {
                    const qsizetype ate = apos + e.literal.size();
                    return ate <= d.size() && (e.curinga || ate == d.size()) &&
                           d.sliced(apos, e.literal.size()) == e.literal;
                }))
                return true;
        }
        return false;
    };

    const Dataset &linhas = *m_linhas;
    const auto c = [&](int row) { return linhas.valueAt(row, m_colC).toLongLong(); };
    // A line found is read while its row is at hand. A common word finds tens of thousands of
    // lines: the list is sized once where the lines to read are known, and is what is returned.
    std::vector<LinhaTEC> achadas;
    const std::vector<std::array<qint32, 2>> *codigos =
        indexada() && !m_indice->codigos.empty() ? &m_indice->codigos : nullptr;
    const auto acha = [&](int row) {
        if (codigos)
            achadas.push_back({(*codigos)[size_t(row)][0], (*codigos)[size_t(row)][1], row});
        else
            achadas.push_back({c(row), linhas.valueAt(row, m_colCod).toLongLong(), row});
    };
    std::vector<int> incertas;
    std::vector<char> dobrada;
    const auto decide = [&](int row) {
        if (const std::optional<QByteArrayView> d = dobra(row, dobrada); !d)
            incertas.push_back(row);
        else if (casa(*d))
            acha(row);
    };
    // The word stands where a word starts when every prefix is the description's start or ends
    // in a character that is no letter or digit: then only the lines with a word starting as the
    // text does can hold it. That word begins with the text when the text is one word, and is
    // the text's first word when the text goes on with other characters.
    const bool noInicioDePalavra =
        letraOuDigito(w->front()) && std::all_of(antes->begin(), antes->end(), [](const Peca &p) {
            return p.literal.isEmpty() ? !p.curinga : !letraOuDigito(p.literal.back());
        });
    if (indexada() && noInicioDePalavra) {
        incertas = m_indice->incertas;
        const std::string_view inicio = palavraEm(*w);
        const bool continua = qsizetype(inicio.size()) < w->size();
        // The text alone after any blank, or at the start, with any ending: a line where a word
        // starting with it follows a blank or starts the description is found without reading
        // it. The others are read.
        const bool semLer =
            !continua && tem(*antes, true, " ") && tem(*antes, false, "") && tem(*depois, true, "");
        const auto &palavras = m_indice->palavras;
        std::vector<const Ocorrencias *> listas;
        // Each line takes at least a byte of a list.
        size_t aposBranco = 0;
        size_t aposSinal = 0;
        for (auto p =
                 std::lower_bound(palavras.begin(), palavras.end(), inicio,
                                  [](const auto &a, std::string_view b) { return a.first < b; });
             p != palavras.end() && p->first.starts_with(inicio); ++p) {
            if (continua && p->first.size() != inicio.size())
                continue;
            listas.push_back(&p->second);
            aposBranco += p->second.aposBranco.bytes.size();
            aposSinal += p->second.aposSinal.bytes.size();
        }
        std::vector<int> certas;
        std::vector<int> candidatas;
        certas.reserve(semLer ? aposBranco : 0);
        candidatas.reserve(aposSinal + (semLer ? 0 : aposBranco));
        for (const Ocorrencias *o : listas) {
            o->aposBranco.cada([&](int row) { (semLer ? certas : candidatas).push_back(row); });
            o->aposSinal.cada([&](int row) { candidatas.push_back(row); });
        }
        for (std::vector<int> *v : {&certas, &candidatas}) {
            if (listas.size() > 1 || !semLer) {
                std::sort(v->begin(), v->end());
                v->erase(std::unique(v->begin(), v->end()), v->end());
            }
        }
        achadas.reserve(certas.size() + candidatas.size() + incertas.size());
        // Both in the tariff's order.
        auto certa = certas.begin();
        for (const int row : candidatas) {
            for (; certa != certas.end() && *certa <= row; ++certa)
                acha(*certa);
            if (certa == certas.begin() || *(certa - 1) != row)
                decide(row);
        }
        for (; certa != certas.end(); ++certa)
            acha(*certa);
    } else {
        for (int row = 0, total = m_linhas->recordCount(); row < total; ++row)
            decide(row);
    }

    if (!incertas.empty()) {
        std::vector<qint64> perguntas;
        perguntas.reserve(incertas.size());
        for (const int row : incertas)
            perguntas.push_back(c(row));
        std::vector<qint64> confirmadas = confirma(perguntas);
        std::sort(confirmadas.begin(), confirmadas.end());
        const auto ate = qsizetype(achadas.size());
        for (size_t i = 0; i < incertas.size(); ++i) {
            if (std::binary_search(confirmadas.begin(), confirmadas.end(), perguntas[i]))
                acha(incertas[i]);
        }
        const auto emOrdem = [](const LinhaTEC &a, const LinhaTEC &b) { return a.linha < b.linha; };
        std::sort(achadas.begin() + ate, achadas.end(), emOrdem);
        std::inplace_merge(achadas.begin(), achadas.begin() + ate, achadas.end(), emOrdem);
    }
    return achadas;
}

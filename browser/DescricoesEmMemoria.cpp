#include "browser/DescricoesEmMemoria.h"

#include "platform/dataset/Dataset.h"

#include <algorithm>
#include <array>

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

} // namespace

void DescricoesEmMemoria::usa(const Dataset &linhas)
{
    m_linhas = &linhas;
    m_colC = linhas.fieldIndex(QStringLiteral("c"));
    m_colCod = linhas.fieldIndex(QStringLiteral("cod"));
    m_colDescricao = linhas.fieldIndex(QStringLiteral("descricao"));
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

    // Every description is folded at every search: one table lookup a character.
    static const std::array<char, 256> latin1 = [] {
        std::array<char, 256> t{};
        for (int ch = 0; ch < 256; ++ch)
            t[size_t(ch)] = dobra(char16_t(ch));
        return t;
    }();
    const Dataset &linhas = *m_linhas;
    const auto c = [&](int row) { return linhas.valueAt(row, m_colC).toLongLong(); };
    std::vector<int> achadas;
    std::vector<int> incertas;
    std::vector<char> dobrada;
    for (int row = 0, total = linhas.recordCount(); row < total; ++row) {
        // Read in place: a whole tariff's descriptions are not copied one by one.
        const std::optional<QStringView> texto = linhas.textAt(row, m_colDescricao);
        const QString outro = texto ? QString() : linhas.valueAt(row, m_colDescricao).toString();
        const QStringView descricao = texto ? *texto : QStringView(outro);
        const qsizetype n = descricao.size();
        if (size_t(n) > dobrada.size())
            dobrada.resize(size_t(n));
        char *d = dobrada.data();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t u = descricao[i].unicode();
            if ((d[i] = u < 256 ? latin1[u] : 0) == 0)
                break;
        }
        if (i < n)
            incertas.push_back(row);
        else if (casa(QByteArrayView(d, n)))
            achadas.push_back(row);
    }
    if (!incertas.empty()) {
        std::vector<qint64> perguntas;
        perguntas.reserve(incertas.size());
        for (const int row : incertas)
            perguntas.push_back(c(row));
        std::vector<qint64> confirmadas = confirma(perguntas);
        std::sort(confirmadas.begin(), confirmadas.end());
        for (size_t i = 0; i < incertas.size(); ++i) {
            if (std::binary_search(confirmadas.begin(), confirmadas.end(), perguntas[i]))
                achadas.push_back(incertas[i]);
        }
        std::sort(achadas.begin(), achadas.end());
    }
    std::vector<LinhaTEC> achadasTEC;
    achadasTEC.reserve(achadas.size());
    for (const int row : achadas)
        achadasTEC.push_back({c(row), linhas.valueAt(row, m_colCod).toLongLong()});
    return achadasTEC;
}

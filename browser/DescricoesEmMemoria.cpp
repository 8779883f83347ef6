#include "browser/DescricoesEmMemoria.h"

#include "platform/dataset/Dataset.h"

#include <algorithm>

namespace {

// The letter or sign a character is found as: capital letters for letters of any case and
// accent, the digit for a superscript digit, the blank for a no-break space. Zero for a
// character this table does not know for sure, whose equals only the server's collation
// knows.
char16_t dobra(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char16_t(c - u'a' + u'A');
    if (c >= 0x20 && c < 0x7F)
        return c;
    if (c < 0xA0 || c > 0xFF)
        return 0;
    // Latin-1, from U+00A0 on: what each character is found as.
    static constexpr char16_t latin1[] = u" \0\0\0\0\0\0\0\0\0A\0\0\0\0\0" // A0-AF
                                         u"\0\0"
                                         u"23\0\0\0\0\0"
                                         u"1O\0\0\0\0\0"          // B0-BF
                                         u"AAAAAA\0CEEEEIIII"     // C0-CF
                                         u"\0NOOOOO\0\0UUUUY\0\0" // D0-DF
                                         u"AAAAAA\0CEEEEIIII"     // E0-EF
                                         u"\0NOOOOO\0\0UUUUY\0Y"; // F0-FF
    static_assert(sizeof(latin1) / sizeof(char16_t) == 0x60 + 1);
    return latin1[c - 0xA0];
}

} // namespace

void DescricoesEmMemoria::limpa()
{
    m_texto.clear();
    m_fins.clear();
    m_codigos.clear();
    m_incertas.clear();
    m_carregada = false;
}

void DescricoesEmMemoria::carrega(const Dataset &linhas)
{
    limpa();
    const int colC = linhas.fieldIndex(QStringLiteral("c"));
    const int colDescricao = linhas.fieldIndex(QStringLiteral("descricao"));
    const int total = linhas.recordCount();
    m_fins.reserve(size_t(total));
    m_codigos.reserve(size_t(total));
    for (int row = 0; row < total; ++row) {
        const qint64 c = linhas.valueAt(row, colC).toLongLong();
        const QString descricao = linhas.valueAt(row, colDescricao).toString();
        const qsizetype inicio = m_texto.size();
        m_texto.resize(inicio + descricao.size() + 1);
        char16_t *destino = reinterpret_cast<char16_t *>(m_texto.data()) + inicio;
        bool certa = true;
        for (const QChar ch : descricao) {
            const char16_t d = dobra(ch.unicode());
            certa = certa && d != 0;
            *destino++ = d;
        }
        if (!certa) {
            m_incertas.push_back(c);
            m_texto.resize(inicio);
            continue;
        }
        *destino = u'\n';
        m_fins.push_back(m_texto.size() - 1);
        m_codigos.push_back(c);
    }
    std::sort(m_incertas.begin(), m_incertas.end());
    m_carregada = true;
}

std::optional<std::vector<qint64>> DescricoesEmMemoria::candidatas(const QString &palavra) const
{
    if (palavra.isEmpty())
        return std::nullopt;
    QString dobrada(palavra.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < palavra.size(); ++i) {
        const char16_t d = dobra(palavra[i].unicode());
        if (d == 0)
            return std::nullopt;
        dobrada[i] = QChar(d);
    }
    std::vector<qint64> linhas = m_incertas;
    qsizetype de = 0;
    for (;;) {
        const qsizetype achada = m_texto.indexOf(dobrada, de);
        if (achada < 0)
            break;
        const size_t linha =
            size_t(std::lower_bound(m_fins.begin(), m_fins.end(), achada) - m_fins.begin());
        linhas.push_back(m_codigos[linha]);
        de = m_fins[linha] + 1; // the next description
    }
    std::sort(linhas.begin(), linhas.end());
    linhas.erase(std::unique(linhas.begin(), linhas.end()), linhas.end());
    return linhas;
}

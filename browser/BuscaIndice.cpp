#include "browser/BuscaIndice.h"

#include "browser/BuscarNCMHelper.h"
#include "platform/dataset/Connection.h"

#include <QSqlQuery>

#include <algorithm>

namespace BuscaIndice {
namespace {

// One condition over both tables: the index's lines with their address, the tariff's without.
Consulta uniao(const QString &condicao, const QStringList &valores, bool limite100)
{
    Consulta consulta;
    consulta.sql =
        QStringLiteral("SELECT DISTINCT C, posicao, descricao, url FROM indice WHERE (") +
        condicao +
        QStringLiteral(") UNION SELECT DISTINCT c, posicao, descricao, '' FROM tec "
                       "WHERE (") +
        condicao + QLatin1Char(')');
    if (limite100)
        consulta.sql += QStringLiteral(" LIMIT 100");
    for (int vez = 0; vez < 2; ++vez) {
        for (const QString &valor : valores)
            consulta.valores << valor;
    }
    return consulta;
}

Consulta padroes(const QString &texto, const QStringList &prefixos, const QStringList &finais,
                 bool limite100)
{
    // The long lists run only on the lines that hold the text at all, each line only against
    // the endings of the prefixes it begins with.
    const LikeWhere filtrada =
        ComFiltroDoTexto(texto, CriaLikeWhereAgrupada(texto, prefixos, finais));
    return uniao(filtrada.condicao, filtrada.padroes, limite100);
}

QString chave(const QString &posicao, const QString &descricao, const QString &url)
{
    return posicao + QChar(0x1f) + descricao + QChar(0x1f) + url;
}

} // namespace

Consulta SelecionaPosicao(const QString &texto, bool limite100)
{
    return uniao(QStringLiteral("posicao LIKE ?"), {EscapaLike(texto) + QLatin1Char('%')},
                 limite100);
}

Consulta SelecionaInicio(const QString &texto, bool limite100)
{
    const PadroesBusca p = PadroesInicio(texto);
    return padroes(texto, p.prefixos, p.finais, limite100);
}

Consulta SelecionaPalavraInteira(const QString &texto, bool limite100)
{
    static const QStringList prefixos = {
        QStringLiteral("% "), QStringLiteral("%- "), QStringLiteral("%- - "), QStringLiteral("%\""),
        QStringLiteral("%("), QStringLiteral("%["),  QStringLiteral("%{"),    QStringLiteral("%<")};
    return padroes(texto, prefixos, FinaisSeparadores(), limite100);
}

Consulta SelecionaTodas(const QString &texto, bool limite100)
{
    return uniao(QStringLiteral("descricao LIKE ?"),
                 {QLatin1Char('%') + EscapaLike(texto) + QLatin1Char('%')}, limite100);
}

QString LimparCaracteres(const QString &texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c == u' ' || (c >= u'A' && c <= u'z'))
            return texto.mid(i);
    }
    return {};
}

void Lista::limpa()
{
    m_linhas.clear();
    m_chaves.clear();
}

void Lista::adiciona(Connection &db, const Consulta &consulta, int passo)
{
    QSqlQuery query = db.select(consulta.sql, consulta.valores);
    while (query.next())
        adiciona(query.value(1).toString(), query.value(2).toString(), query.value(0).toInt(),
                 query.value(3).toString(), passo);
}

bool Lista::adiciona(const QString &posicao, const QString &descricao, int c, const QString &url,
                     int passo)
{
    const QString limpa = descricao.trimmed();
    const QString p = posicao.trimmed();
    const QString u = url.trimmed();
    const QString k = chave(p, limpa, u);
    if (m_chaves.contains(k))
        return false;
    m_chaves.insert(k);
    m_linhas << Linha{p, limpa, c, passo, LimparCaracteres(limpa), u};
    return true;
}

void Lista::ordena(bool porPosicao)
{
    std::stable_sort(
        m_linhas.begin(), m_linhas.end(), [porPosicao](const Linha &a, const Linha &b) {
            if (a.tipo != b.tipo)
                return a.tipo < b.tipo;
            return (porPosicao
                        ? a.posicao.compare(b.posicao, Qt::CaseInsensitive)
                        : a.descricaoLimpa.compare(b.descricaoLimpa, Qt::CaseInsensitive)) < 0;
        });
}

QString TextoOcorrencias(int quantidade)
{
    if (quantidade <= 0)
        return QString::fromUtf8("Nenhuma ocorrências para o termo digitado.");
    if (quantidade == 1)
        return QString::fromUtf8("Foi encontrada 1 ocorrência.");
    return QString::fromUtf8("Foram encontradas %1 ocorrências.").arg(quantidade);
}

} // namespace BuscaIndice

#include "browser/BuscarNCMHelper.h"

#include "browser/DescricoesEmMemoria.h"
#include "common/RTFTools.h"

namespace {

// Past this many lines that may hold the text, reading the table is as quick as fetching them.
constexpr size_t kMaxCandidatas = 2000;

// The characters that may follow a word in a description, in the order the search tries them.
const QStringList &separadores()
{
    static const QStringList lista = {
        QStringLiteral(" "), QStringLiteral(","), QStringLiteral(")"),  QStringLiteral(";"),
        QStringLiteral("."), QStringLiteral(":"), QStringLiteral("\""), QStringLiteral("}"),
        QStringLiteral(">"), QStringLiteral("]"), QStringLiteral("\\"), QStringLiteral("/"),
        QStringLiteral("+"), QStringLiteral("="), QString(QChar(0xA7)), QStringLiteral("$"),
        QStringLiteral("*"), QStringLiteral("@"), QStringLiteral("&"),  QStringLiteral("?"),
        QStringLiteral("!"), QStringLiteral("-")};
    return lista;
}

} // namespace

QStringList FinaisSeparadores()
{
    QStringList finais;
    // The backslash is LIKE's escape character: it stands for itself only when escaped.
    for (const QString &s : separadores())
        finais << EscapaLike(s) + QLatin1Char('%');
    finais << QString();
    return finais;
}

namespace {

QStringList finaisInicio(bool comBranco)
{
    const QStringList seps = FinaisSeparadores();
    QStringList finais;
    if (comBranco)
        finais << QStringLiteral("%");
    finais << seps;
    for (const char *plural : {"s", "es", "is", "ns"}) {
        for (const QString &s : seps)
            finais << QLatin1String(plural) + s;
    }
    return finais;
}

} // namespace

QString EscapaLike(const QString &texto)
{
    QString out;
    out.reserve(texto.size() + 4);
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

LikeWhere CriaLikeWhere(const QString &texto, const QStringList &prefixos,
                        const QStringList &finais)
{
    const QString palavra = EscapaLike(texto);
    LikeWhere where;
    where.padroes.reserve(1 + prefixos.size() * finais.size());
    where.padroes << palavra;
    for (const QString &prefixo : prefixos) {
        for (const QString &final : finais)
            where.padroes << prefixo + palavra + final;
    }
    QStringList partes(where.padroes.size(), QStringLiteral("descricao LIKE ?"));
    where.condicao = partes.join(QStringLiteral(" OR "));
    return where;
}

LikeWhere SelecionarInicio(const QString &texto)
{
    static const QStringList prefixos = {
        QStringLiteral(" "),    QStringLiteral("-  "),   QStringLiteral("- "),
        QStringLiteral("- - "), QStringLiteral("-  - "), QStringLiteral("\""),
        QStringLiteral("("),    QStringLiteral("["),     QString(),
        QStringLiteral("{"),    QStringLiteral("<")};
    return CriaLikeWhere(texto, prefixos, finaisInicio(texto.contains(QLatin1Char(' '))));
}

LikeWhere SelecionarPalavraInteira(const QString &texto)
{
    static const QStringList prefixos = {QStringLiteral("% "),   QString(),
                                         QStringLiteral(" "),    QStringLiteral("- "),
                                         QStringLiteral("- - "), QStringLiteral("\""),
                                         QStringLiteral("("),    QStringLiteral("["),
                                         QStringLiteral("{"),    QStringLiteral("<")};
    return CriaLikeWhere(texto, prefixos, QStringList{QStringLiteral("%")} + FinaisSeparadores());
}

LikeWhere ComFiltroDoTexto(const QString &texto, const LikeWhere &where)
{
    LikeWhere filtrada;
    filtrada.condicao =
        QStringLiteral("descricao LIKE ? AND (") + where.condicao + QLatin1Char(')');
    filtrada.padroes.reserve(where.padroes.size() + 1);
    filtrada.padroes << QLatin1Char('%') + EscapaLike(texto) + QLatin1Char('%');
    filtrada.padroes << where.padroes;
    return filtrada;
}

ConsultaDescricao BuscaPorDescricao(const QString &texto, bool inteira,
                                    const DescricoesEmMemoria *memoria)
{
    QString palavra = texto;
    RemoveAcentos(palavra);
    palavra = palavra.trimmed();
    const LikeWhere padroes =
        inteira ? SelecionarPalavraInteira(palavra) : SelecionarInicio(palavra);
    std::optional<std::vector<qint64>> candidatas;
    if (memoria && memoria->carregada())
        candidatas = memoria->candidatas(palavra);
    if (candidatas && candidatas->size() > kMaxCandidatas)
        candidatas.reset();

    ConsultaDescricao consulta;
    const QString ordem = QStringLiteral(" ORDER BY posicao, tipo, ant");
    if (candidatas && candidatas->empty()) {
        consulta.sql = QStringLiteral("SELECT * FROM tec WHERE FALSE") + ordem;
        return consulta;
    }
    LikeWhere where = padroes;
    QString sql = QStringLiteral("SELECT * FROM tec WHERE ");
    if (candidatas) {
        // The lines' own numbers, not the user's text.
        QStringList numeros;
        numeros.reserve(qsizetype(candidatas->size()));
        for (const qint64 c : *candidatas)
            numeros << QString::number(c);
        sql += QStringLiteral("c IN (") + numeros.join(QLatin1Char(',')) +
               QStringLiteral(") AND (") + where.condicao + QLatin1Char(')');
    } else {
        where = ComFiltroDoTexto(palavra, padroes);
        sql += where.condicao;
    }
    // The condition holds only placeholders; each gets its name for the dataset's binding.
    QString nomeada;
    nomeada.reserve(sql.size() + where.padroes.size() * 6);
    int n = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?'))
            nomeada += QStringLiteral(":p%1").arg(n++);
        else
            nomeada += c;
    }
    consulta.sql = nomeada + ordem;
    for (int i = 0; i < where.padroes.size(); ++i)
        consulta.valores.insert(QStringLiteral("p%1").arg(i), where.padroes.at(i));
    return consulta;
}

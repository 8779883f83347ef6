/*
 * Turns a typed text into SQL conditions made of bound LIKE patterns over the tariff descriptions,
 * and runs the search. The text loses its accents and outer blanks, the search mode picks prefixes
 * and endings, the patterns are built in grouped form and a test of the bare text goes in front.
 * BuscaPorDescricao first hands the same prefixes and endings to the descriptions in memory and
 * turns to the SQL when these give no result. A condition's placeholders and its pattern list must
 * keep the same number and order, since the values are bound by position.
 */
#include "browser/BuscarNCMHelper.h"

#include "common/RTFTools.h"
#include "platform/dataset/Connection.h"

#include <QSqlQuery>

#include <map>

namespace {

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
    // The 22 separators and the empty ending make 23 endings. finaisInicio multiplies them, so one
    // more separator lengthens a statement several times over.
    QStringList finais;
    // The backslash is LIKE's escape character: it stands for itself only when escaped.
    for (const QString &s : separadores())
        finais << EscapaLike(s) + QLatin1Char('%');
    finais << QString();
    return finais;
}

namespace {

// The plain endings come first, then each of the four plural suffixes with those same endings: 23
// + 4 x 23 = 115, or 116 with the bare "%". The suffix "es" before a comma gives "es,%".
QStringList finaisInicio(bool comBranco)
{
    const QStringList seps = FinaisSeparadores();
    QStringList finais;
    // A text of several words may stop in the middle of the last one: "cavalo reprod" then also
    // finds "cavalo reprodutor", which no separator ending would match.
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
    // The bare text goes in first, so the condition is not empty even without prefixes or endings.
    // The whole-word mode gives 1 + 10 x 24 = 241 patterns here.
    LikeWhere where;
    where.padroes.reserve(1 + prefixos.size() * finais.size());
    where.padroes << palavra;
    for (const QString &prefixo : prefixos) {
        for (const QString &final : finais)
            where.padroes << prefixo + palavra + final;
    }
    // The placeholders are made from the finished list, one per pattern, so the two cannot differ
    // in number.
    QStringList partes(where.padroes.size(), QStringLiteral("descricao LIKE ?"));
    where.condicao = partes.join(QStringLiteral(" OR "));
    return where;
}

namespace {

// The characters a prefix stands for, its escapes taken as the one character they escape.
qsizetype caracteres(const QString &prefixo)
{
    // An escape pair counts once because only i skips its second character: an escaped "%"
    // followed by a blank is three characters of pattern but counts as 2.
    qsizetype n = 0;
    for (qsizetype i = 0; i < prefixo.size(); ++i, ++n) {
        if (prefixo[i] == QLatin1Char('\\'))
            ++i; // an escape and the character it escapes
    }
    return n;
}

} // namespace

LikeWhere CriaLikeWhereAgrupada(const QString &texto, const QStringList &prefixos,
                                const QStringList &finais)
{
    const QString palavra = EscapaLike(texto);
    // A prefix without a leading "%" stands at the description's start: prefixes of one length
    // share their endings written after as many "_" (each stands for one character, the one
    // the prefix's own test has already matched). One with a "%" may stand anywhere, so it
    // keeps its endings to itself.
    std::vector<std::pair<QStringList, QString>> grupos; // tests of prefix + text; the head
    // Maps a prefix length to the index of its group in grupos. An index stays good when push_back
    // moves the vector's elements, which a pointer would not.
    std::map<qsizetype, size_t> porTamanho;
    for (const QString &prefixo : prefixos) {
        if (prefixo.startsWith(QLatin1Char('%'))) {
            grupos.push_back({{prefixo}, prefixo});
            continue;
        }
        const qsizetype tamanho = caracteres(prefixo);
        // emplace leaves an existing entry alone, so `onde` leads to the first group of this
        // length; the size passed in is the index the new group takes just below.
        const auto [onde, nova] = porTamanho.emplace(tamanho, grupos.size());
        // The prefix "- " gives the head "__" and the empty prefix an empty head. In start mode
        // the 11 prefixes fall into six lengths, so a text without a blank needs 1 + 11 + 6 x 115
        // = 702 patterns instead of 1 + 11 x 115 = 1266.
        if (nova)
            grupos.push_back({{}, QString(tamanho, QLatin1Char('_'))});
        grupos[onde->second].first << prefixo;
    }
    LikeWhere where;
    where.padroes << palavra;
    const QString umPadrao = QStringLiteral("descricao LIKE ?");
    QStringList condicoes{umPadrao};
    // Within a group the values of the prefix tests go in before those of the endings, the order
    // in which their placeholders are written below.
    for (const auto &[testes, cabeca] : grupos) {
        for (const QString &prefixo : testes)
            where.padroes << prefixo + palavra + QLatin1Char('%');
        for (const QString &final : finais)
            where.padroes << cabeca + palavra + final;
        condicoes << QStringLiteral("((") +
                         QStringList(testes.size(), umPadrao).join(QStringLiteral(" OR ")) +
                         QStringLiteral(") AND (") +
                         QStringList(finais.size(), umPadrao).join(QStringLiteral(" OR ")) +
                         QStringLiteral("))");
    }
    where.condicao = condicoes.join(QStringLiteral(" OR "));
    return where;
}

PadroesBusca PadroesInicio(const QString &texto)
{
    static const QStringList prefixos = {
        QStringLiteral(" "),    QStringLiteral("-  "),   QStringLiteral("- "),
        QStringLiteral("- - "), QStringLiteral("-  - "), QStringLiteral("\""),
        QStringLiteral("("),    QStringLiteral("["),     QString(),
        QStringLiteral("{"),    QStringLiteral("<")};
    return {prefixos, finaisInicio(texto.contains(QLatin1Char(' ')))};
}

LikeWhere SelecionarInicio(const QString &texto)
{
    const PadroesBusca p = PadroesInicio(texto);
    return CriaLikeWhere(texto, p.prefixos, p.finais);
}

PadroesBusca PadroesPalavraInteira()
{
    // "% " is the one prefix here with a wildcard: it lets the text stand after a blank further
    // on, and in the grouped form it keeps a group to itself.
    static const QStringList prefixos = {QStringLiteral("% "),   QString(),
                                         QStringLiteral(" "),    QStringLiteral("- "),
                                         QStringLiteral("- - "), QStringLiteral("\""),
                                         QStringLiteral("("),    QStringLiteral("["),
                                         QStringLiteral("{"),    QStringLiteral("<")};
    return {prefixos, QStringList{QStringLiteral("%")} + FinaisSeparadores()};
}

LikeWhere SelecionarPalavraInteira(const QString &texto)
{
    const PadroesBusca p = PadroesPalavraInteira();
    return CriaLikeWhere(texto, p.prefixos, p.finais);
}

LikeWhere ComFiltroDoTexto(const QString &texto, const LikeWhere &where)
{
    LikeWhere filtrada;
    // AND binds tighter than OR, so without the parentheses the text test would guard just the
    // first pattern. Its value goes in first because its placeholder does.
    filtrada.condicao =
        QStringLiteral("descricao LIKE ? AND (") + where.condicao + QLatin1Char(')');
    filtrada.padroes.reserve(where.padroes.size() + 1);
    filtrada.padroes << QLatin1Char('%') + EscapaLike(texto) + QLatin1Char('%');
    filtrada.padroes << where.padroes;
    return filtrada;
}

namespace {

QString semAcentos(const QString &texto)
{
    QString palavra = texto;
    RemoveAcentos(palavra);
    return palavra.trimmed();
}

PadroesBusca padroesDoModo(const QString &palavra, bool inteira)
{
    return inteira ? PadroesPalavraInteira() : PadroesInicio(palavra);
}

} // namespace

ConsultaDescricao ConsultaPorDescricao(const QString &texto, bool inteira)
{
    // Trimmed before the mode is chosen: in start mode a trailing blank would otherwise count as a
    // text of several words and add the bare "%" ending.
    const QString palavra = semAcentos(texto);
    const PadroesBusca p = padroesDoModo(palavra, inteira);
    const LikeWhere where =
        ComFiltroDoTexto(palavra, CriaLikeWhereAgrupada(palavra, p.prefixos, p.finais));
    return {QStringLiteral("SELECT c, cod FROM tec WHERE ") + where.condicao +
                QStringLiteral(" ORDER BY posicao, tipo, ant"),
            QVariantList(where.padroes.cbegin(), where.padroes.cend())};
}

std::vector<LinhaTEC> BuscaPorDescricao(Connection &db, const QString &texto, bool inteira,
                                        const DescricoesEmMemoria *memoria)
{
    const QString palavra = semAcentos(texto);
    const PadroesBusca p = padroesDoModo(palavra, inteira);
    if (memoria && memoria->carregada()) {
        // Settles the lines that memory cannot decide by running the full patterns on their
        // numbers alone, and returns those that match. It refers to this call's locals, so it is
        // usable only while the call lasts.
        const auto confirma = [&](const std::vector<qint64> &incertas) {
            // The lines' own numbers, not the user's text.
            QStringList numeros;
            numeros.reserve(qsizetype(incertas.size()));
            for (const qint64 c : incertas)
                numeros << QString::number(c);
            const LikeWhere where =
                ComFiltroDoTexto(palavra, CriaLikeWhereAgrupada(palavra, p.prefixos, p.finais));
            QSqlQuery q = db.select(QStringLiteral("SELECT c FROM tec WHERE c IN (") +
                                        numeros.join(QLatin1Char(',')) + QStringLiteral(") AND (") +
                                        where.condicao + QLatin1Char(')'),
                                    QVariantList(where.padroes.cbegin(), where.padroes.cend()));
            std::vector<qint64> confirmadas;
            while (q.next())
                confirmadas.push_back(q.value(0).toLongLong());
            return confirmadas;
        };
        // A result that holds a value is final even when it lists no lines; one without a value
        // falls through to the server.
        if (auto linhas = memoria->procura(palavra, p.prefixos, p.finais, confirma))
            return std::move(*linhas);
    }
    const ConsultaDescricao consulta = ConsultaPorDescricao(palavra, inteira);
    QSqlQuery q = db.select(consulta.sql, consulta.valores);
    std::vector<LinhaTEC> linhas;
    while (q.next())
        linhas.push_back({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return linhas;
}

// The index search's statements over the full sample tariff, at one and at ten times its size:
// each pass as the window sends it (its patterns grouped by prefix behind a test of the text),
// next to a plain LIKE of the text over the same two tables (the third pass) and to the
// patterns in one list behind the same test, all timed by the server itself in one session, so
// that no client's start is counted. Each figure is the ratio of one run; the ranges over the
// runs follow. The rows of the grouped and the listed patterns are compared. Run by hand:
//
//   cmake --build build --target bench && build/bench/browser/bench_BuscaIndice [sample.sql
//   [sample10.sql]]
#include "bench/support/BenchSupport.h"
#include "browser/BuscaIndice.h"
#include "browser/BuscarNCMHelper.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 7;

QStringList rows(QSqlDatabase db, const BuscaIndice::Consulta &consulta)
{
    QSqlQuery q(db);
    q.prepare(consulta.sql);
    for (const QVariant &v : consulta.valores)
        q.addBindValue(v);
    if (!q.exec())
        throw TecError(q.lastError().text());
    QStringList found;
    while (q.next())
        found << q.value(0).toString() + QLatin1Char('|') + q.value(3).toString();
    found.sort();
    return found;
}

// The first pass as it was sent before its patterns were grouped: one list behind the test of
// the text.
BuscaIndice::Consulta listed(const QString &texto)
{
    const LikeWhere where = ComFiltroDoTexto(texto, SelecionarInicio(texto));
    BuscaIndice::Consulta c;
    c.sql = QStringLiteral("SELECT DISTINCT C, posicao, descricao, url FROM indice WHERE (") +
            where.condicao +
            QStringLiteral(") UNION SELECT DISTINCT c, posicao, descricao, '' FROM tec WHERE (") +
            where.condicao + QLatin1Char(')');
    for (int i = 0; i < 2; ++i)
        for (const QString &v : where.padroes)
            c.valores << v;
    return c;
}

QString range(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1–%2 (median %3)")
        .arg(v.front(), 0, 'f', 2)
        .arg(v.back(), 0, 'f', 2)
        .arg(v[v.size() / 2], 0, 'f', 2);
}

std::vector<double> ratios(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size(); ++i)
        r.push_back(a[i] / b[i]);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::useBuildTrees();
    try {
        TestServer &server = TestServer::instance();
        const QTemporaryDir scratch;
        for (const int copies : {1, 10}) {
            bench::loadSample(server, app.arguments().value(copies == 1 ? 1 : 2), scratch, copies);
            QSqlDatabase db = server.connection(QStringLiteral("bench"));
            // The sample's most common index word, beside a common and a rarer word.
            QSqlQuery top(db);
            top.exec(QStringLiteral(
                "SELECT UPPER(indice) FROM indice GROUP BY indice ORDER BY COUNT(*) DESC LIMIT 1"));
            QStringList words{QStringLiteral("OUTROS"), QStringLiteral("PARAFUSOS")};
            if (top.next() && !words.contains(top.value(0).toString()))
                words << top.value(0).toString();
            std::printf("\n%dx the tariff\n", copies);
            for (const QString &word : words) {
                const BuscaIndice::Consulta first = BuscaIndice::SelecionaInicio(word, false);
                const BuscaIndice::Consulta whole =
                    BuscaIndice::SelecionaPalavraInteira(word, false);
                const BuscaIndice::Consulta plain = BuscaIndice::SelecionaTodas(word, false);
                const BuscaIndice::Consulta before = listed(word);
                if (rows(db, first) != rows(db, before))
                    throw TecError(QStringLiteral("as linhas diferem para ") + word);
                std::vector<double> tFirst, tWhole, tPlain, tBefore;
                // Interleaved, so that a change of load falls on all four alike.
                for (int i = 0; i < kRuns; ++i) {
                    tPlain.push_back(bench::serverMs(db, plain.sql, plain.valores, 1).front());
                    tFirst.push_back(bench::serverMs(db, first.sql, first.valores, 1).front());
                    tWhole.push_back(bench::serverMs(db, whole.sql, whole.valores, 1).front());
                    tBefore.push_back(bench::serverMs(db, before.sql, before.valores, 1).front());
                }
                std::printf("%-10s %d lines found by the first pass\n", qPrintable(word),
                            int(rows(db, first).size()));
                std::printf("  plain LIKE on both tables (third pass)   %s ms\n",
                            qPrintable(range(tPlain)));
                std::printf("  first pass, patterns grouped by prefix   %s ms, ratio %s "
                            "(goal <= 1.2)\n",
                            qPrintable(range(tFirst)), qPrintable(range(ratios(tFirst, tPlain))));
                std::printf("  second pass, grouped                     %s ms, ratio %s\n",
                            qPrintable(range(tWhole)), qPrintable(range(ratios(tWhole, tPlain))));
                std::printf("  first pass, patterns in one list         %s ms, ratio %s\n",
                            qPrintable(range(tBefore)), qPrintable(range(ratios(tBefore, tPlain))));
            }
        }
        return 0;
    } catch (const TecError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

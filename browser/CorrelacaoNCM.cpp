/*
 * Answers questions about code editions by turning a year into a table name and building SQL on
 * it. The fixed list of years is the gate: a year outside it yields an empty name, and the callers
 * then return empty without querying. Links between editions come from table correncm, read in
 * either direction by one shared helper, which then looks up each linked code's description.
 */
#include "browser/CorrelacaoNCM.h"

#include "platform/dataset/Connection.h"

#include <QSqlQuery>

namespace CorrelacaoNCM {

const QList<Edicao> &Edicoes()
{
    static const QList<Edicao> edicoes = {{QStringLiteral("NCM SH 2012"), 2012},
                                          {QStringLiteral("NCM SH 2007"), 2007},
                                          {QStringLiteral("NCM SH 2002"), 2002},
                                          {QStringLiteral("NCM SH 1996"), 1996},
                                          {QStringLiteral("NCM SH 1992"), 1992}};
    return edicoes;
}

int IndiceDoAno(int ano)
{
    const QList<Edicao> &edicoes = Edicoes();
    for (int i = 0; i < int(edicoes.size()); ++i)
        if (edicoes[i].ano == ano)
            return i;
    return -1;
}

QString getTableName(int ano)
{
    if (IndiceDoAno(ano) < 0)
        return {};
    // 2007 gives "tec_2007", while 2012 gives plain "tec". The year 2012 is also tested in
    // SqlCodigos, so both must change together.
    return ano == 2012 ? QStringLiteral("tec") : QStringLiteral("tec_%1").arg(ano);
}

QString SqlCodigos(int ano)
{
    const QString tabela = getTableName(ano);
    if (tabela.isEmpty())
        return {};
    // DISTINCT covers the pair, so a code with two different descriptions is listed twice.
    return QStringLiteral(
               "SELECT DISTINCT posicao, descricao FROM %1%2 ORDER BY posicao, descricao")
        .arg(tabela, ano == 2012 ? QStringLiteral(" WHERE tipo < 4") : QString());
}

QString Descricao(Connection &db, int ano, const QString &ncm)
{
    // The table name comes from the fixed list of editions, never from the row.
    const QString tabela = getTableName(ano);
    if (tabela.isEmpty())
        return {};
    return db
        .value(QStringLiteral("SELECT descricao FROM %1 WHERE posicao = ? LIMIT 1").arg(tabela),
               {ncm})
        .toString();
}

namespace {

QList<Relacionado> relacionados(Connection &db, const QString &sql, const QString &ncm, int ano)
{
    QList<Relacionado> lista;
    // Bound by place: both callers' statements must test the year first, then the code.
    QSqlQuery q = db.select(sql, {ano, ncm});
    while (q.next()) {
        Relacionado r;
        r.ano = q.value(0).toInt();
        r.ncm = q.value(1).toString();
        lista << r;
    }
    // Links may lead to different editions, hence different tables, so each description takes its
    // own query.
    for (Relacionado &r : lista)
        r.descricao = Descricao(db, r.ano, r.ncm);
    return lista;
}

} // namespace

QList<Relacionado> Sucessores(Connection &db, const QString &ncm, int ano)
{
    return relacionados(
        db,
        QStringLiteral("SELECT ano2, ncm2 FROM correncm WHERE ano1 = ? AND ncm1 = ? ORDER BY id"),
        ncm, ano);
}

QList<Relacionado> Antecessores(Connection &db, const QString &ncm, int ano)
{
    // The mirror of Sucessores: the given code is matched on the second side and the first is
    // returned.
    return relacionados(
        db,
        QStringLiteral("SELECT ano1, ncm1 FROM correncm WHERE ano2 = ? AND ncm2 = ? ORDER BY id"),
        ncm, ano);
}

} // namespace CorrelacaoNCM

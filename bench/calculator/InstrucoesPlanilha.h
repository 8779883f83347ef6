/*
 * Builds two SQL scripts as strings and prints one timing comparison; nothing here runs a query.
 * The scripts pair planilha, item and debito with the working tables planilhatual, itematual and
 * debitoatual: the first copies saved rows into the station's working rows, the second writes
 * those back. The second therefore needs working rows already in place for the same id. Column
 * lists come from TabelasPlanilha and pass through colunasPlanilha.
 */
#pragma once

// What the worksheet benchmarks share: the statements a worksheet's opening and its save in
// place run, for worksheet `id` of client '0' at station 'st', which they hand the `mariadb`
// client as the yardstick, and how they print a step next to it.

#include "calculator/TabelasPlanilha.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <tuple>

namespace bench {

// Drops IP and CLIENTE in any letter case because both INSERT builders add those columns
// themselves; named twice, they would make the statement fail. Order is kept: ID, IP, TIPO gives
// `ID`, `TIPO`.
inline QString colunasPlanilha(const QStringList &nomes)
{
    QStringList out;
    for (const QString &c : nomes)
        if (c.compare(QLatin1String("IP"), Qt::CaseInsensitive) != 0 &&
            c.compare(QLatin1String("CLIENTE"), Qt::CaseInsensitive) != 0)
            out << QLatin1Char('`') + c + QLatin1Char('`');
    return out.join(QStringLiteral(", "));
}

// Opening: the station's rows cleared, the saved worksheet found and copied, its rows read and
// the name lists.
inline QString aberturaPlanilha(int id, const QString &codigo)
{
    QString sql;
    for (const char *t : {"planilhatual", "itematual", "debitoatual"})
        sql += QStringLiteral("DELETE FROM %1 WHERE cliente = '0' AND ip = 'st';")
                   .arg(QLatin1String(t));
    // The null-safe <=> makes NOT (ip <=> 'st') true for a row whose ip is NULL; a plain <> would
    // yield NULL and miss it.
    sql += QStringLiteral("SELECT ID, TIPO, CLIENTE FROM planilha WHERE codigo = '%1' LIMIT 1;"
                          "SELECT 1 FROM planilhatual WHERE codigo = '%1' AND NOT (ip <=> 'st') "
                          "LIMIT 1;")
               .arg(codigo);
    const std::tuple<const char *, const char *, QStringList, const char *> copias[] = {
        {"planilha", "planilhatual", TabelasPlanilha::ColunasCabecalho(), "ID"},
        {"item", "itematual", TabelasPlanilha::ColunasItem(), "PLANILHA"},
        {"debito", "debitoatual", TabelasPlanilha::ColunasDebito(), "Planilha"},
    };
    for (const auto &[de, para, nomes, chave] : copias)
        sql += QStringLiteral("INSERT INTO `%1` (%2, `CLIENTE`, `IP`) SELECT %2, '0', 'st' FROM "
                              "`%3` WHERE `%4` = %5 AND `CLIENTE` <=> '0';")
                   .arg(QLatin1String(para), colunasPlanilha(nomes), QLatin1String(de),
                        QLatin1String(chave))
                   .arg(id);
    sql += QStringLiteral("SELECT * FROM planilhatual WHERE cliente = '0' AND ip = 'st';"
                          "SELECT * FROM itematual WHERE ip = 'st' AND planilha = %1;"
                          "SELECT * FROM debitoatual WHERE ip = 'st' AND planilha = %1;"
                          "SELECT DISTINCT nomepl FROM planilha ORDER BY nomepl;"
                          "SELECT DISTINCT usuario FROM planilha ORDER BY usuario;")
               .arg(id);
    return sql;
}

// The save in place: the mark, the new rows written under the negative number, the earlier
// ones deleted, the new ones renumbered, the mark removed.
inline QString gravacaoPlanilha(int id, const QString &codigo)
{
    QString sql =
        QStringLiteral(
            "SELECT PLANILHA FROM gravacaopendente WHERE CLIENTE = '0' AND IP = 'st';"
            "SELECT COUNT(*) FROM planilhatual WHERE CLIENTE = '0' AND IP = 'st' AND ID = %1;"
            "INSERT INTO gravacaopendente (CLIENTE, IP, PLANILHA, DESTINO, CODIGO, FASE, INICIO) "
            "VALUES ('0', 'st', %1, %1, '%2', 0, NOW());")
            .arg(id)
            .arg(codigo);
    const std::tuple<const char *, const char *, QStringList, const char *, const char *>
        tabelas[] = {
            {"debitoatual", "debito", TabelasPlanilha::ColunasDebito(), "Planilha", "ip"},
            {"itematual", "item", TabelasPlanilha::ColunasItem(), "PLANILHA", "IP"},
            {"planilhatual", "planilha", TabelasPlanilha::ColunasCabecalho(), "ID", "IP"},
        };
    // For id 15000 the copies go in under -15000, so they sit beside the saved rows without mixing
    // with them. This needs a positive id: with 0 both numbers are the same.
    for (const auto &[de, para, nomes, chave, ip] : tabelas) {
        QStringList sem = QStringList(nomes);
        // The key is named separately in the INSERT, with the negated id as its value. removeAll
        // compares case-sensitively, so the key must be spelt here as in its column list.
        sem.removeAll(QLatin1String(chave));
        sql += QStringLiteral("INSERT INTO `%1` (%2, `%3`, `CLIENTE`, `%4`) SELECT %2, -%6, '0', "
                              "'st' FROM `%5` WHERE `CLIENTE` = '0' AND `%4` = 'st' AND `%3` = "
                              "%6;")
                   .arg(QLatin1String(para), colunasPlanilha(sem), QLatin1String(chave),
                        QLatin1String(ip), QLatin1String(de))
                   .arg(id);
    }
    // FASE turns 1 once every copy is written and before the first delete, so the mark tells
    // whether the saved rows may already be partly gone. Deleting has to precede renumbering, or
    // the deletes would take the new rows too. The deletes ignore the station, as saved rows can
    // carry another IP; the renumbering touches this station's rows.
    sql += QStringLiteral("UPDATE gravacaopendente SET FASE = 1 WHERE CLIENTE = '0' AND IP = 'st';"
                          "DELETE FROM debito WHERE CLIENTE = '0' AND Planilha = %1;"
                          "DELETE FROM item WHERE CLIENTE = '0' AND PLANILHA = %1;"
                          "DELETE FROM planilha WHERE CLIENTE = '0' AND ID = %1;"
                          "UPDATE debito SET Planilha = %1 WHERE CLIENTE = '0' AND ip = 'st' "
                          "AND Planilha = -%1;"
                          "UPDATE item SET PLANILHA = %1 WHERE CLIENTE = '0' AND IP = 'st' AND "
                          "PLANILHA = -%1;"
                          "UPDATE planilha SET ID = %1 WHERE CLIENTE = '0' AND IP = 'st' AND ID "
                          "= -%1;"
                          "DELETE FROM gravacaopendente WHERE CLIENTE = '0' AND IP = 'st';")
               .arg(id);
    return sql;
}

inline void mostraPasso(const char *titulo, int runs, double janela, double cliente)
{
    std::printf("%s, median of %d:\n", titulo, runs);
    std::printf("  window:                %8.2f ms\n", janela);
    std::printf("  mariadb client:        %8.2f ms\n", cliente);
    // Above 1 the window is slower than the client: 30 ms against 10 ms prints 3.00. cliente must
    // not be zero.
    std::printf("  ratio:                 %8.2f\n", janela / cliente);
}

} // namespace bench

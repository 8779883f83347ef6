/*
 * Checks the tariff database that the test server builds from the schema: engine, collation, keys,
 * column layout and the fixture rows other tests rely on. The database is reset once, before the
 * first test, and the tests then share it, so a test that inserts rows deletes them again. Most
 * checks ask information_schema or run a counting query through the DbQuery helpers and compare
 * the answer as text or as a list. Several tests are table-driven, with a _data slot supplying one
 * row per table or query.
 */
#include "DbQuery.h"

#include <QDate>
#include <QTest>

using namespace dbquery;

namespace {

// The exact set of tables the schema may create. It drives the engine check, the row counts around
// a second load and the comparison in noOtherTables, so a table added to or dropped from the
// schema must be changed here too. The order is free, because the comparison sorts a copy.
const QStringList kTables = {
    // tariff, notes, texts
    "tec", "ii", "ipi", "icms", "dumping", "gatt", "sgpc", "secex", "nve", "mercosul", "pis",
    "cide", "tau", "anvisa", "mapa", "convergencia", "system", "notas", "sumario", "regras", "nesh",
    "tec_ingles", "tec_espanhol", "dicas", "siscomex",
    // agreements, index, editions, history
    "aladi", "paises", "msg", "indice", "tec_2007", "tec_2002", "tec_1996", "tec_1992", "correncm",
    "retrodesc", "retrotec", "retroobs", "retroii", "retroipi", "retropis", "retrocofins",
    // bulletins, currencies, per-user
    "informe", "legislacao", "icmsregional", "mensagens", "codpais", "codfator", "codmoeda",
    "codresumo", "favoritos", "usuariomail",
    // worksheets
    "planilha", "planilhatual", "item", "itematual", "debito", "debitoatual", "ids", "planilhacfg",
    "gravacaopendente"};

// The browser's tariff query, column for column.
const char *const kBrowserQuery =
    "SELECT posicao, tipo, ant, c, cod, naladi, descricao, ii, obsii, ipi, obsipi, icms, obsicms, "
    "dumping, obsdumping, gatt, obsgatt, sgpc, obssgpc, secex, obssecex, nve, obsnve, aladi, "
    "obsaladi, obsex, mercosul, obsmercosul, datainc, conv, bk, um, obstau, pis, obspis, "
    "confins, obsconfins, cide, obscide, nex, tsiscomex, tobssiscomex, tobsanvisa, tobsmapa "
    "FROM tec WHERE posicao LIKE ? ORDER BY posicao, tipo, ant";

// Builds the name of a year's column by dropping the first digit of the year: 1998 gives "x998"
// and 2025 gives "x025".
QString yearColumn(int year)
{
    return QLatin1Char('x') + QString::number(year).mid(1, 3);
}

// The name is pasted between backticks because an identifier cannot be bound as a parameter. The
// quoting also keeps a name such as system from being read as a keyword.
int rowCount(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)).toInt();
}

} // namespace

class tst_Schema : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class, not before each test. A row left behind by one test would
    // therefore show up in the counts of another.
    void initTestCase() { TestServer::instance().resetDatabase(); }

    void everyTableIsMyIsamWithUnicodeCollation_data()
    {
        // One row per table, so a failure names the table and the remaining tables are still
        // checked.
        QTest::addColumn<QString>("table");
        for (const QString &table : kTables)
            QTest::newRow(qPrintable(table)) << table;
    }
    void everyTableIsMyIsamWithUnicodeCollation()
    {
        QFETCH(QString, table);
        // Here the table name is data in information_schema and not an identifier, so it can be
        // bound.
        QSqlQuery query = run(QStringLiteral("SELECT engine, table_collation FROM "
                                             "information_schema.tables WHERE table_schema = "
                                             "'tec' AND table_name = ?"),
                              {table});
        QVERIFY2(query.next(), "table missing");
        QCOMPARE(query.value(0).toString(), QStringLiteral("MyISAM"));
        QCOMPARE(query.value(1).toString(), QStringLiteral("utf8mb4_unicode_ci"));
    }

    void noOtherTables()
    {
        // kTables is constant, so a copy is sorted. The result of tables() is compared as it
        // comes, which means it has to arrive in the same sorted order.
        QStringList expected = kTables;
        expected.sort();
        QCOMPARE(tables(), expected);
    }

    void everyTextColumnUsesTheUnicodeCollation()
    {
        // Asks for the offenders and expects none. Numeric and date columns have a NULL collation,
        // for which the <> comparison is not true, so they drop out by themselves.
        QCOMPARE(column("SELECT CONCAT(table_name, '.', column_name) FROM "
                        "information_schema.columns WHERE table_schema = 'tec' AND "
                        "collation_name <> 'utf8mb4_unicode_ci'"),
                 QStringList());
    }

    void loadingTheSchemaAgainKeepsEveryRow()
    {
        // Counts are taken before the second load and compared after it. A load that recreated a
        // table would lower its count, and one that inserted the fixture rows twice would raise
        // it.
        QMap<QString, int> before;
        for (const QString &table : kTables)
            before[table] = rowCount(table);
        TestServer::instance().loadSchema();
        for (const QString &table : kTables)
            QCOMPARE(rowCount(table), before[table]);
        // The row counts alone would not notice a table that the second load added.
        QCOMPARE(tables().size(), kTables.size());
    }

    // The set-up loads the schema again over an older installation: its additions and debits,
    // keyed by station and worksheet only, get the key that reaches one row.
    void loadingTheSchemaAgainKeysOlderTablesByRow()
    {
        TestServer &s = TestServer::instance();
        // The older keys must be in place before the schema is loaded, since the test is about
        // that load replacing them.
        s.useOlderWorksheetKeys();
        s.loadSchema();
        // Produces one line per index, with its columns in key order. The two secondary indexes
        // are left out, so each of the four tables must yield exactly one line; a leftover older
        // key would add another.
        QCOMPARE(column("SELECT CONCAT(table_name, ':', GROUP_CONCAT(column_name ORDER BY "
                        "seq_in_index)) FROM information_schema.statistics WHERE table_schema = "
                        "'tec' AND table_name IN ('item', 'itematual', 'debito', 'debitoatual') "
                        "AND index_name NOT IN ('item_planilha', 'debito_planilha') GROUP BY "
                        "table_name, index_name ORDER BY table_name"),
                 QStringList({"debito:CLIENTE,ip,Planilha,id", "debitoatual:CLIENTE,ip,Planilha,id",
                              "item:CLIENTE,IP,PLANILHA,ID", "itematual:CLIENTE,IP,PLANILHA,ID"}));
    }

    void columnCounts_data()
    {
        // A column added to one of these tables must be counted here. The tables item and debito
        // also have working copies, which workingTablesMatchSavedTables holds to the same layout.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("count");
        QTest::newRow("planilha") << "planilha" << 48;
        QTest::newRow("item") << "item" << 101;
        QTest::newRow("debito") << "debito" << 8;
        QTest::newRow("ids") << "ids" << 5;
        QTest::newRow("planilhacfg") << "planilhacfg" << 13;
        QTest::newRow("tec") << "tec" << 46;
    }
    void columnCounts()
    {
        QFETCH(QString, table);
        QFETCH(int, count);
        QCOMPARE(columnsOf(table).size(), count);
    }

    // Opening and saving copy worksheet rows column by column by position.
    void workingTablesMatchSavedTables_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("working");
        QTest::newRow("headers") << "planilha"
                                 << "planilhatual";
        QTest::newRow("additions") << "item"
                                   << "itematual";
        QTest::newRow("debits") << "debito"
                                << "debitoatual";
    }
    void workingTablesMatchSavedTables()
    {
        QFETCH(QString, saved);
        QFETCH(QString, working);
        // Compares names and order together. The same columns in another order would fail, as a
        // copy by position would then put values into the wrong fields.
        QCOMPARE(columnsOf(working), columnsOf(saved));
    }

    void browserQueryRunsOverEveryColumn()
    {
        // Naming each column makes the query fail if one is missing or renamed. The pattern 01%
        // selects the fixture lines of chapter 01, twelve in all.
        QSqlQuery query = run(QString::fromLatin1(kBrowserQuery), {QStringLiteral("01%")});
        QVERIFY(query.isActive());
        int rows = 0;
        while (query.next())
            ++rows;
        QCOMPARE(rows, 12);
    }

    // Year columns follow Cod directly, in year order, and include this year and the next.
    void convergenceYearColumns()
    {
        // Sorted by ordinal_position because the test is about where the columns stand, not just
        // whether they exist.
        const QStringList columns = column(
            "SELECT column_name FROM information_schema.columns WHERE table_schema = 'tec' AND "
            "table_name = 'convergencia' ORDER BY ordinal_position");
        QCOMPARE(columns.mid(0, 2), QStringList({"C", "Cod"}));
        QCOMPARE(columns.last(), QStringLiteral("tabela"));
        // Leaves out the two leading columns and the final one. With 31 columns, mid(2, 28) takes
        // positions 2 to 29, and position 30 is tabela.
        const QStringList years = columns.mid(2, columns.size() - 3);
        // Position decides the expected year, so a gap or a swap fails at the first wrong column:
        // index 0 must be x998 and index 27 must be x025.
        for (int i = 0; i < years.size(); ++i)
            QCOMPARE(years[i], yearColumn(1998 + i));
        const int year = QDate::currentDate().year();
        QVERIFY(years.contains(yearColumn(year)));
        QVERIFY(years.contains(yearColumn(year + 1)));
        // The column for the current year changes every January, so its name is worked out at run
        // time and placed in the query text.
        QCOMPARE(
            scalar(
                QStringLiteral("SELECT %1 FROM convergencia WHERE cod = 1").arg(yearColumn(year)))
                .toString(),
            QStringLiteral("4"));
    }

    void fixtureRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The fixture's date moves with the calendar, two days behind today, so the expected text
        // is computed instead of written down.
        const QString dou = QDate::currentDate().addDays(-2).toString(QStringLiteral("dd/MM/yyyy"));
        // Each entry pairs a row name with exactly two strings, the query and its expected answer,
        // which the loop below reads as row[0] and row[1]. Some answers depend on SQL rules: DIV
        // drops the remainder, so 40 to 43 bytes of notes all give 10, and the unaccented ACUCARES
        // finds accented text through the collation.
        const QList<std::pair<const char *, QStringList>> cases = {
            {"lookup 0101.21.00",
             {"SELECT COUNT(*) FROM tec WHERE posicao LIKE '0101.21.00' AND tipo <> 50", "1"}},
            {"every kind of line",
             {"SELECT GROUP_CONCAT(DISTINCT tipo ORDER BY tipo) FROM tec",
              "0,1,2,3,5,30,40,41,42,43,50"}},
            {"lines of one position in reading order",
             {"SELECT GROUP_CONCAT(tipo ORDER BY posicao, tipo, ant) FROM tec "
              "WHERE posicao = '8471.30.12'",
              "3,30,40,41,42,43,50"}},
            {"line with ten notes", {"SELECT LENGTH(obsii) DIV 4 FROM tec WHERE c = 11", "10"}},
            {"chapter 01 has notes", {"SELECT COUNT(*) FROM notas WHERE capitulo = '01'", "1"}},
            {"chapter 17 has none", {"SELECT COUNT(*) FROM notas WHERE capitulo = '17'", "0"}},
            {"search ignores case and accents",
             {"SELECT COUNT(*) FROM tec WHERE descricao LIKE '%ACUCARES%'", "4"}},
            {"ordering of positions",
             {"SELECT GROUP_CONCAT(posicao ORDER BY posicao, tipo, ant) FROM tec WHERE "
              "posicao LIKE '0101%'",
              "0101,0101.2,0101.21.00,0101.29.00,0101.30.00,0101.90.00"}},
            {"favourites of the station",
             {"SELECT COUNT(*) FROM favoritos WHERE ip = '0.0.0.0' AND cliente = '0'", "3"}},
            {"additions of a saved worksheet",
             {"SELECT COUNT(*) FROM item WHERE PLANILHA = 10001", "3"}},
            {"debits of a saved worksheet",
             {"SELECT COUNT(*) FROM debito WHERE Planilha = 10001", "2"}},
            {"typed rates", {"SELECT MOEDA IS NULL FROM planilha WHERE ID = 10001", "1"}},
            {"D.O.U. date", {"SELECT Conteudo FROM `system` WHERE COD = 6", dou}},
            {"help topics", {"SELECT COUNT(*) FROM `system` WHERE COD BETWEEN 84 AND 99", "14"}},
            {"no tip flag", {"SELECT COUNT(*) FROM `system` WHERE COD = 25", "0"}},
            {"US dollar", {"SELECT codigo FROM codpais WHERE cod = 42", "220"}},
            {"dollar rate of today",
             {"SELECT fator FROM codfator WHERE codpais = 42 AND CURDATE() BETWEEN dtini AND "
              "dtfim",
              "5,0000"}},
            {"dollar rates for the quick strip",
             {"SELECT COUNT(*) >= 10 FROM codfator WHERE codpais = 42", "1"}},
            {"rich text kept byte for byte",
             {"SELECT Descricao FROM msg WHERE Cod = 1",
              "{\\rtf1\\ansi\\deff0 Margem sujeita a certificado de origem.\\par}"}},
        };
        for (const auto &[name, row] : cases)
            QTest::newRow(name) << row[0] << row[1];
    }
    void fixtureRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // Every answer is compared as text, so a count is written "3" and a true condition "1".
        QCOMPARE(scalar(sql).toString(), expected);
    }

    // Programs post rows with only some columns set and read NULL as empty.
    void partialRowsAreAccepted_data()
    {
        // Each insert comes with the statement that removes its row. Without it, the extra
        // favourite would turn the three that fixtureRows expects into four.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("cleanup");
        QTest::newRow("favourite") << "INSERT INTO favoritos (c, posicao, ip, cliente) VALUES "
                                      "(5, '0101.29.00', '0.0.0.0', '0')"
                                   << "DELETE FROM favoritos WHERE c = 5";
        QTest::newRow("tip flag") << "INSERT INTO `system` (COD, Descricao, Conteudo) VALUES "
                                     "(25, 'Exibir dica ao iniciar a tec', '0')"
                                  << "DELETE FROM `system` WHERE COD = 25";
        QTest::newRow("working header")
            << "INSERT INTO planilhatual (ID, CODIGO, IP, CLIENTE) VALUES "
               "(10002, '0000010002', '0.0.0.0', '0')"
            << "DELETE FROM planilhatual WHERE ID = 10002";
        QTest::newRow("counter row") << "INSERT INTO ids (idPlanilha, idItem, idDiversos, "
                                        "cliente) VALUES (1, 1, 1, '12')"
                                     << "DELETE FROM ids WHERE cliente = '12'";
    }
    void partialRowsAreAccepted()
    {
        QFETCH(QString, insert);
        QFETCH(QString, cleanup);
        // A query is active after it has executed successfully, so this fails if a column left out
        // of the insert has neither a default nor permission to be NULL.
        QVERIFY(run(insert).isActive());
        QVERIFY(run(cleanup).isActive());
    }
};

// The tests open no windows, so a core application without a GUI is enough. The moc file is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_Schema.moc"

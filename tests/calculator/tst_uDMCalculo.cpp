/*
 * Runs TdmCalculo end to end against a real database server: starting it, numbering and copying
 * worksheets, looking up exchange rates, deleting, and keeping defaults per station. init() puts
 * the database and the DATABASE/Base setting back before each test and each data row, so a test
 * changes tables or settings first and only then calls startCalculo, which sees those changes.
 * Results are checked twice where it matters: through the object's own datasets, and by SQL on the
 * tables behind them. Expected numbers such as 10002 follow from the rows the reset leaves, so a
 * change in that data moves them. Two tests run a pair of stations in parallel threads, through
 * duasEstacoes.
 */
#include "DravikDb.h"

#include "calculator/NetworkTools.h"
#include "calculator/Numeracao.h"
#include "common/Cripto.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"

#include <QSet>
#include <QSqlRecord>
#include <QTest>
#include <QThread>
#include <functional>
#include <latch>
#include <mutex>

namespace {

// The code is the worksheet's ID 10001 padded with zeros to ten digits; tests reach the child rows
// by that ID and the worksheet by this text.
const QString kSaved = QStringLiteral("0000010001"); // three additions, two debits

// Every column of the rows `sql` returns, as text, one row per entry.
QStringList rows(const QString &sql)
{
    // Comparing two tables needs a form that ignores layout: names go to upper case, the
    // name=value pairs are sorted within a row, and the rows are sorted among themselves. A query
    // can therefore do without ORDER BY, and tables with their columns in another order still
    // compare equal. A NULL reads as empty text, so it looks the same as an empty string.
    QSqlQuery q(TestServer::instance().connection());
    // A failed query yields its own text as the single entry. Callers compare queries that name
    // different tables, so two failures do not pass as equal rows.
    if (!q.exec(sql))
        return {QStringLiteral("failed: ") + sql};
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.record().fieldName(i).toUpper() + QLatin1Char('=') + q.value(i).toString();
        values.sort();
        out << values.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Runs `vez` in two threads at once, each a station of client 0 ("st-0", "st-1") on a
// connection of its own. Returns the stations' failures, empty when there were none.
QString duasEstacoes(const std::function<void(TdmCalculo &dm, int estacao)> &vez)
{
    // Each thread writes only its own slot of `failure`, and the slots are read after both threads
    // have ended, so they need no lock. The mutex covers the starts alone.
    std::mutex starting;
    std::latch ready(2);
    QString failure[2];
    auto station = [&](int n) {
        // Tells the handler whether this station has already used its count on the latch. It is
        // set before arrive_and_wait, so a failure later, inside `vez`, does not count down a
        // second time; a latch must not go below zero.
        bool arrived = false;
        try {
            std::unique_ptr<TdmCalculo> dm;
            {
                // Starts run one after the other. The lock ends with this block, before the latch:
                // a station that waited there with the lock held would keep the other from
                // starting, and both would hang. The object is created and destroyed in the thread
                // that uses it, as Qt requires of SQL connections.
                std::lock_guard lock(starting);
                dm = startCalculo({QStringLiteral("0"), QStringLiteral("st-%1").arg(n)});
            }
            arrived = true;
            // Neither station begins its work until both are connected, so the two runs of `vez`
            // overlap instead of following each other.
            ready.arrive_and_wait();
            vez(*dm, n);
        } catch (const TecError &e) {
            failure[n] = e.message();
            if (!arrived)
                ready.count_down(); // the other station does not wait for this one
        }
    };
    std::unique_ptr<QThread> a(QThread::create(station, 0));
    std::unique_ptr<QThread> b(QThread::create(station, 1));
    a->start();
    b->start();
    // The limit is five minutes for each thread, so that a deadlock between stations shows up as a
    // failure text and not as a test run without end.
    if (!a->wait(300000) || !b->wait(300000))
        return QStringLiteral("the stations did not end");
    return failure[0] + failure[1];
}

} // namespace

// Qt Test runs the private slots in order. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row, with init() before each of these runs.
class tst_uDMCalculo : public QObject
{
    Q_OBJECT

    QString originalBase;

private slots:
    // Runs once, before all tests. The setting is read after the server is up, so the value that
    // init() restores is the one in force for that server. It is kept exactly as stored, without
    // decoding.
    void initTestCase()
    {
        TestServer::instance();
        originalBase = ReadIni(QStringLiteral("DATABASE"), QStringLiteral("Base"), {});
    }
    // The setting lies outside the database, so resetting the tables does not undo a test that
    // pointed it elsewhere; it has to be written back separately.
    void init()
    {
        TestServer::instance().resetDatabase();
        GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Base"), originalBase);
    }

    // The first argument is the client and the second the station key. A missing or empty client
    // counts as "0", and a missing station key falls back to the machine's address.
    void startsWithTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("ip"); // empty: the machine's address
        QTest::newRow("none") << QStringList{} << "0"
                              << "";
        QTest::newRow("client only") << QStringList{"7"} << "7"
                                     << "";
        QTest::newRow("empty client") << QStringList{"", "st-1"} << "0"
                                      << "st-1";
        QTest::newRow("both") << QStringList{"12", "st-2"} << "12"
                              << "st-2";
    }
    void startsWithTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, cliente);
        QFETCH(QString, ip);
        auto dm = startCalculo(arguments);
        QCOMPARE(dm->Cliente(), cliente);
        QCOMPARE(dm->IP(), ip.isEmpty() ? GetLocalIP() : ip);
        QVERIFY(!dm->IP().isEmpty());
        // After a start the working tables are already open; the other tests use them without
        // opening anything themselves.
        QVERIFY(dm->Planilha().isActive() && dm->tbPlanilhaAtu().isActive() &&
                dm->tbItensAtu().isActive() && dm->tbDiversosAtu().isActive() &&
                dm->ids().isActive() && dm->PlanilhaCFG().isActive());
        // The default passed to ReadIni is empty, so a non-empty answer means that an entry for
        // this application exists.
        QVERIFY(!ReadIni(QStringLiteral("VERSOES"), GetAppName() + QStringLiteral(".exe"), {})
                     .isEmpty());
    }

    // The client becomes part of the worksheet numbers, so it must be numeric and short: six
    // digits are already too many. The station key of 21 characters is refused as well, not cut,
    // since two stations cut to the same key would share their working rows.
    void refusesWhatItCannotNumberOrKey_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("client too long") << QStringList{"123456"} << "123456";
        QTest::newRow("client not a number") << QStringList{"A1"} << "A1";
        QTest::newRow("station key too long")
            << QStringList{"1", "123456789012345678901"} << "123456789012345678901";
    }
    void refusesWhatItCannotNumberOrKey()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        try {
            startCalculo(arguments);
            QFAIL("started");
        } catch (const TecError &e) {
            // The message has to quote the refused argument, so that the user can see which one
            // was wrong.
            QVERIFY2(e.message().contains(text), qPrintable(e.message()));
        }
    }

    // The installation's own database lists every client's worksheets however the settings
    // spell its name; another database lists the client's own.
    void clientFilterFollowsTheDatabaseName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("filtra");
        QTest::newRow("tec") << "tec" << false;
        QTest::newRow("TEC") << "TEC" << false;
        QTest::newRow("Tec") << "Tec" << false;
        QTest::newRow("another database") << "tec_outra" << true;
    }
    void clientFilterFollowsTheDatabaseName()
    {
        QFETCH(QString, base);
        QFETCH(bool, filtra);
        TestServer &s = TestServer::instance();
        // Gives one of the two saved worksheets to client 5. The unfiltered list then has 2 rows
        // and the filtered one 1. This runs before the copy below, so tec_outra receives the
        // changed row too.
        s.exec(QStringLiteral("UPDATE planilha SET CLIENTE = '5' WHERE CODIGO = '0000010001'"));
        if (base == QLatin1String("tec_outra")) {
            // A database left by an earlier run would make CREATE DATABASE fail.
            s.exec(QStringLiteral("DROP DATABASE IF EXISTS tec_outra"));
            s.exec(QStringLiteral("CREATE DATABASE tec_outra"));
            QSqlQuery tabelas(s.connection());
            QVERIFY(tabelas.exec(QStringLiteral(
                "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'tec'")));
            while (tabelas.next()) {
                const QString t = tabelas.value(0).toString();
                // LIKE copies the columns and indexes but no rows, so the INSERT that follows is
                // needed to fill the table.
                s.exec(QStringLiteral("CREATE TABLE tec_outra.%1 LIKE tec.%1").arg(t));
                s.exec(QStringLiteral("INSERT INTO tec_outra.%1 SELECT * FROM tec.%1").arg(t));
            }
            for (const char *host : {"localhost", "127.0.0.1"})
                s.exec(QStringLiteral("GRANT ALL ON tec_outra.* TO '%1'@'%2'")
                           .arg(s.user(), QLatin1String(host)));
        }
        // The setting holds the name encrypted with kChaveConfig, and the start reads it, so it
        // must be written in that form and before startCalculo.
        GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Base"), EnCript(base, kChaveConfig));
        auto dm = startCalculo({QStringLiteral("5"), QStringLiteral("st")});
        QCOMPARE(dm->FiltraCliente(), filtra);
        QCOMPARE(dm->Planilha().recordCount(), filtra ? 1 : 2);
        // The search by code obeys the same filter as the list: the other client's worksheet 10000
        // is found only without the filter, while client 5's own is found in every case.
        QCOMPARE(dm->LocalizaPlanilha(QStringLiteral("0000010000")).has_value(), !filtra);
        QVERIFY(dm->LocalizaPlanilha(kSaved));
    }

    void connectionFailureNamesTheHost()
    {
        // The server answers but has no such database, so the start fails while connecting. The
        // message is expected to begin with the host, not with the database name.
        GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Base"),
                 EnCript(QStringLiteral("nao_existe"), kChaveConfig));
        try {
            startCalculo({});
            QFAIL("connected");
        } catch (const TecError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral(
                         "Ocorreu um erro ao tentar conectar ao servidor :127.0.0.1")),
                     qPrintable(e.message()));
        }
    }

    // Older installations lack OutrasAFRMM and the CLIENTE columns, and their additions and
    // debits have a station key without the row number; the legacy planilhaatual is upgraded
    // where it exists and skipped where it does not.
    void upgradesOlderTables_data()
    {
        QTest::addColumn<bool>("legacyTable");
        QTest::newRow("without planilhaatual") << false;
        QTest::newRow("with planilhaatual") << true;
    }
    void upgradesOlderTables()
    {
        QFETCH(bool, legacyTable);
        TestServer &s = TestServer::instance();
        // The tables are taken back to their older form before the start, because it is the start
        // that upgrades them.
        s.useOlderWorksheetKeys();
        for (const char *t : {"planilha", "planilhatual", "item", "itematual"})
            s.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN OutrasAFRMM").arg(QLatin1String(t)));
        for (const char *t : {"debito", "debitoatual", "ids", "planilhacfg"})
            s.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN CLIENTE").arg(QLatin1String(t)));
        // The name has a double "a" and differs by that one letter from the working table
        // planilhatual, which is present in both cases.
        if (legacyTable)
            s.exec(QStringLiteral("CREATE TABLE planilhaatual (ID INT, NOMEPL VARCHAR(40))"));

        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        for (const char *t : {"planilha", "planilhatual", "item", "itematual"})
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                           "TABLE_SCHEMA = 'tec' AND TABLE_NAME = '%1' AND "
                                           "COLUMN_NAME = 'OutrasAFRMM'")
                                .arg(QLatin1String(t)))
                         .toInt(),
                     1);
        // Two columns are created above and the upgrade adds one, which makes 3. A count of 0
        // proves that the start does not create the table where it was absent.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                       "TABLE_SCHEMA = 'tec' AND TABLE_NAME = 'planilhaatual'"))
                     .toInt(),
                 legacyTable ? 3 : 0);
        // Rows from before the column belong to client "0".
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM debito WHERE cliente = '0'")).toInt(),
                 3);
        QCOMPARE(scalar(QStringLiteral("SELECT cliente FROM ids WHERE id = 1")).toString(),
                 QStringLiteral("0"));
        // The upgrade keeps the counter row, so numbering goes on at 10002 and does not begin
        // again at 10000.
        QCOMPARE(dm->ProximoContador(TdmCalculo::Contador::Planilha), 10002);
        // A row is written by a key that reaches it alone.
        const QString chaves = QStringLiteral(
            "SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, ':', INDEX_NAME, ':', COLUMN_NAME) ORDER BY "
            "TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX) FROM information_schema.STATISTICS WHERE "
            "TABLE_SCHEMA = 'tec' AND TABLE_NAME IN ('item', 'itematual', 'debito', "
            "'debitoatual') AND INDEX_NAME NOT LIKE '%_planilha'");
        // The list has one table:index:column entry per index column, in key order, so it checks
        // the order of the columns as well as their presence. An additional index on one of these
        // tables would also appear here, unless its name ends in "planilha" and is left out by the
        // LIKE. Names are compared with their case, which is why debito shows "ip" and item "IP".
        QCOMPARE(scalar(chaves).toString(),
                 QStringLiteral("debito:debito_linha:CLIENTE,debito:debito_linha:ip,"
                                "debito:debito_linha:Planilha,debito:debito_linha:id,"
                                "debitoatual:debito_linha:CLIENTE,debitoatual:debito_linha:ip,"
                                "debitoatual:debito_linha:Planilha,debitoatual:debito_linha:id,"
                                "item:item_linha:CLIENTE,item:item_linha:IP,"
                                "item:item_linha:PLANILHA,item:item_linha:ID,"
                                "itematual:item_linha:CLIENTE,itematual:item_linha:IP,"
                                "itematual:item_linha:PLANILHA,itematual:item_linha:ID"));
    }

    void missingTableEndsTheStart()
    {
        // The start must give up when a working table cannot be opened. The error names the
        // dataset, tbPlanilhaAtu, and not the table planilhatual.
        TestServer::instance().exec(QStringLiteral("DROP TABLE planilhatual"));
        try {
            startCalculo({});
            QFAIL("started");
        } catch (const TecError &e) {
            QCOMPARE(e.message(), QStringLiteral("Houve um problema na abertura do calculo. A "
                                                 "messagem de erro é: Erro ao abrir Tabela "
                                                 "tbPlanilhaAtu"));
        }
    }

    // Which row of `ids` numbers the client's rows, and what each start leaves in it.
    void counterRow_data()
    {
        // An empty table gets a row that starts at 10000. A single row serves whichever client
        // asks, so client 7 draws 10002 from it. Once there are two rows, each client needs its
        // own: client 7 finds none, a third row is added and it starts at 10000, while client 3
        // continues at 20000 in the row already there. A NULL counter also starts at 10000.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("firstNumber");
        QTest::newRow("empty table gets a row") << "TRUNCATE TABLE ids"
                                                << "0" << 1 << 10000;
        QTest::newRow("empty table, client 7") << "TRUNCATE TABLE ids"
                                               << "7" << 1 << 10000;
        QTest::newRow("one row serves client 7") << ""
                                                 << "7" << 1 << 10002;
        QTest::newRow("client 7 gets its own row")
            << "INSERT INTO ids (idPlanilha, idItem, idDiversos, cliente) VALUES (20000, 1, 1, '3')"
            << "7" << 3 << 10000;
        QTest::newRow("client 3 finds its row")
            << "INSERT INTO ids (idPlanilha, idItem, idDiversos, cliente) VALUES (20000, 1, 1, '3')"
            << "3" << 2 << 20000;
        QTest::newRow("null counter") << "UPDATE ids SET idPlanilha = NULL"
                                      << "0" << 1 << 10000;
    }
    void counterRow()
    {
        QFETCH(QString, setup);
        QFETCH(QString, cliente);
        QFETCH(int, rowsAfter);
        QFETCH(int, firstNumber);
        if (!setup.isEmpty())
            TestServer::instance().exec(setup);
        auto dm = startCalculo({cliente, QStringLiteral("st")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ids")).toInt(), rowsAfter);
        QCOMPARE(dm->ProximoContador(TdmCalculo::Contador::Planilha), firstNumber);
        QCOMPARE(dm->ProximoContador(TdmCalculo::Contador::Planilha), firstNumber + 1);
        // The stored value is the next number to hand out, not the last one used: after 10002 and
        // 10003 have been taken, it is 10004. The dataset must show this without being reopened by
        // the caller.
        QCOMPARE(dm->ids().field(QStringLiteral("idPlanilha")).asInteger(), firstNumber + 2);
    }

    void exhaustedCounterIsRefused()
    {
        // 99999 is the last number a worksheet may take. Handing it out moves the counter to
        // 100000, and the next call throws and leaves the counter there. A sixth digit would run
        // into the client's part of the worksheet ID.
        TestServer::instance().exec(QStringLiteral("UPDATE ids SET idPlanilha = 99999"));
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        QCOMPARE(dm->ProximoContador(TdmCalculo::Contador::Planilha), 99999);
        QVERIFY_THROWS_EXCEPTION(TecError, dm->ProximoContador(TdmCalculo::Contador::Planilha));
        QCOMPARE(scalar(QStringLiteral("SELECT idPlanilha FROM ids")).toInt(), 100000);
        // 2147483647 is the largest signed 32-bit value. The item counter could not be moved past
        // it, so the number is refused and not handed out.
        TestServer::instance().exec(QStringLiteral("UPDATE ids SET idItem = 2147483647"));
        QVERIFY_THROWS_EXCEPTION(TecError, dm->ProximoContador(TdmCalculo::Contador::Item));
    }

    // Two stations of one client taking numbers at the same time, each on its own connection.
    void stationsNeverShareANumber()
    {
        constexpr int kTakes = 300;
        QList<qint64> taken[2];
        // Each station appends only to its own list, and the lists are read after both threads
        // have ended, so no lock is needed.
        const QString failure = duasEstacoes([&](TdmCalculo &dm, int n) {
            for (int i = 0; i < kTakes; ++i)
                taken[n] << dm.ProximoContador(TdmCalculo::Contador::Planilha);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QSet<qint64> distinct;
        for (const auto &list : taken)
            for (qint64 v : list)
                distinct.insert(v);
        QCOMPARE(distinct.size(), 2 * kTakes);
        // The set proves that no number was given twice, and the counter that none was skipped:
        // 600 takes from 10002 must leave exactly 10602.
        QCOMPARE(scalar(QStringLiteral("SELECT idPlanilha FROM ids")).toInt(), 10002 + 2 * kTakes);
    }

    // Two stations, each on its own connection, claim the same saved worksheets at the same
    // time. Whatever engine keeps the tables, each worksheet goes to one station only.
    void stationsNeverHoldOneWorksheetTogether_data()
    {
        // Both engines lock whole tables and have no rollback, so a claim cannot rely on a
        // transaction to undo a worksheet taken twice.
        QTest::addColumn<QString>("engine");
        QTest::newRow("MyISAM") << "MyISAM";
        QTest::newRow("Aria") << "Aria";
    }
    void stationsNeverHoldOneWorksheetTogether()
    {
        QFETCH(QString, engine);
        constexpr int kPlanilhas = 100;
        TestServer &s = TestServer::instance();
        // seq_1_to_100 is a virtual table of MariaDB's sequence engine with one row per number. It
        // gives IDs 20001 to 20100 with codes such as 0000020001, the same text that
        // CodigoPlanilha has to build in the loop below.
        s.exec(QStringLiteral("INSERT INTO planilha (ID, CODIGO, CLIENTE, TIPO, NOMEPL) SELECT "
                              "20000 + seq, LPAD(20000 + seq, 10, '0'), '0', 2, 'DISPUTADA' FROM "
                              "seq_1_to_%1")
                   .arg(kPlanilhas));
        for (const char *t :
             {"planilha", "planilhatual", "item", "itematual", "debito", "debitoatual"})
            s.exec(QStringLiteral("ALTER TABLE %1 ENGINE=%2").arg(QLatin1String(t), engine));
        // Confirms that the table really changed its engine; otherwise both cases could pass while
        // testing the same one.
        QCOMPARE(conta(QStringLiteral("information_schema.TABLES"),
                       QStringLiteral("TABLE_SCHEMA = 'tec' AND TABLE_NAME = 'planilhatual' AND "
                                      "ENGINE = '%1'")
                           .arg(engine)),
                 1);

        int claimed[2] = {0, 0};
        // Both stations walk the codes in the same order, so they compete for the same worksheet
        // again and again. CopiaParaTrabalho returns false to the one that comes too late, and
        // only successful claims are counted.
        const QString failure = duasEstacoes([&](TdmCalculo &dm, int n) {
            for (int i = 1; i <= kPlanilhas; ++i) {
                const auto salva = dm.LocalizaPlanilha(CodigoPlanilha(20000 + i));
                if (salva && dm.CopiaParaTrabalho(*salva))
                    ++claimed[n];
            }
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Two checks are needed. The sum alone would still be 100 if one worksheet went to both
        // stations and another to none; this query finds the one held twice, and the sum finds the
        // one lost.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT CODIGO FROM planilhatual "
                                       "GROUP BY CODIGO HAVING COUNT(*) > 1) x"))
                     .toInt(),
                 0);
        QCOMPARE(claimed[0] + claimed[1], kPlanilhas);
    }

    void buscaCotacao_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("cotacao");
        QTest::addColumn<QString>("descMoeda");
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        // Rate periods run from Monday to Sunday. dayOfWeek() is 1 for Monday, so on a Wednesday
        // (3) this goes back 2 days, and on a Monday 0.
        const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
        // No real date looks like this. As the date argument it asks for the rates typed into the
        // open worksheet in place of the published table.
        const QString marker = QStringLiteral("99/99/9999");
        // Before each case the lookup of the real with typed rates leaves 1 and "REAL".
        QTest::newRow("two characters") << "22" << today << false << 1.0 << "REAL";
        QTest::newRow("blank-padded two") << " 22 " << today << false << 1.0 << "REAL";
        QTest::newRow("dollar today") << "220" << today << true << 5.0 << "DOLAR DOS EUA";
        QTest::newRow("euro today") << "978" << today << true << 5.4321 << "EURO";
        QTest::newRow("real from the table") << "790" << today << true << 1.0 << "REAL";
        // This row and the next pin both ends of the period as inclusive.
        QTest::newRow("first day of the period")
            << "220" << monday.toString(QStringLiteral("dd/MM/yyyy")) << true << 5.0
            << "DOLAR DOS EUA";
        QTest::newRow("last day of the period")
            << "220" << monday.addDays(6).toString(QStringLiteral("dd/MM/yyyy")) << true << 5.0
            << "DOLAR DOS EUA";
        QTest::newRow("outside every period") << "220"
                                              << "01/01/1990" << false << 1.0 << "REAL";
        QTest::newRow("not a date") << "220"
                                    << "31/02/2026" << false << 1.0 << "REAL";
        QTest::newRow("unknown currency") << "999" << today << false << 1.0 << "REAL";
        // The typed dollar rate comes from COTACAOUSD, 5.1. The description also differs from the
        // published table's "DOLAR DOS EUA", which shows which path was taken.
        QTest::newRow("typed dollar")
            << "220" << marker << true << 5.1 << "DOLAR DOS ESTADOS UNIDOS";
        // Code 978 equals the worksheet's SWIFT, so COTACAOME, 5.5, applies. In the next row 425
        // does not match it: the call fails and the rate stays at 1, yet the description has
        // already changed to the currency asked for.
        QTest::newRow("typed other currency") << "978" << marker << true << 5.5 << "EURO";
        QTest::newRow("typed, not the other currency")
            << "425" << marker << false << 1.0 << "FRANCO SUICO";
        QTest::newRow("typed, unknown") << "999" << marker << false << 1.0 << "REAL";
    }
    void buscaCotacao()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, data);
        QFETCH(bool, found);
        QFETCH(double, cotacao);
        QFETCH(QString, descMoeda);
        // The row carries the station key and client used for the start below, so it is the open
        // worksheet when the typed rates are asked for. It has to be there before the start.
        TestServer::instance().exec(QStringLiteral(
            "INSERT INTO planilhatual (ID, CODIGO, COTACAOUSD, SWIFT, COTACAOME, IP, CLIENTE) "
            "VALUES (10005, '0000010005', 5.1, '978', 5.5, 'st', '0')"));
        // An older, overlapping dollar period never wins over the current one.
        TestServer::instance().exec(QStringLiteral(
            "INSERT INTO codfator (codpais, fator, dtini, dtfim) VALUES (42, '9,9', CURDATE() - "
            "INTERVAL 60 DAY, CURDATE() + INTERVAL 30 DAY)"));
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        // Sets a known rate and description, so that the failing cases can show that these were
        // left alone.
        QVERIFY(dm->BuscaCotacao(QStringLiteral("790"), QStringLiteral("99/99/9999")));
        QCOMPARE(dm->BuscaCotacao(codigo, data), found);
        QCOMPARE(dm->Cotacao(), cotacao);
        QCOMPARE(dm->DescMoeda(), descMoeda);
    }

    void convergenceOfTheYear()
    {
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        // The column is named "x" and the last three digits of the year: 2026 % 1000 is 26, padded
        // to "x026".
        const QString column =
            QStringLiteral("x%1").arg(QDate::currentDate().year() % 1000, 3, 10, QLatin1Char('0'));
        const bool present =
            scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS "
                                  "WHERE TABLE_SCHEMA = 'tec' AND TABLE_NAME = "
                                  "'convergencia' AND COLUMN_NAME = '%1'")
                       .arg(column))
                .toInt() == 1;
        // The table may have no column for the current year, so the positive half runs only where
        // there is one. The half that follows is certain to run: 1990 would need "x990", and the
        // call must throw.
        if (present) {
            dm->AbreqryANOCONV();
            QCOMPARE(dm->qryANOCONV().fieldNames().value(2).toLower(), column);
        }
        QVERIFY_THROWS_EXCEPTION(TecError, dm->AbreqryANOCONV(QDate(1990, 1, 1)));
    }

    void buscaDescMoeda()
    {
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        // Begins with a value that is no description, so that a call which writes nothing is
        // noticed. An unknown code has to clear the text, not keep the one from the lookup before.
        QString descricao = QStringLiteral("x");
        dm->BuscaDescMoeda(QStringLiteral("220"), descricao);
        QCOMPARE(descricao, QStringLiteral("DOLAR DOS EUA"));
        dm->BuscaDescMoeda(QStringLiteral("999"), descricao);
        QCOMPARE(descricao, QString());
    }

    // Opening copies every column by name; a working table with its columns in another order or
    // without a column still receives each value in its own column.
    void copiesSavedRowsByName_data()
    {
        QTest::addColumn<QString>("alter");
        QTest::newRow("same tables") << "";
        QTest::newRow("columns reordered")
            << "ALTER TABLE planilhatual MODIFY COLUMN NOMEPL VARCHAR(40) AFTER OBS";
        QTest::newRow("column missing") << "ALTER TABLE itematual DROP COLUMN ATUALIZADO";
    }
    void copiesSavedRowsByName()
    {
        QFETCH(QString, alter);
        // The table is changed before the start, because the start opens the working tables and
        // they must be seen in their altered shape.
        if (!alter.isEmpty())
            TestServer::instance().exec(alter);
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        const auto salva = dm->LocalizaPlanilha(kSaved);
        QVERIFY(salva);
        QCOMPARE(salva->tipo, 2);
        dm->CopiaParaTrabalho(*salva);

        // IP and CLIENTE are left out on purpose: the working copy takes them from the station
        // that opens the worksheet, so they may differ from the saved row. They are checked
        // separately below.
        const QString header = QStringLiteral(
            "SELECT ID, CODIGO, NOMEPL, USUARIO, ARQUIVO, MOEDA, COTACAOUSD, SWIFT, COTACAOME, "
            "TIPO, OBS, SEGUROVAL, VALORFOB, PESO FROM %1 WHERE ID = 10001");
        QCOMPARE(rows(header.arg(QStringLiteral("planilhatual"))),
                 rows(header.arg(QStringLiteral("planilha"))));
        QCOMPARE(
            scalar(QStringLiteral("SELECT CONCAT(IP, '/', CLIENTE) FROM planilhatual")).toString(),
            QStringLiteral("st/0"));
        const QString items = QStringLiteral("SELECT ID, ITEM, NCM, TEXTO, PERCII, VALORFOB, "
                                             "QTDE, PESO FROM %1 WHERE PLANILHA = 10001");
        QCOMPARE(rows(items.arg(QStringLiteral("itematual"))),
                 rows(items.arg(QStringLiteral("item"))));
        QCOMPARE(rows(QStringLiteral("SELECT id, Descricao, ValorBR, ip FROM debitoatual")).size(),
                 2);
        // The open datasets must already show the copied rows, one header, three additions and two
        // debits, without the caller reopening them.
        QCOMPARE(dm->tbPlanilhaAtu().recordCount(), 1);
        QCOMPARE(dm->tbItensAtu().recordCount(), 3);
        QCOMPARE(dm->tbDiversosAtu().recordCount(), 2);
        QCOMPARE(dm->Diversos().recordCount(), 2);
    }

    // A debit appended without keys belongs to the open worksheet, this station and client.
    void newRowsTakeTheirKeys()
    {
        auto dm = startCalculo({QStringLiteral("3"), QStringLiteral("st")});
        // The new worksheet becomes the open one, and its ID is what the debit below must receive.
        // The test sets neither Planilha, ip nor CLIENTE itself.
        const int id = dm->NovaPlanilha(TipoPlanilha::AdicoesMultiplas);
        SqlDataset &d = dm->tbDiversosAtu();
        d.append();
        d.setValue(QStringLiteral("id"), 1);
        d.setValue(QStringLiteral("Descricao"), QStringLiteral("FRETE"));
        d.post();
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT(Planilha, '/', ip, '/', CLIENTE) FROM "
                                       "debitoatual"))
                     .toString(),
                 QStringLiteral("%1/st/3").arg(id));
        // The ID joins the client and the counter: 3 * 100000 + 10002 = 310002. This is why two
        // clients can draw on one counter row and why the counter has to stay within five digits.
        QCOMPARE(id, 310002); // the single row of ids serves every client
    }

    // A station clears and checks only its own working rows.
    void stationsKeepTheirOwnWorkingRows()
    {
        auto a = startCalculo({QStringLiteral("0"), QStringLiteral("st-a")});
        auto b = startCalculo({QStringLiteral("0"), QStringLiteral("st-b")});
        // Station b holds the saved worksheet and station a a new one. The question whether a
        // worksheet is in use looks only at other stations, so a is told yes and b, the holder
        // itself, no.
        b->CopiaParaTrabalho(*b->LocalizaPlanilha(kSaved));
        a->NovaPlanilha(TipoPlanilha::AdicoesMultiplas);
        QVERIFY(a->EmUsoPorOutraEstacao(kSaved));
        QVERIFY(!b->EmUsoPorOutraEstacao(kSaved));

        // Clearing goes by the station key, so b's header, three additions and two debits must all
        // survive.
        a->ApagaTrabalhoEstacao();
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM planilhatual WHERE ip = 'st-a'")).toInt(),
            0);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM planilhatual WHERE ip = 'st-b'")).toInt(),
            1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM itematual WHERE ip = 'st-b'")).toInt(),
                 3);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM debitoatual WHERE ip = 'st-b'")).toInt(),
            2);
    }

    void newWorksheets_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QVariant>("siscomex");
        // Only the single-addition type starts with a SISCOMEX value. For the other type the field
        // must be NULL, which the test tells apart from zero.
        QTest::newRow("single") << 1 << QVariant(214.5);
        QTest::newRow("multi") << 2 << QVariant();
    }
    void newWorksheets()
    {
        QFETCH(int, tipo);
        QFETCH(QVariant, siscomex);
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        const int id = dm->NovaPlanilha(TipoPlanilha(tipo));
        QCOMPARE(id, 10002);
        SqlDataset &h = dm->tbPlanilhaAtu();
        QCOMPARE(h.recordCount(), 1);
        QCOMPARE(h.field(QStringLiteral("CODIGO")).asString(), QStringLiteral("0000010002"));
        QCOMPARE(h.field(QStringLiteral("TIPO")).asInteger(), tipo);
        QCOMPARE(h.field(QStringLiteral("SISCOMEX")).value().isNull(), siscomex.isNull());
        if (!siscomex.isNull())
            QCOMPARE(h.field(QStringLiteral("SISCOMEX")).asFloat(), 214.5);
        QCOMPARE(h.field(QStringLiteral("DATAATUAL")).asDate(), QDate::currentDate());
        QCOMPARE(h.field(QStringLiteral("MOEDA")).asDate(), QDate::currentDate());
        QCOMPARE(h.field(QStringLiteral("COTACAOUSD")).asFloat(), 5.0);
        QCOMPARE(h.field(QStringLiteral("COTACAOME")).asFloat(), 5.0);
        // One worksheet takes one number: 10002 was used, so 10003 is next.
        QCOMPARE(scalar(QStringLiteral("SELECT idPlanilha FROM ids")).toInt(), 10003);

        SqlDataset &i = dm->tbItensAtu();
        if (tipo == 1) {
            // The one addition waits in insert state for its form, numbered already.
            QCOMPARE(i.state(), Dataset::State::Insert);
            QCOMPARE(i.field(QStringLiteral("ID")).asInteger(), 10004);
            QCOMPARE(i.field(QStringLiteral("ITEM")).asInteger(), 1);
            // Only NCM is filled in, as a form would do it. Posting must add the worksheet,
            // station and client by itself.
            i.setValue(QStringLiteral("NCM"), QStringLiteral("0101.21.00"));
            i.post();
            QCOMPARE(scalar(QStringLiteral("SELECT CONCAT(PLANILHA, '/', IP, '/', CLIENTE) FROM "
                                           "itematual"))
                         .toString(),
                     QStringLiteral("10002/st/0"));
        } else {
            QCOMPARE(i.recordCount(), 0);
        }
    }

    // No dollar rate for the quotation date: the latest published rate serves.
    void newWorksheetFallsBackToTheLatestDollar()
    {
        // Moves every period back ten whole weeks, so that none covers today. A week that contains
        // today ends at most 6 days ahead and so ends at least 64 days ago after the move.
        TestServer::instance().exec(QStringLiteral("UPDATE codfator SET dtini = dtini - INTERVAL "
                                                   "70 DAY, dtfim = dtfim - INTERVAL 70 DAY"));
        // Gives the newest dollar period a rate of its own, so that 4.5 can only come from that
        // row. The subquery is wrapped in a second one because MySQL does not let an UPDATE select
        // directly from the table it changes.
        TestServer::instance().exec(QStringLiteral(
            "UPDATE codfator SET fator = '4,5' WHERE codpais = 42 AND dtfim = (SELECT m FROM "
            "(SELECT MAX(dtfim) m FROM codfator WHERE codpais = 42) x)"));
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        dm->NovaPlanilha(TipoPlanilha::AdicoesMultiplas);
        const QDate last =
            scalar(QStringLiteral("SELECT MAX(dtfim) FROM codfator WHERE codpais = 42")).toDate();
        // The quotation date becomes the last day of the period used, not today, so that date and
        // rate belong together.
        QCOMPARE(dm->tbPlanilhaAtu().field(QStringLiteral("MOEDA")).asDate(), last);
        QCOMPARE(dm->tbPlanilhaAtu().field(QStringLiteral("COTACAOUSD")).asFloat(), 4.5);
    }

    // A worksheet saved from another station is not this station's to delete: nothing is
    // removed and the caller hears so.
    void deleteReportsWhatItDid()
    {
        // Header, additions and debits of 10001 are all handed to station "st", since a deletion
        // goes by the station key. Worksheet 10000 keeps its own and serves as the one that must
        // be refused.
        TestServer::instance().exec(
            QStringLiteral("UPDATE planilha SET IP = 'st' WHERE CODIGO = '0000010001'"));
        TestServer::instance().exec(
            QStringLiteral("UPDATE item SET IP = 'st' WHERE PLANILHA = 10001"));
        TestServer::instance().exec(
            QStringLiteral("UPDATE debito SET ip = 'st' WHERE Planilha = 10001"));
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        QVERIFY(!dm->ExcluiPlanilha(QStringLiteral("0000010000")));
        // A refusal must leave the additions alone too, not only the header.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM item WHERE PLANILHA = 10000")).toInt(),
                 1);
        QVERIFY(dm->ExcluiPlanilha(kSaved));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM planilha")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM item WHERE PLANILHA = 10001")).toInt(),
                 0);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM debito WHERE Planilha = 10001")).toInt(),
            0);
    }

    void stationDefaults()
    {
        auto dm = startCalculo({QStringLiteral("0"), QStringLiteral("10.0.0.9")});
        // The stored 2 is no "1": unchecked, and stored back as 0.
        PadroesEstacao p = dm->CarregaPadroesEstacao();
        QCOMPARE(p.usuario, QStringLiteral("OUTRA ESTACAO"));
        QVERIFY(!p.siscomex && p.ii);
        // Reading and saving without an edit already changes the stored value from 2 to 0, because
        // the flag passes through a bool.
        dm->GravaPadroesEstacao(p);
        QCOMPARE(scalar(QStringLiteral("SELECT INCIDESISCOMEX FROM planilhacfg WHERE IP = "
                                       "'10.0.0.9'"))
                     .toInt(),
                 0);

        // First use on a station and client: the standard row; two clients keep two rows.
        auto other = startCalculo({QStringLiteral("4"), QStringLiteral("10.0.0.9")});
        // The station key is the same as above but the client is 4, so the row of client 0 must
        // not be found.
        p = other->CarregaPadroesEstacao();
        QVERIFY(p.usuario.isEmpty() && p.cpt && p.ii && p.ipi && p.pis && p.cofins && p.siscomex &&
                !p.arm && !p.afrmm && !p.outros);
        p.usuario = QStringLiteral("ANA");
        p.arm = true;
        other->GravaPadroesEstacao(p);
        // rows() sorts the names within a row, so INCIDEARM comes before USUARIO whatever the
        // order of the SELECT. Client 0 must be unchanged after client 4 has saved.
        QCOMPARE(rows(QStringLiteral("SELECT CLIENTE, USUARIO, INCIDEARM FROM planilhacfg WHERE "
                                     "IP = '10.0.0.9'")),
                 (QStringList{"CLIENTE=0|INCIDEARM=0|USUARIO=OUTRA ESTACAO",
                              "CLIENTE=4|INCIDEARM=1|USUARIO=ANA"}));
    }
};

QTEST_GUILESS_MAIN(tst_uDMCalculo)
#include "tst_uDMCalculo.moc"

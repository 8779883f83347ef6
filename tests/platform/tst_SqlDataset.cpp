#include "platform/Error.h"
#include "platform/dataset/BackgroundRead.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/TestServer.h"

#include <QPluginLoader>
#include <QSqlDriver>
#include <QSqlDriverPlugin>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>

namespace {

// What the table holds now, read past the dataset: "key=value" per row, in key order.
QStringList tableRows(const QString &sql)
{
    QSqlQuery q(TestServer::instance().connection());
    if (!q.exec(sql))
        throw TecError(sql);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "=" + q.value(1).toString();
    return rows;
}

// Every value of every row with its type, in the dataset's order.
QStringList allValues(const Dataset &ds)
{
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row) {
        QStringList values;
        for (int field = 0; field < ds.fieldCount(); ++field) {
            const QVariant v = ds.valueAt(row, field);
            values << QString::fromLatin1(v.typeName()) + (v.isNull() ? "-" : ":" + v.toString());
        }
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Delivers a read whose worker is done, as the programs take it from the message loop.
void deliverWhenDone(BackgroundRead &read)
{
    QVERIFY(QTest::qWaitFor([&] { return read.isFinished(); }, 60000));
    read.deliver();
}

// The MySQL driver under a name of its own, noting the thread each one is made and dropped on.
class DriverWatch : public QSqlDriverCreatorBase
{
public:
    static inline const QString name = QStringLiteral("QMYSQL_VIGIADO");
    static inline QList<QThread *> made, dropped;

    QSqlDriver *createObject() const override
    {
        QSqlDriver *driver = plugin()->create(QStringLiteral("QMYSQL"));
        made << QThread::currentThread();
        QObject::connect(driver, &QObject::destroyed, [] { dropped << QThread::currentThread(); });
        return driver;
    }

private:
    static QSqlDriverPlugin *plugin()
    {
        static QSqlDriverPlugin *found = qobject_cast<QSqlDriverPlugin *>(
            QPluginLoader(Connection::driverPlugin("QMYSQL")).instance());
        return found;
    }
};

} // namespace

class tst_SqlDataset : public QObject
{
    Q_OBJECT

    std::unique_ptr<Connection> db;

    // Working rows keyed by station, worksheet and id, with no primary key, as the
    // worksheet tables are.
    void createItems()
    {
        TestServer &s = TestServer::instance();
        s.exec("DROP TABLE IF EXISTS t_item");
        s.exec("CREATE TABLE t_item (ip VARCHAR(20), planilha INT, id INT, ncm VARCHAR(10), "
               "ii VARCHAR(6), fob DOUBLE, data DATE, obs MEDIUMTEXT) ENGINE=MyISAM");
        s.exec("INSERT INTO t_item VALUES "
               "('10.0.0.1', 1, 1, '0101.21.00', '2', 100.5, '2024-03-01', 'x'),"
               "('10.0.0.1', 1, 2, '0102.29.90', '7,5', NULL, NULL, NULL),"
               "('10.0.0.2', 1, 1, '0201.10.00', 'NT', 30, NULL, ''),"
               "('10.0.0.1', 2, 1, '0301.11.10', '', 40, NULL, NULL)");
    }

    std::unique_ptr<SqlDataset> items(const QString &where = "ip = :ip AND planilha = :id")
    {
        auto ds = std::make_unique<SqlDataset>(*db);
        ds->setSql("SELECT * FROM t_item WHERE " + where + " ORDER BY ip, id");
        ds->setUpdateTable("t_item", {"ip", "planilha", "id"});
        return ds;
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<Connection>();
        TestServer::instance().configure(*db);
    }
    void init() { createItems(); }
    void cleanupTestCase() { db.reset(); }

    void fetchesWithBoundParameters()
    {
        auto ds = items();
        QCOMPARE(ds->parameterNames(), QStringList({"ip", "id"}));
        ds->setParam("IP", "10.0.0.1");
        ds->setParam("id", 1);
        ds->open();
        QCOMPARE(ds->recordCount(), 2);
        QCOMPARE(ds->field("NCM").asString(), QString("0101.21.00"));
        QCOMPARE(ds->field("ii").asFloat(), 2.0);
        QCOMPARE(ds->field("fob").asFloat(), 100.5);
        QCOMPARE(ds->field("data").asDate(), QDate(2024, 3, 1));
        ds->next();
        QCOMPARE(ds->field("ii").asFloat(), 7.5);
        QVERIFY(ds->field("fob").isNull());
        QCOMPARE(ds->field("fob").asFloat(), 0.0);
        QCOMPARE(ds->field("obs").asString(), QString());
        QVERIFY_THROWS_EXCEPTION(TecError, ds->field("missing"));

        // A value is only ever a value.
        ds->close();
        ds->setParam("ip", "x' OR '1'='1");
        ds->open();
        QVERIFY(ds->isEmpty());

        SqlDataset quoted(*db);
        quoted.setSql("SELECT ':nao' AS a, `ip` FROM t_item WHERE id = :id");
        QCOMPARE(quoted.parameterNames(), QStringList{"id"});
    }

    void refreshKeepsTheRowAndSeesNewData()
    {
        auto ds = items("planilha = :id");
        ds->setParam("id", 1);
        ds->open();
        ds->setRecNo(2);
        TestServer::instance().exec("UPDATE t_item SET ncm = 'changed' WHERE ip = '10.0.0.1' "
                                    "AND id = 2");
        ds->refresh();
        QCOMPARE(ds->recNo(), 2);
        QCOMPARE(ds->field("ncm").asString(), QString("changed"));
    }

    void postsByTheKeyOnly()
    {
        auto ds = items("planilha = :id");
        ds->setParam("id", 1);
        ds->open();
        QVERIFY(ds->locate({"ip", "id"}, {"10.0.0.2", 1}));
        ds->setValue("fob", 31.5);
        ds->post();
        QCOMPARE(tableRows("SELECT ip, fob FROM t_item WHERE id = 1 ORDER BY ip, planilha"),
                 QStringList({"10.0.0.1=100.5", "10.0.0.1=40", "10.0.0.2=31.5"}));

        // A key changed during the edit: the row is found by the key it was read with.
        QVERIFY(ds->locate({"ip", "id"}, {"10.0.0.1", 2}));
        ds->setValue("id", 3);
        ds->setValue("data", QDate(2024, 12, 31));
        ds->post();
        QCOMPARE(tableRows("SELECT id, data FROM t_item WHERE ip = '10.0.0.1' AND planilha = 1 "
                           "ORDER BY id"),
                 QStringList({"1=2024-03-01", "3=2024-12-31"}));

        ds->append();
        ds->setValue("ip", "10.0.0.2");
        ds->setValue("planilha", 1);
        ds->setValue("id", 2);
        ds->setValue("ncm", "0201.20.10");
        ds->post();
        ds->locate({"ip", "id"}, {"10.0.0.2", 1});
        ds->remove();
        QCOMPARE(
            tableRows("SELECT ip, ncm FROM t_item WHERE planilha = 1 ORDER BY ip, id"),
            QStringList({"10.0.0.1=0101.21.00", "10.0.0.1=0102.29.90", "10.0.0.2=0201.20.10"}));
    }

    void refusesWritesThatMissTheirRow_data()
    {
        QTest::addColumn<QString>("setUp"); // what another station did meanwhile
        QTest::newRow("row deleted") << "DELETE FROM t_item WHERE ip = '10.0.0.1' AND id = 1";
        QTest::newRow("key no longer unique")
            << "INSERT INTO t_item (ip, planilha, id, ncm) VALUES ('10.0.0.1', 1, 1, 'dup')";
    }
    void refusesWritesThatMissTheirRow()
    {
        QFETCH(QString, setUp);
        auto ds = items();
        ds->setParam("ip", "10.0.0.1");
        ds->setParam("id", 1);
        ds->open();
        TestServer::instance().exec(setUp);
        const QStringList before = tableRows("SELECT ncm, fob FROM t_item ORDER BY ncm");

        ds->setValue("fob", 1);
        QVERIFY_THROWS_EXCEPTION(TecError, ds->post());
        QCOMPARE(ds->state(), Dataset::State::Edit); // the typed value is kept
        ds->cancel();
        QVERIFY_THROWS_EXCEPTION(TecError, ds->remove());
        QCOMPARE(ds->recordCount(), 2);
        QCOMPARE(tableRows("SELECT ncm, fob FROM t_item ORDER BY ncm"), before);
    }

    // A step that rewrites many rows holds its updates and writes them in one statement: each
    // row gets what it changed, of every type, exactly; a row edited twice gets its last values.
    void heldUpdatesWriteEveryRowAtOnce()
    {
        TestServer::instance().exec("INSERT INTO t_item (ip, planilha, id, ncm) SELECT "
                                    "'10.0.0.3', 1, seq, 'n' FROM seq_1_to_30");
        auto ds = items("planilha = :id");
        ds->setParam("id", 1);
        ds->open();
        const auto updates = [this] {
            QSqlQuery q = db->select("SELECT SUM(VARIABLE_VALUE) FROM "
                                     "information_schema.SESSION_STATUS WHERE VARIABLE_NAME IN "
                                     "('Com_update', 'Com_update_multi')");
            return q.next() ? q.value(0).toInt() : -1;
        };
        const int before = updates();
        {
            // The first row written holds a NULL and short texts where later ones hold
            // numbers and longer texts.
            SqlDataset::HeldUpdates held(*ds);
            QVERIFY(ds->locate({"ip", "id"}, {"10.0.0.1", 2}));
            ds->setValue("ii", "1");
            ds->setValue("data", QDate(2025, 1, 31));
            ds->post();
            QVERIFY(ds->locate({"ip", "id"}, {"10.0.0.1", 1}));
            ds->setValue("fob", 1.0 / 3.0);
            ds->setValue("obs", "nova observação");
            ds->post();
            QVERIFY(ds->locate({"ip", "id"}, {"10.0.0.2", 1}));
            ds->setValue("fob", 0.1 + 0.2);
            ds->post();
            ds->setValue("fob", 2e300);
            ds->setValue("ii", "12,5 %");
            ds->setValue("ncm", QVariant());
            ds->post();
            while (ds->locate({"ip", "ncm"}, {"10.0.0.3", "n"})) {
                ds->setValue("ncm", QStringLiteral("n%1").arg(ds->field("id").asInteger()));
                ds->post();
            }
            QCOMPARE(updates(), before); // nothing written yet
            held.write();
        }
        QCOMPARE(updates(), before + 1);
        QCOMPARE(tableRows("SELECT CONCAT_WS('/', ip, id), CONCAT_WS('/', ncm, ii, fob, data, "
                           "obs) FROM t_item WHERE planilha = 1 AND ip < '10.0.0.3' ORDER BY "
                           "ip, id"),
                 QStringList({"10.0.0.1/1=0101.21.00/2/0.3333333333333333/2024-03-01/nova "
                              "observação",
                              "10.0.0.1/2=0102.29.90/1/2025-01-31", "10.0.0.2/1=12,5 %/2e300/"}));
        QCOMPARE(tableRows("SELECT COUNT(*), SUM(ncm = CONCAT('n', id)) FROM t_item WHERE ip = "
                           "'10.0.0.3'"),
                 QStringList{"30=30"});
        QCOMPARE(db->value("SELECT fob FROM t_item WHERE id = 1 AND ip = '10.0.0.1'").toDouble(),
                 1.0 / 3.0);
    }

    // A held update whose row another station deleted or doubled meanwhile refuses the whole
    // step: no row is written and the dataset shows the table again. So does a step that
    // ends without writing.
    void heldUpdatesAreWrittenWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::newRow("row deleted") << "DELETE FROM t_item WHERE ip = '10.0.0.1' AND id = 2";
        QTest::newRow("key no longer unique")
            << "INSERT INTO t_item (ip, planilha, id, ncm) VALUES ('10.0.0.1', 1, 2, 'dup')";
        QTest::newRow("not written") << "";
    }
    void heldUpdatesAreWrittenWholeOrNotAtAll()
    {
        QFETCH(QString, setUp);
        auto ds = items();
        ds->setParam("ip", "10.0.0.1");
        ds->setParam("id", 1);
        ds->open();
        if (!setUp.isEmpty())
            TestServer::instance().exec(setUp);
        const QStringList before = tableRows("SELECT ncm, fob FROM t_item ORDER BY ncm");
        {
            SqlDataset::HeldUpdates held(*ds);
            for (ds->first(); !ds->eof(); ds->next()) {
                ds->setValue("fob", 7);
                ds->post();
            }
            if (!setUp.isEmpty())
                QVERIFY_THROWS_EXCEPTION(TecError, held.write());
        }
        QCOMPARE(tableRows("SELECT ncm, fob FROM t_item ORDER BY ncm"), before);
        for (ds->first(); !ds->eof(); ds->next())
            QVERIFY(ds->field("fob").asFloat() != 7);
    }

    void writesOnlyToRegisteredColumns()
    {
        SqlDataset readOnly(*db);
        readOnly.setSql("SELECT * FROM t_item");
        readOnly.open();
        readOnly.setValue("ncm", "x");
        QVERIFY_THROWS_EXCEPTION(TecError, readOnly.post());
        readOnly.cancel();

        QVERIFY_THROWS_EXCEPTION(TecError, readOnly.setUpdateTable("t_item; DROP TABLE x", {"id"}));
        QVERIFY_THROWS_EXCEPTION(TecError, readOnly.setUpdateTable("t_item", {}));

        SqlDataset joined(*db);
        joined.setSql("SELECT i.*, UPPER(ncm) AS rotulo FROM t_item i");
        joined.setUpdateTable("t_item", {"ip", "planilha", "id"});
        joined.open();
        joined.setValue("rotulo", "x");
        QVERIFY_THROWS_EXCEPTION(TecError, joined.post());
        joined.cancel();

        SqlDataset badKey(*db);
        badKey.setSql("SELECT * FROM t_item");
        badKey.setUpdateTable("t_item", {"ip", "nope"});
        badKey.open();
        badKey.setValue("ncm", "x");
        QVERIFY_THROWS_EXCEPTION(TecError, badKey.post());
        badKey.cancel();

        SqlDataset noTable(*db);
        noTable.setSql("SELECT * FROM t_item");
        noTable.setUpdateTable("t_nothing", {"id"});
        noTable.open();
        QVERIFY_THROWS_EXCEPTION(TecError, noTable.remove());
        QCOMPARE(tableRows("SELECT COUNT(*), 0 FROM t_item"), QStringList{"4=0"});
    }

    void detailFollowsItsMaster()
    {
        TestServer &s = TestServer::instance();
        s.exec("DROP TABLE IF EXISTS t_planilha");
        s.exec("CREATE TABLE t_planilha (ID INT, IP VARCHAR(20)) ENGINE=MyISAM");
        s.exec("INSERT INTO t_planilha VALUES (1, '10.0.0.1'), (1, '10.0.0.2'), (9, 'x')");
        SqlDataset master(*db);
        master.setSql("SELECT * FROM t_planilha ORDER BY IP");
        auto detail = items();
        detail->setMaster(&master);
        QVERIFY(!detail->isActive());
        master.open();
        QCOMPARE(detail->recordCount(), 2);
        detail->setValue("ncm", "typed");
        master.next(); // the detail's edit is posted before it follows
        QCOMPARE(tableRows("SELECT id, ncm FROM t_item WHERE ip = '10.0.0.1' AND planilha = 1 "
                           "ORDER BY id"),
                 QStringList({"1=typed", "2=0102.29.90"}));
        QCOMPARE(detail->recordCount(), 1);
        QCOMPARE(detail->field("ncm").asString(), QString("0201.10.00"));
        master.next();
        QVERIFY(detail->isEmpty());
        master.setFilter([](const Record &) { return false; });
        QVERIFY(detail->isEmpty());
        QVERIFY(detail->param("id").isNull());
        master.close();
        QVERIFY(!detail->isActive());
    }

    // A dataset opened from the rows another one has just read: the values, types and order
    // a read of its own gives, without a statement. Rows that are no longer those read (an
    // edit pending, posted or held and written), rows read for other values of the parameters,
    // or an order only the server knows, are read.
    void opensFromRowsJustRead_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("change"); // made to the source after its read
        QTest::addColumn<bool>("reads");
        QTest::newRow("as read") << QStringList{"id", "ncm"} << QString() << false;
        QTest::newRow("ordered by the server") << QStringList{"fob"} << QString() << true;
        QTest::newRow("edit pending") << QStringList{"id", "ncm"} << "edit" << true;
        QTest::newRow("edit posted") << QStringList{"id", "ncm"} << "post" << true;
        QTest::newRow("edit held and written") << QStringList{"id", "ncm"} << "held" << true;
        QTest::newRow("read for another worksheet") << QStringList{"id", "ncm"} << "other" << true;
    }
    void opensFromRowsJustRead()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, change);
        QFETCH(bool, reads);
        const auto selects = [this] {
            QSqlQuery q = db->select("SELECT VARIABLE_VALUE FROM information_schema."
                                     "SESSION_STATUS WHERE VARIABLE_NAME = 'Com_select'");
            return q.next() ? q.value(0).toInt() : -1;
        };
        auto source = items("planilha = :id");
        source->setParam("id", change == "other" ? 2 : 1);
        source->open();
        const auto ordered = [&] {
            auto ds = std::make_unique<SqlDataset>(*db);
            ds->setSql("SELECT * FROM t_item WHERE planilha = :id");
            ds->setParam("id", 1);
            ds->setOrder(order);
            ds->setUpdateTable("t_item", {"ip", "planilha", "id"});
            return ds;
        };
        if (change == "held") {
            SqlDataset::HeldUpdates juntas(*source);
            source->last();
            source->setValue("ncm", "0000");
            source->post();
            juntas.write();
        } else if (change == "edit" || change == "post") {
            source->last();
            source->setValue("ncm", "0000");
            if (change == "post")
                source->post();
        }
        auto copy = ordered();
        const int before = selects();
        copy->openFrom(*source);
        QCOMPARE(selects() - before - 1 > 0, reads); // the count is a select too
        auto read = ordered();
        read->open();
        QCOMPARE(allValues(*copy), allValues(*read));
        QVERIFY(allValues(*copy) != allValues(*source)); // in its own order
        QCOMPARE(copy->recNo(), 1);
        // Written like rows it read.
        copy->locate({"ip", "id"}, {"10.0.0.2", 1});
        copy->setValue("ncm", "0203");
        copy->post();
        QCOMPARE(tableRows("SELECT id, ncm FROM t_item WHERE ip = '10.0.0.2'"),
                 QStringList{"1=0203"});
    }

    void singleValuesAndSelections()
    {
        QCOMPARE(db->value("SELECT ii FROM t_item WHERE ip = ? AND id = ?", {"10.0.0.1", 2}),
                 QVariant("7,5"));
        const QVariant nulo = db->value("SELECT fob FROM t_item WHERE ncm = ?", {"0102.29.90"});
        QVERIFY(nulo.isValid() && nulo.isNull()); // a NULL column is a row all the same
        QVERIFY(!db->value("SELECT fob FROM t_item WHERE ncm = ?", {"9999"}).isValid());

        QSqlQuery q =
            db->select("SELECT ncm FROM t_item WHERE ip = ? ORDER BY planilha, id", {"10.0.0.1"});
        QStringList ncms;
        while (q.next())
            ncms << q.value(0).toString();
        QCOMPARE(ncms, QStringList({"0101.21.00", "0102.29.90", "0301.11.10"}));

        // The server's message and the statement, as every database failure reads.
        try {
            db->value("SELECT nada FROM t_item");
            QFAIL("no error");
        } catch (const TecError &e) {
            QVERIFY2(e.message().contains("nada") && e.message().contains("Comando"),
                     qPrintable(e.message()));
        }
    }

    // Rows sorted in the program come in exactly the order the server's ORDER BY gives, for
    // codes of digits, dots and capital letters, NULLs and ties; keys the collation orders by
    // its own rules (lower case, blanks, accents, hyphens) are left to the server.
    void orderedInTheProgramAsByTheServer_data()
    {
        QTest::addColumn<QStringList>("positions");
        QTest::newRow("codes") << QStringList{"8471.30.12", "0101",  "01",  "0101.2",
                                              "0101.21.00", "01012", "A1",  "A101.21.00",
                                              "Y9",         "10",    "0101"};
        QTest::newRow("stored in order")
            << QStringList{"01", "0101", "0101.2", "0101.21.00", "0102", "A1"};
        QTest::newRow("NULL and empty") << QStringList{"0102", "", "NULL", "0101"};
        QTest::newRow("collation")
            << QStringList{"0101", "ab", "AB", "Ab", "a b", "á", "a-b", "b", "0101 ", "0101-"};
    }
    void orderedInTheProgramAsByTheServer()
    {
        QFETCH(QStringList, positions);
        TestServer &s = TestServer::instance();
        s.exec("DROP TABLE IF EXISTS t_ordem");
        s.exec("CREATE TABLE t_ordem (c INT, posicao VARCHAR(10), tipo INT, ant INT, "
               "descricao TEXT) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 "
               "COLLATE=utf8mb4_unicode_ci");
        int c = 0;
        for (const QString &p : positions) {
            // Each position with lines of several kinds, NULL kinds and ties among them.
            for (const char *tipo : {"3", "NULL", "1", "3"}) {
                ++c;
                db->execute(
                    QStringLiteral("INSERT INTO t_ordem VALUES (?, %1, %2, %3, 'x')")
                        .arg(p == "NULL" ? "NULL" : "?", QLatin1String(tipo), c % 2 ? "0" : "NULL"),
                    p == "NULL" ? QVariantList{c} : QVariantList{c, p});
            }
        }
        const auto order = [](SqlDataset &ds) {
            QStringList out;
            for (ds.first(); !ds.eof(); ds.next())
                out << ds.field("posicao").asString() + "/" + ds.field("tipo").asString() + "/" +
                           ds.field("ant").asString();
            return out;
        };
        SqlDataset server(*db);
        server.setSql("SELECT * FROM t_ordem ORDER BY posicao, tipo, ant");
        server.open();
        SqlDataset here(*db);
        here.setSql("SELECT * FROM t_ordem WHERE c > :nenhum");
        here.setParam("nenhum", 0);
        here.setOrder({"posicao", "tipo", "ant"});
        here.open();
        QCOMPARE(order(here), order(server));
        QCOMPARE(here.recordCount(), int(positions.size()) * 4);

        // Read by a worker on a connection of its own: the same rows, values and order.
        SqlDataset elsewhere(*db);
        elsewhere.setSql(here.sql());
        elsewhere.setParam("nenhum", 0);
        elsewhere.setOrder({"posicao", "tipo", "ant"});
        BackgroundRead read(elsewhere);
        // Delivered from the worker, without the dataset's connection.
        int connects = 0;
        db->disconnect();
        db->setBeforeConnect([&](Connection &) { ++connects; });
        deliverWhenDone(read);
        db->setBeforeConnect({});
        QCOMPARE(connects, 0);
        QCOMPARE(allValues(elsewhere), allValues(here));
        QCOMPARE(elsewhere.fieldNames(), here.fieldNames());
        QVERIFY_THROWS_EXCEPTION(TecError, here.setOrder({"posicao; DROP TABLE t_ordem"}));
    }

    // A large ordered read on two connections, in two ranges of its first key joined: the rows
    // and the order of a plain read, with NULL keys, ties, and keys only the server can order.
    void readInTwoRangesAsInOne()
    {
        TestServer &s = TestServer::instance();
        s.exec("DROP TABLE IF EXISTS t_grande");
        s.exec("CREATE TABLE t_grande (c INT, posicao VARCHAR(12), tipo INT, ant INT, "
               "descricao TEXT) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 "
               "COLLATE=utf8mb4_unicode_ci");
        s.exec("INSERT INTO t_grande SELECT seq, CASE WHEN seq % 997 = 0 THEN NULL WHEN seq % "
               "1009 = 0 THEN CONCAT('item ', seq % 7) ELSE CONCAT(LPAD(seq * 7 % 9973, 4, "
               "'0'), '.', LPAD(seq % 100, 2, '0')) END, seq % 3, IF(seq % 2, NULL, seq % 5), "
               "CONCAT('linha ', seq) FROM seq_1_to_60000");
        const auto ordered = [&](SqlDataset &ds) {
            ds.setSql("SELECT * FROM t_grande WHERE c > :nenhum");
            ds.setParam("nenhum", 0);
            ds.setOrder({"posicao", "tipo", "ant"});
        };
        const auto keys = [](const Dataset &ds) {
            QStringList out;
            for (int row = 0; row < ds.recordCount(); ++row)
                out << ds.valueAt(row, 1).toString() + "/" + ds.valueAt(row, 2).toString() + "/" +
                           ds.valueAt(row, 3).toString();
            return out;
        };
        SqlDataset plain(*db);
        ordered(plain);
        plain.open();
        // Every driver of the read is made and dropped on this thread: the MySQL driver counts
        // its instances in a plain integer and ends the client library when it falls to zero.
        QSqlDatabase::registerSqlDriver(DriverWatch::name, new DriverWatch);
        DriverWatch::made.clear();
        DriverWatch::dropped.clear();
        Connection watched(DriverWatch::name);
        TestServer::instance().configure(watched);
        watched.connect();
        SqlDataset split(watched);
        ordered(split);
        const auto opened = [&] {
            QSqlQuery q = db->select("SHOW GLOBAL STATUS LIKE 'Connections'");
            return q.next() ? q.value(1).toInt() : -1;
        };
        const int before = opened();
        {
            BackgroundRead read(split, BackgroundRead::Connections::Two);
            deliverWhenDone(read);
        }
        QCOMPARE(opened() - before, 2); // the two ranges, each on its own
        // Counted: a worker thread is gone by now, and cannot be printed.
        QCOMPARE(DriverWatch::made.size(), 3);
        QCOMPARE(DriverWatch::made.count(QThread::currentThread()), 3);
        QCOMPARE(DriverWatch::dropped.size(), 2);
        QCOMPARE(DriverWatch::dropped.count(QThread::currentThread()), 2);
        QCOMPARE(split.recordCount(), 60000);
        QCOMPARE(keys(split), keys(plain));
        QStringList a = allValues(split);
        QStringList b = allValues(plain);
        a.sort();
        b.sort();
        QCOMPARE(a, b);
        s.exec("DROP TABLE t_grande");
    }

    // A read in a worker that fails leaves the dataset to its own connection, so the caller
    // meets exactly what open() gives: its error, or its rows when only the worker's second
    // connection was refused. Rows asked for after the start are read anew.
    void backgroundReadEndsAsOpenDoes()
    {
        SqlDataset missing(*db);
        missing.setSql("SELECT * FROM t_nada WHERE id = :id");
        QString plainError;
        try {
            missing.open();
        } catch (const TecError &e) {
            plainError = e.message();
        }
        QVERIFY(!plainError.isEmpty());
        {
            BackgroundRead read(missing);
            try {
                deliverWhenDone(read);
                QFAIL("no error");
            } catch (const TecError &e) {
                QCOMPARE(e.message(), plainError);
            }
            QVERIFY(!missing.isActive());
        }

        // A login allowed one connection at a time, as hosted servers may give.
        TestServer &s = TestServer::instance();
        s.exec("CREATE USER IF NOT EXISTS 'so_um'@'127.0.0.1' IDENTIFIED BY 'so-um-1' WITH "
               "MAX_USER_CONNECTIONS 1");
        s.exec("GRANT SELECT ON tec.* TO 'so_um'@'127.0.0.1'");
        Connection single;
        s.configure(single);
        single.setUserName("so_um");
        single.setPassword("so-um-1");
        single.connect();
        Connection second(single.settings());
        QVERIFY_THROWS_EXCEPTION(TecError, second.connect());
        const QString sql = "SELECT * FROM t_item WHERE planilha = :id";
        SqlDataset plain(*db);
        plain.setSql(sql);
        plain.setParam("id", 1);
        plain.setOrder({"ip", "id"});
        plain.open();
        SqlDataset limited(single);
        limited.setSql(sql);
        limited.setParam("id", 1);
        limited.setOrder({"ip", "id"});
        {
            BackgroundRead read(limited);
            deliverWhenDone(read);
        }
        QCOMPARE(allValues(limited), allValues(plain));
        QCOMPARE(limited.recordCount(), 3);

        SqlDataset changed(*db);
        changed.setSql(sql);
        changed.setParam("id", 2);
        BackgroundRead read(changed);
        changed.setParam("id", 1);
        changed.setOrder({"ip", "id"});
        deliverWhenDone(read);
        QCOMPARE(allValues(changed), allValues(plain));
    }

    void failuresAreErrorsAndALostConnectionComesBack()
    {
        SqlDataset bad(*db);
        bad.setSql("SELEC nothing");
        QVERIFY_THROWS_EXCEPTION(TecError, bad.open());
        QVERIFY(!bad.isActive());

        Connection refused;
        TestServer::instance().configure(refused);
        refused.setPassword("wrong");
        QVERIFY_THROWS_EXCEPTION(TecError, refused.connect());

        int hookRuns = 0;
        db->setBeforeConnect([&](Connection &) { ++hookRuns; });
        auto ds = items("1");
        ds->open();
        TestServer::instance().killHard();
        try {
            ds->refresh();
            QFAIL("no error");
        } catch (const TecError &e) {
            // The read tried to connect again at once (the hook starts the local server) and
            // found no server.
            QVERIFY2(e.message().startsWith("Não foi possível conectar"), qPrintable(e.message()));
        }
        QCOMPARE(hookRuns, 1);
        QCOMPARE(ds->recordCount(), 4); // the rows read before stay
        TestServer::instance().start();
        ds->refresh(); // connects again, through the hook
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(hookRuns, 2);

        // The server went away and came back between two uses: a statement is prepared anew
        // on a new connection and just goes on, a read or a write.
        TestServer::instance().killHard();
        TestServer::instance().start();
        ds->refresh();
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(db->value("SELECT COUNT(*) FROM t_item").toInt(), 4);
        QCOMPARE(hookRuns, 3);
        TestServer::instance().killHard();
        TestServer::instance().start();
        QCOMPARE(db->execute("UPDATE t_item SET ncm = 'x' WHERE id = ? AND ip = ''", {1}), 0);
        QCOMPARE(hookRuns, 4);
        // A statement sent as text is not repeated: it may have run before the answer was lost.
        TestServer::instance().killHard();
        TestServer::instance().start();
        try {
            db->execute("UPDATE t_item SET ncm = ncm WHERE id = 1");
            QFAIL("no error");
        } catch (const TecError &e) {
            // Said plainly, without the client library's English or the statement.
            QCOMPARE(e.message(),
                     "A conexão com o servidor de banco de dados foi perdida e a operação não foi "
                     "concluída.\nRepita a operação: a conexão é refeita assim que o servidor "
                     "estiver de volta.");
        }
        db->execute("UPDATE t_item SET ncm = ncm WHERE id = ?", {1}); // connects again
        QCOMPARE(hookRuns, 5);
        db->setBeforeConnect({});
    }
};

QTEST_GUILESS_MAIN(tst_SqlDataset)
#include "tst_SqlDataset.moc"

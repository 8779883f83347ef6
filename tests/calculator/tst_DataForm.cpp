/*
 * Exercises the start of the tariff data module on the test server: adding missing columns,
 * opening the tariff table, moving to a position and reporting a failed connection. Each test
 * builds its own Tdm1 and must call DataModuleCreate before using the dataset. The database is
 * shared, so it is reset before every test and data row; the connection setting lives outside it,
 * in the configuration.
 */
#include "DravikDb.h"

#include "calculator/DataForm.h"
#include "common/Cripto.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"

#include <QTest>

namespace {

// Gives 1 when the column exists and 0 when it does not, asking the schema directly so that the
// answer does not depend on the module under test.
int tariffColumns(const char *name)
{
    return scalar(
               QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                              "TABLE_SCHEMA = 'tec' AND TABLE_NAME = 'tec' AND COLUMN_NAME = '%1'")
                   .arg(QLatin1String(name)))
        .toInt();
}

} // namespace

class tst_DataForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestServer::instance(); }
    void init() { TestServer::instance().resetDatabase(); }

    // An older tariff table gets the combined PIS/COFINS columns once; a current one is left
    // alone.
    void addsMissingTariffColumns_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("older table") << true;
        QTest::newRow("current table") << false;
    }
    void addsMissingTariffColumns()
    {
        QFETCH(bool, older);
        // Dropping the columns imitates an older table. It must happen before the module starts,
        // because the start is what puts them back.
        if (older)
            TestServer::instance().exec(QStringLiteral(
                "ALTER TABLE tec DROP COLUMN PISCONFINS, DROP COLUMN OBSPISCONFINS"));
        dravik::Tdm1 dm(nullptr, [](bool) {});
        dm.DataModuleCreate();
        QCOMPARE(tariffColumns("PISCONFINS"), 1);
        QCOMPARE(tariffColumns("OBSPISCONFINS"), 1);
        QVERIFY(dm.QTEC().isActive());
        // Equal counts show that the dataset holds the whole table and not just a first batch.
        QCOMPARE(dm.QTEC().recordCount(),
                 scalar(QStringLiteral("SELECT COUNT(*) FROM tec")).toInt());
        QVERIFY(dm.QTEC().fieldIndex(QStringLiteral("obsconfins")) < 0);
        QCOMPARE(dravik::dm1, &dm);
    }

    void localizaPosicao()
    {
        dravik::Tdm1 dm(nullptr, [](bool) {});
        dm.DataModuleCreate();
        SqlDataset &q = dm.QTEC();
        // The expected row comes from an independent query. Several rows can share the prefix, so
        // the full sort order decides which one is first.
        const QString first0101 =
            scalar(QStringLiteral("SELECT posicao FROM tec WHERE posicao LIKE '0101%' ORDER BY "
                                  "posicao, tipo, ant, nex LIMIT 1"))
                .toString();
        dm.LocalizaPosicao(QStringLiteral("0101"));
        QCOMPARE(q.field(QStringLiteral("posicao")).asString(), first0101);
        // The record number is kept to show that a code without a match leaves the cursor where it
        // was, whereas an empty code moves it to the first record.
        const int at = q.recNo();
        dm.LocalizaPosicao(QStringLiteral("9999.99"));
        QCOMPARE(q.recNo(), at);
        dm.LocalizaPosicao(QString());
        QCOMPARE(q.recNo(), 1);
    }

    void connectionFailureIsReported()
    {
        const QString base = ReadIni(QStringLiteral("DATABASE"), QStringLiteral("Base"), {});
        // The replacement name goes through EnCript with the configuration key, and must be stored
        // before the module starts for the connection to fail.
        GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Base"),
                 EnCript(QStringLiteral("nao_existe"), kChaveConfig));
        dravik::Tdm1 dm(nullptr, [](bool) {});
        try {
            dm.DataModuleCreate();
            QFAIL("connected");
        } catch (const TecError &e) {
            // Only the beginning is compared, since the server's own message follows it and can
            // vary.
            QVERIFY(
                e.message().startsWith(QStringLiteral("Não foi possível estabelecer conexão com o "
                                                      "Servidor. A mensagem do servidor foi - ")));
        }
        GravaIni(QStringLiteral("DATABASE"), QStringLiteral("Base"), base);
        QVERIFY(!dm.QTEC().isActive());
    }
};

QTEST_GUILESS_MAIN(tst_DataForm)
#include "tst_DataForm.moc"

/*
 * Tests DatasetRowSource over a MemoryDataset, through a whole report and by direct calls. The
 * report must print one detail text for each row the dataset shows, whether it is full, filtered,
 * empty or closed. The direct calls use one source before and after rows are appended, so it must
 * follow the dataset's present state.
 */
#include "PageText.h"

#include "platform/dataset/MemoryDataset.h"
#include "platform/report/DatasetRowSource.h"
#include "platform/report/Report.h"

#include <QTest>

using namespace report;

class tst_DatasetRowSource : public QObject
{
    Q_OBJECT

private slots:
    void detailBandPerVisibleRow_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("all rows") << "" << QStringList{"0101", "0102", "8471"};
        QTest::newRow("filtered") << "filter" << QStringList{"0101", "0102"};
        QTest::newRow("empty") << "empty" << QStringList{};
        QTest::newRow("closed") << "closed" << QStringList{};
    }

    void detailBandPerVisibleRow()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, printed);

        MemoryDataset tec({"Posicao", "Descricao"});
        tec.open();
        if (setup != QLatin1String("empty")) {
            tec.appendRecord({"0101", "Cavalos"});
            tec.appendRecord({"0102", "Bovinos"});
            tec.appendRecord({"8471", "Computadores"});
        }
        // The comparison is on text: "0101" and "0102" sort before "8", but "8471" sorts after it,
        // being longer with the same first character.
        if (setup == QLatin1String("filter"))
            tec.setFilter([](const Record &r) { return r.field("posicao").asString() < "8"; });
        // Closed only after its rows went in, so the blank result comes from the closed state.
        if (setup == QLatin1String("closed"))
            tec.close();
        tec.last(); // the report starts from the first row wherever the dataset stands

        DatasetRowSource source(tec);
        Report report;
        report.setRowSource(&source);
        // Field names as the report's designer typed them, not as the dataset spells them.
        report.addBand(BandType::Detail, 8).addField("pos", QRectF(0, 0, 40, 6), "POSICAO");
        report.prepare();

        QStringList texts;
        for (const PlacedText &t : pageTexts(report.pages(), 0))
            texts << t.text;
        QCOMPARE(texts, printed);
    }

    void valuesOfTheCurrentRow()
    {
        MemoryDataset tec({"Posicao", "ii"});
        tec.addCalculatedField("dobro",
                               [](const Record &r) { return r.field("ii").asInteger() * 2; });
        tec.open();
        DatasetRowSource source(tec);
        // Without rows, first() answers false and value() gives an invalid QVariant.
        QVERIFY(!source.first());
        QVERIFY(!source.value("posicao").isValid());

        tec.appendRecord({"0101", 4});
        tec.appendRecord({"0102", 6});
        QVERIFY(source.first());
        QCOMPARE(source.value("POSICAO").toString(), "0101");
        // A calculated field reads like a stored one: ii is 4, so dobro is 8.
        QCOMPARE(source.value("Dobro").toInt(), 8);
        QVERIFY(!source.value("nada").isValid());
        QVERIFY(source.next());
        QCOMPARE(source.value("ii").toInt(), 6);
        QVERIFY(!source.next());
        // Asking again past the end stays false.
        QVERIFY(!source.next());
    }
};

QTEST_MAIN(tst_DatasetRowSource)
#include "tst_DatasetRowSource.moc"

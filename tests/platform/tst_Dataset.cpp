/*
 * Tests a dataset held in memory from the outside in: how a field converts its value, how the
 * current row moves, how filters and calculated fields change what is seen, how an edit is posted
 * or dropped, and how the rows store values underneath. Most tests start from the same four rows
 * and expect record numbers counted from 1. A derived dataset logs each write that a post or a
 * removal causes, or refuses it, so the tests can tell what would reach a data source and what
 * happens when it fails.
 */
#include "platform/Error.h"
#include "platform/dataset/MemoryDataset.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A tariff-like table: code, description, a rate kept as text, an amount.
void fill(MemoryDataset &ds)
{
    // The rows differ on purpose. "NT" is a rate that is no number, rows 3 and 4 each have a null,
    // and "carnes" and "Carnes congeladas" differ in case so that searches can tell them apart.
    // Afterwards the first row is current, and nothing of this appears in the log of a
    // RecordingDataset.
    ds.open();
    ds.appendRecord({"01.01", "Cavalos", "2", 10.5});
    ds.appendRecord({"01.02", "Bovinos", "7,5", 20.0});
    ds.appendRecord({"02.01", "carnes", "NT", QVariant()});
    ds.appendRecord({"02.02", "Carnes congeladas", QVariant(), 40.0});
}

// Records what a data source would write, and can refuse it.
class RecordingDataset : public MemoryDataset
{
public:
    using MemoryDataset::MemoryDataset;
    QStringList writes;
    bool refuse = false;

protected:
    void writeInsert(Values row) override { log("insert", row); }
    void writeUpdate(Values, Values after, const std::vector<int> &changed) override
    {
        // The indexes name the columns that changed, and the log keeps their names in that order,
        // as in "update ii,valor:01.02".
        QStringList names;
        for (int c : changed)
            names << fieldNames()[c];
        log("update " + names.join(','), after);
    }
    void writeDelete(Values row) override { log("delete", row); }

private:
    void log(const QString &what, Values row)
    {
        // The refusal comes before the entry is made, so the log holds accepted writes alone.
        if (refuse)
            throw TecError("refused");
        // A row is identified by its first column, so the code has to be the first field of a
        // dataset whose log is compared.
        writes << what + ":" + row[0].toString();
    }
};

// Walks the whole dataset and leaves it at the end, on its last row. A caller that cares about the
// current row has to set it again.
QStringList codes(Dataset &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.field("codigo").asString();
    return out;
}

} // namespace

class tst_Dataset : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("number");  // asFloat; invalid: error expected
        QTest::addColumn<QVariant>("integer"); // asInteger; invalid: error expected

        QTest::newRow("null") << QVariant() << "" << QVariant(0.0) << QVariant(0);
        // A comma or a dot may mark the decimals, but a text with decimals is no integer: it is
        // refused, not rounded as a double would be.
        QTest::newRow("text number, comma")
            << QVariant("7,5") << "7,5" << QVariant(7.5) << QVariant();
        // The spaces are ignored for the number and kept in the text.
        QTest::newRow("text number, dot")
            << QVariant(" 1.65 ") << " 1.65 " << QVariant(1.65) << QVariant();
        QTest::newRow("text integer") << QVariant("12") << "12" << QVariant(12.0) << QVariant(12);
        QTest::newRow("blank text") << QVariant("  ") << "  " << QVariant(0.0) << QVariant(0);
        QTest::newRow("not a number") << QVariant("NT") << "NT" << QVariant() << QVariant();
        // With both signs present the text is refused rather than read as 1234.5 or 1.2345.
        QTest::newRow("grouped") << QVariant("1.234,5") << "1.234,5" << QVariant() << QVariant();
        // Qt's own conversion accepts "inf" as a number, so this text has to be turned away
        // separately.
        QTest::newRow("inf") << QVariant("inf") << "inf" << QVariant() << QVariant();
        // Halves go to the even neighbour: 2.5 gives 2 here, and 3.5 gives 4 in the next row.
        QTest::newRow("double") << QVariant(2.5) << "2,5" << QVariant(2.5) << QVariant(2);
        QTest::newRow("double rounds") << QVariant(3.5) << "3,5" << QVariant(3.5) << QVariant(4);
        QTest::newRow("integer") << QVariant(qint64(10001)) << "10001" << QVariant(10001.0)
                                 << QVariant(10001);
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "29/02/2024" << QVariant()
                              << QVariant();
    }
    void conversions()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(QVariant, number);
        QFETCH(QVariant, integer);
        const Field f("II", value);
        QCOMPARE(f.asString(), text);
        // An invalid QVariant in the row means that the conversion must throw. A null field is a
        // different case: it converts to 0.
        if (number.isValid())
            QCOMPARE(f.asFloat(), number.toDouble());
        else
            QVERIFY_THROWS_EXCEPTION(TecError, f.asFloat());
        if (integer.isValid())
            QCOMPARE(f.asInteger(), integer.toLongLong());
        else
            QVERIFY_THROWS_EXCEPTION(TecError, f.asInteger());
    }

    void conversionErrorNamesFieldAndText()
    {
        try {
            Field("IPI", "Eleva").asFloat();
            // Reached when nothing was thrown; without it the test would pass silently in that
            // case.
            QFAIL("no error");
        } catch (const TecError &e) {
            QVERIFY(e.message().contains("IPI"));
            QVERIFY(e.message().contains("Eleva"));
        }
    }

    void dates()
    {
        QCOMPARE(Field("d", "2024-03-01").asDate(), QDate(2024, 3, 1));
        // The day comes first in this form, so the text is 1 March and not 3 January.
        QCOMPARE(Field("d", "01/03/2024").asDate(), QDate(2024, 3, 1));
        QCOMPARE(Field("d", QVariant()).asDate(), QDate());
        QCOMPARE(Field("d", QDateTime(QDate(2024, 3, 1), QTime(10, 5))).asString(),
                 QString("01/03/2024 10:05:00"));
        // A day that does not exist is an error, whereas a null field simply gives a null date.
        QVERIFY_THROWS_EXCEPTION(TecError, Field("d", "31/02/2024").asDate());
    }

    void navigation()
    {
        MemoryDataset ds({"codigo", "descricao", "ii", "valor"});
        // Fields can't be read before the dataset is open.
        QVERIFY_THROWS_EXCEPTION(TecError, ds.field("codigo"));
        fill(ds);
        QCOMPARE(ds.recordCount(), 4);
        ds.first();
        QVERIFY(ds.bof());
        QVERIFY(!ds.eof());
        QCOMPARE(codes(ds), QStringList({"01.01", "01.02", "02.01", "02.02"}));
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 4); // Next at the end stays on the last row

        ds.last();
        QVERIFY(ds.eof());
        QStringList backwards;
        // bof() is not yet true on arriving at the first row, but after prior() is called there.
        // That is why "01.01" is still collected. The spelling in capitals shows that field names
        // ignore case.
        for (; !ds.bof(); ds.prior())
            backwards << ds.field("CODIGO").asString();
        QCOMPARE(backwards, QStringList({"02.02", "02.01", "01.02", "01.01"}));

        ds.setRecNo(3);
        QCOMPARE(ds.field("Descricao").asString(), QString("carnes"));
        QVERIFY_THROWS_EXCEPTION(TecError, ds.setRecNo(5));
        QVERIFY_THROWS_EXCEPTION(TecError, ds.field("nope"));
    }

    void emptyDataset()
    {
        MemoryDataset ds({"codigo"});
        ds.open();
        QVERIFY(ds.isEmpty());
        // With no rows both ends hold at once, so a loop in either direction does not start.
        // Moving is harmless, but there is no row to read a field from.
        QVERIFY(ds.bof() && ds.eof());
        QCOMPARE(ds.recNo(), 0);
        ds.next();
        ds.last();
        QVERIFY(ds.bof() && ds.eof());
        QVERIFY_THROWS_EXCEPTION(TecError, ds.field("codigo"));
        QVERIFY(!ds.locate("codigo", "x"));
    }

    void locate_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("recNo"); // 0: not found

        const int ci = Dataset::CaseInsensitive;
        const int partial = Dataset::PartialKey;
        QTest::newRow("exact") << QStringList{"codigo"} << QVariantList{"02.01"} << 0 << 3;
        QTest::newRow("exact needs whole text")
            << QStringList{"codigo"} << QVariantList{"02"} << 0 << 0;
        QTest::newRow("prefix") << QStringList{"codigo"} << QVariantList{"02"} << partial << 3;
        // Row 3 is "carnes" and comes first, but its small c does not match. With case ignored,
        // the next search stops there.
        QTest::newRow("case matters")
            << QStringList{"descricao"} << QVariantList{"Carnes"} << partial << 4;
        QTest::newRow("case ignored")
            << QStringList{"descricao"} << QVariantList{"CARNES"} << (partial | ci) << 3;
        QTest::newRow("exact, case ignored")
            << QStringList{"descricao"} << QVariantList{"BOVINOS"} << ci << 2;
        // The prefix rule applies to both fields. "01" fits rows 1 and 2, and the rate then picks
        // row 2.
        QTest::newRow("two fields")
            << QStringList{"codigo", "ii"} << QVariantList{"01", "7,5"} << partial << 2;
        // The integer 40 must find the 40.0 stored as a double.
        QTest::newRow("number") << QStringList{"valor"} << QVariantList{40} << 0 << 4;
        QTest::newRow("null") << QStringList{"valor"} << QVariantList{QVariant()} << 0 << 3;
        QTest::newRow("none") << QStringList{"codigo"} << QVariantList{"99"} << partial << 0;
    }
    void locate()
    {
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, recNo);
        MemoryDataset ds({"codigo", "descricao", "ii", "valor"});
        fill(ds);
        // Starting on row 2 gives a failed search a row to keep, and gives the searches that find
        // row 2 no move to report.
        ds.setRecNo(2);
        // Created after the move to row 2, so that move is not counted.
        QSignalSpy scrolled(&ds, &Dataset::afterScroll);
        const bool found = ds.locate(fields, values, Dataset::LocateOptions(options));
        QCOMPARE(found, recNo > 0);
        QCOMPARE(ds.recNo(), found ? recNo : 2); // a failed locate keeps the row
        QCOMPARE(scrolled.count(), found && recNo != 2 ? 1 : 0);
    }

    void filterShowsOnlyAcceptedRows()
    {
        RecordingDataset ds({"codigo", "descricao", "ii", "valor"});
        fill(ds);
        ds.setRecNo(4);
        ds.setFilter([](const Record &r) { return r.field("codigo").asString().startsWith("02"); });
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.field("codigo").asString(), QString("02.02")); // the current row stays
        // A search sees what the filter lets through, so a hidden row is not found although the
        // table holds it.
        QVERIFY(!ds.locate("codigo", "01.01"));
        QCOMPARE(codes(ds), QStringList({"02.01", "02.02"}));

        // A posted row that no longer passes leaves the view but not the table.
        ds.first();
        ds.setValue("codigo", "03.01");
        ds.post();
        QCOMPARE(codes(ds), QStringList({"02.02"}));
        ds.append();
        ds.setValue("codigo", "02.09");
        ds.post();
        QCOMPARE(codes(ds), QStringList({"02.02", "02.09"}));

        ds.setFilter({});
        // With the filter gone, the changed row appears in its old place, third, under its new
        // code, and the appended one is at the end.
        QCOMPARE(codes(ds), QStringList({"01.01", "01.02", "03.01", "02.02", "02.09"}));
    }

    void calculatedFields()
    {
        MemoryDataset ds({"codigo", "valor"});
        // A calculated field has to be added before the dataset is opened; the last line shows
        // that it is refused later.
        ds.addCalculatedField("_dobro",
                              [](const Record &r) { return r.field("valor").asFloat() * 2; });
        ds.open();
        ds.appendRecord({"a", 1.5});
        ds.appendRecord({"b", 4.0});
        QCOMPARE(ds.field("_DOBRO").asFloat(), 3.0);
        // A calculated value can be searched for like a stored one: 4.0 doubled is 8.0, which is
        // row "b".
        QVERIFY(ds.locate("_dobro", 8.0));
        QCOMPARE(ds.field("codigo").asString(), QString("b"));
        ds.setValue("valor", 5.0); // a calculation sees the row being edited
        QCOMPARE(ds.field("_dobro").asFloat(), 10.0);
        QVERIFY_THROWS_EXCEPTION(TecError, ds.setValue("_dobro", 1));
        QVERIFY_THROWS_EXCEPTION(TecError, ds.addCalculatedField("late", {}));
    }

    void editPostCancelDelete()
    {
        RecordingDataset ds({"codigo", "descricao", "ii", "valor"});
        fill(ds);
        QSignalSpy before(&ds, &Dataset::beforePost);
        QSignalSpy after(&ds, &Dataset::afterPost);

        ds.setRecNo(2);
        ds.setValue("ii", "8"); // writing a field starts the edit
        QCOMPARE(ds.state(), Dataset::State::Edit);
        ds.cancel();
        QCOMPARE(ds.field("ii").asString(), QString("7,5"));
        QVERIFY(ds.writes.isEmpty());

        ds.edit();
        ds.setValue("ii", "8");
        ds.setValue("valor", 21.0);
        ds.next(); // moving on posts the pending edit
        // Two fields were set and just those two are reported, in one write. The edit cancelled
        // before left nothing in the log.
        QCOMPARE(ds.writes, QStringList{"update ii,valor:01.02"});
        QCOMPARE(before.count(), 1);
        QCOMPARE(after.count(), 1);
        ds.setRecNo(2);
        QCOMPARE(ds.field("ii").asFloat(), 8.0);

        ds.edit(); // an edit that changes nothing writes nothing
        ds.post();
        QCOMPARE(ds.writes.size(), 1);

        // A new row goes in front of the current one. Row 2 was current, so "01.015" becomes row 2
        // and "01.02" moves to row 3, the one removed below.
        ds.insert();
        ds.setValue("codigo", "01.015");
        ds.post();
        QCOMPARE(ds.recNo(), 2);
        ds.append();
        ds.setValue("codigo", "99");
        ds.post();
        QCOMPARE(codes(ds), QStringList({"01.01", "01.015", "01.02", "02.01", "02.02", "99"}));

        ds.setRecNo(3);
        ds.remove();
        // After a removal the following row takes the place of the removed one. When the last row
        // goes, there is none to follow, and the row before it becomes current.
        QCOMPARE(ds.field("codigo").asString(), QString("02.01"));
        ds.last();
        ds.remove();
        QCOMPARE(ds.field("codigo").asString(), QString("02.02"));
        QCOMPARE(ds.writes, QStringList({"update ii,valor:01.02", "insert:01.015", "insert:99",
                                         "delete:01.02", "delete:99"}));
    }

    void postHandlersAndScrolls()
    {
        RecordingDataset ds({"codigo", "descricao", "ii", "valor"});
        ds.setFilter([](const Record &r) { return !r.field("codigo").asString().startsWith("x"); });
        fill(ds);
        bool refuse = false;
        // The handler runs inside post(), before anything is written, and may still change the row
        // or cancel it. A value set here is part of the same write, and after a cancel post()
        // returns without writing or throwing.
        connect(&ds, &Dataset::beforePost, &ds, [&] {
            if (refuse)
                ds.cancel();
            else if (ds.field("descricao").isNull())
                ds.setValue("descricao", "sem descrição");
        });
        ds.append();
        ds.setValue("codigo", "03");
        ds.post();
        QCOMPARE(ds.field("descricao").asString(), QString("sem descrição"));
        refuse = true;
        // Writing to a field in the browse state opens a new edit on the row posted just before,
        // which therefore still reads "03" after the cancel.
        ds.setValue("codigo", "04");
        ds.post();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.field("codigo").asString(), QString("03"));
        QCOMPARE(ds.writes, QStringList{"insert:03"});
        refuse = false;

        // The row number stays but the row is another: that is a scroll.
        QSignalSpy scrolled(&ds, &Dataset::afterScroll);
        ds.setRecNo(2);
        ds.remove();
        QCOMPARE(ds.field("codigo").asString(), QString("02.01"));
        ds.setValue("codigo", "x");
        ds.post(); // filtered out
        QCOMPARE(ds.field("codigo").asString(), QString("02.02"));
        // The three are the move to row 2, the removal that brings "02.01" into row 2, and the
        // post that hides that row and brings in "02.02".
        QCOMPARE(scrolled.count(), 3);
    }

    void refusedWriteKeepsTheEdit()
    {
        RecordingDataset ds({"codigo", "descricao", "ii", "valor"});
        fill(ds);
        ds.refuse = true;
        ds.setValue("descricao", "Asininos");
        // The exception must leave the edit open with its values, so the user can correct them or
        // try again.
        QVERIFY_THROWS_EXCEPTION(TecError, ds.post());
        QCOMPARE(ds.state(), Dataset::State::Edit);
        // Moving on posts first, so it meets the same refusal and the current row stays the first.
        QVERIFY_THROWS_EXCEPTION(TecError, ds.next()); // nothing is dropped on the way
        QCOMPARE(ds.recNo(), 1);
        ds.cancel();
        QCOMPARE(ds.field("descricao").asString(), QString("Cavalos"));

        ds.append();
        QVERIFY_THROWS_EXCEPTION(TecError, ds.post());
        ds.cancel();
        // The row may leave the table only after the write was accepted; the count below shows
        // that it is still there.
        QVERIFY_THROWS_EXCEPTION(TecError, ds.remove());
        QCOMPARE(ds.recordCount(), 4);
    }

    // Whatever goes into a row comes back as it went in: its type, a typed NULL, a null text
    // apart from an empty one, long texts, values of no kind of their own; after overwrites,
    // inserts, removals and a new order as well.
    void rowsKeepEveryValueAsItWas()
    {
        const QString longText(40000, QChar(0x00E7));
        const QVariantList values = {
            QVariant(),
            QVariant(QMetaType(QMetaType::Int)),
            QVariant(QMetaType(QMetaType::QString)),
            QVariant(QMetaType(QMetaType::QDate)),
            -7,
            4000000000u,
            Q_INT64_C(-9000000000000),
            Q_UINT64_C(18000000000000000000),
            true,
            2.5,
            QDate(2024, 3, 1),
            QDate(),
            QString(),
            QString(""),
            QStringLiteral("Açúcar 💧"),
            longText,
            QByteArray("\0bytes", 6),
            QDateTime(QDate(2024, 3, 1), QTime(10, 5, 30)),
            QVariant::fromValue(QStringList{"a", "b"}),
        };
        // Comparing with == alone is not enough. QVariant converts between number types, so an int
        // 7 equals a 64-bit 7, and a null string equals an empty one. Type and nullness are
        // therefore compared separately.
        const auto same = [](const QVariant &got, const QVariant &want) {
            return got.typeId() == want.typeId() && got.isNull() == want.isNull() &&
                   (want.typeId() != QMetaType::QString ||
                    got.toString().isNull() == want.toString().isNull()) &&
                   got == want;
        };
        // One column, so each append makes a row, and the row index equals the index in the list
        // of values.
        Rows rows(1);
        for (const QVariant &v : values)
            rows.append(v);
        QCOMPARE(rows.rowCount(), int(values.size()));
        for (int i = 0; i < values.size(); ++i)
            QVERIFY2(same(rows.value(i, 0), values[i]), qPrintable(QString::number(i)));
        QCOMPARE(*rows.text(14, 0), QStringView(u"Açúcar 💧"));
        // Asking for text gives nothing where the cell holds a typed null or a number; it does not
        // convert.
        QVERIFY(!rows.text(1, 0) && !rows.text(4, 0));
        QCOMPARE(*rows.integer(6, 0), Q_INT64_C(-9000000000000));
        // 18000000000000000000 is above the largest signed 64-bit number, about 9.22e18, so it
        // can't be handed out as one, although value() returns it whole.
        QVERIFY(!rows.integer(7, 0)); // past the signed range

        // Numbers put in without a QVariant come back as those put in with one.
        Rows numbers(1);
        numbers.append(-7);
        numbers.append(Q_INT64_C(-9000000000000));
        numbers.append(true); // not one of those numbers: through the QVariant
        QVERIFY(same(numbers.value(0, 0), values[4]));
        QVERIFY(same(numbers.value(1, 0), values[6]));
        QVERIFY(same(numbers.value(2, 0), values[8]));

        // Overwritten, inserted, removed and reordered, every other value stays.
        rows.set(4, 0, QStringLiteral("texto"));
        rows.insertRow(0, {QVariant(42)});
        rows.eraseRow(3);
        QCOMPARE(rows.value(0, 0), QVariant(42));
        QCOMPARE(rows.value(4, 0), QVariant(QStringLiteral("texto")));
        // There are still 19 rows, as one was added and one removed. Reversed, row 3 takes what
        // stood at 18 - 3 = 15, the long text, and the 42 goes from first to last.
        std::vector<int> reversed(size_t(rows.rowCount()));
        for (int i = 0; i < rows.rowCount(); ++i)
            reversed[size_t(i)] = rows.rowCount() - 1 - i;
        rows.reorder(reversed);
        QVERIFY(same(rows.value(0, 0), values.last()));
        QCOMPARE(rows.value(rows.rowCount() - 1, 0), QVariant(42));
        QVERIFY(same(rows.value(3, 0), longText));
    }

    void editOnEmptyStartsARow()
    {
        RecordingDataset ds({"codigo"});
        ds.open();
        // With no row to edit, writing to a field starts a new one, so the state is Insert and not
        // Edit.
        ds.setValue("codigo", "x");
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.post();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.writes, QStringList{"insert:x"});
    }
};

// Nothing here draws or uses fonts, so an application object without a GUI is enough and the tests
// need no display.
QTEST_GUILESS_MAIN(tst_Dataset)
#include "tst_Dataset.moc"

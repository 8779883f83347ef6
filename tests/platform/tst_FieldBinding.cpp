/*
 * Checks the link between a dataset field and a widget in both directions. Moving through the
 * dataset fills the widgets, and a change in a widget puts the dataset into its edit state and
 * converts the text to the field's type. The dataset is a member shared by the tests, while the
 * widgets are locals that take their bindings with them when a test ends.
 */
#include "platform/dataset/FieldBinding.h"
#include "platform/dataset/MemoryDataset.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class tst_FieldBinding : public QObject
{
    Q_OBJECT

    MemoryDataset ds;

private slots:
    void init()
    {
        // The dataset outlives each test, so the rows of the previous one are dropped here. The
        // fields stay, which is why they are added on the first run alone.
        ds.close();
        if (ds.fieldCount() == 0) {
            ds.addField("descricao");
            ds.addField("valor", QMetaType::fromType<double>());
            ds.addField("data", QMetaType::fromType<QDate>());
            ds.addField("ativo");
            ds.addCalculatedField(
                "_rotulo", [](const Record &r) { return "R$ " + r.field("valor").asString(); });
        }
        ds.open();
        ds.appendRecord({"Cavalos", 10.5, QDate(2024, 1, 31), true});
        // Null number and date, to show how empty values look in a widget.
        ds.appendRecord({"Bovinos", QVariant(), QVariant(), false});
        // The tests expect to begin on "Cavalos", whatever row the appends left current.
        ds.first();
    }

    void showsTheCurrentRow()
    {
        QLineEdit descricao, valor, data;
        QCheckBox ativo;
        QLabel rotulo;
        new FieldBinding(&ds, "DESCRICAO", &descricao); // owned by the widget
        new FieldBinding(&ds, "valor", &valor);
        new FieldBinding(&ds, "data", &data);
        new FieldBinding(&ds, "ativo", &ativo);
        new FieldBinding(&ds, "_rotulo", &rotulo);
        QCOMPARE(descricao.text(), QString("Cavalos"));
        QCOMPARE(valor.text(), QString("10,5"));
        QCOMPARE(data.text(), QString("31/01/2024"));
        QVERIFY(ativo.isChecked());
        QCOMPARE(rotulo.text(), QString("R$ 10,5"));

        // The second row has a null valor, which must show as empty text and not as 0.
        ds.next();
        QCOMPARE(descricao.text(), QString("Bovinos"));
        QCOMPARE(valor.text(), QString());
        QVERIFY(!ativo.isChecked());
        // Closing empties the widgets. Those changes must not be taken for typing, or the dataset
        // would leave its inactive state.
        ds.close();
        QCOMPARE(descricao.text(), QString());
        QVERIFY(ds.state() == Dataset::State::Inactive); // showing never writes
    }

    void typingWritesTheField()
    {
        QLineEdit descricao, valor, data;
        QLabel rotulo;
        new FieldBinding(&ds, "descricao", &descricao);
        new FieldBinding(&ds, "valor", &valor);
        new FieldBinding(&ds, "data", &data);
        new FieldBinding(&ds, "_rotulo", &rotulo);

        // The key lands at the end of the shown text, giving "Cavaloss". This first key alone must
        // start the edit, and cancel() must bring the old text back to the widget.
        QTest::keyClicks(&descricao, "s");
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QCOMPARE(ds.field("descricao").asString(), QString("Cavaloss"));
        ds.cancel();
        QCOMPARE(descricao.text(), QString("Cavalos"));

        // setText() stands in for typing here, though Qt then emits textChanged and not
        // textEdited.
        valor.setText("7,25"); // typed texts become numbers and dates
        QCOMPARE(ds.field("valor").value(), QVariant(7.25));
        // The computed label follows the new value at once, before any post.
        QCOMPARE(rotulo.text(), QString("R$ 7,25"));
        // The day comes first: 01/02/2024 is the first of February.
        data.setText("01/02/2024");
        QCOMPARE(ds.field("data").value(), QVariant(QDate(2024, 2, 1)));
        data.clear();
        QVERIFY(ds.field("data").isNull()); // an empty date is NULL, not ""
        valor.setText("abc");
        QCOMPARE(ds.field("valor").value(), QVariant("abc")); // left for the post to refuse

        rotulo.setText("x"); // a calculated field is never written
        ds.post();
        // The label is computed from valor again, so it ends with "abc" and the "x" put in the
        // widget leaves no trace.
        QCOMPARE(ds.field("_rotulo").asString(), QString("R$ abc"));
    }
};

QTEST_MAIN(tst_FieldBinding)
#include "tst_FieldBinding.moc"

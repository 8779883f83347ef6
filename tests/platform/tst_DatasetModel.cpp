/*
 * Checks that a table model laid over an in-memory dataset shows its rows and reports its changes.
 * Qt Test runs init() before each test function and cleanup() after it, so a test starts with five
 * fresh rows, a model on top of them and a tester listening to that model. The tests work from
 * both ends: they change the dataset and look at the model, or act on the model and look at the
 * dataset.
 */
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/MemoryDataset.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

class tst_DatasetModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemoryDataset> ds;
    std::unique_ptr<DatasetModel> model;
    // Follows the model's signals during the whole test and reports a failure when they break the
    // item model rules, even where a test compares nothing itself.
    std::unique_ptr<QAbstractItemModelTester> tester;

private slots:
    void init()
    {
        ds = std::make_unique<MemoryDataset>(QStringList{"codigo", "aliquota"});
        // Computed from the two stored fields, so an edit of aliquota must show in this column
        // too. It becomes column 2, after the stored ones.
        ds->addCalculatedField("_rotulo", [](const Record &r) {
            return r.field("codigo").asString() + " (" + r.field("aliquota").asString() + ")";
        });
        ds->open();
        // Gives codigo "00" to "04" and aliquota 0, 1.5, 3, 4.5 and 6; row 3 therefore holds "03"
        // and 4.5.
        for (int i = 0; i < 5; ++i)
            ds->appendRecord({QString("0%1").arg(i), i * 1.5});
        model = std::make_unique<DatasetModel>(ds.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        // Goes from the user to the used: the tester watches the model, and the model reads the
        // dataset.
        tester.reset();
        model.reset();
        ds.reset();
    }

    void showsRowsInPlace()
    {
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("_rotulo"));
        QCOMPARE(model->index(3, 1).data().toString(), QString("4,5"));
        // The display text has a decimal comma, while the edit role hands out the number itself.
        QCOMPARE(model->index(3, 1).data(Qt::EditRole).toDouble(), 4.5);
        QCOMPARE(model->index(3, 2).data().toString(), QString("03 (4,5)"));
        QVERIFY(model->index(3, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
        QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
    }

    void chosenColumns()
    {
        // Field names match in any case. There are fewer titles than columns, so codigo falls back
        // to its name, and the unknown field still takes up a column.
        model->setColumns({"ALIQUOTA", "codigo", "sumiu"}, {"Alíquota"});
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Alíquota"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("codigo"));
        QCOMPARE(model->index(1, 1).data().toString(), QString("01"));
        QVERIFY(!model->index(1, 2).data().isValid()); // a missing field shows nothing
    }

    void followsTheCurrentRow()
    {
        QSignalSpy current(model.get(), &DatasetModel::currentRowChanged);
        // Record numbers count from 1 and model rows from 0: record 4 is row 3, and row 1 below is
        // record 2.
        ds->setRecNo(4);
        QCOMPARE(current.takeFirst().at(0).toInt(), 3);
        model->setCurrentRow(1);
        QCOMPARE(ds->recNo(), 2);
        // takeFirst() above removed the first signal, so this one must come from setCurrentRow().
        // A second signal for the first move would be found here with 3 instead of 1.
        QCOMPARE(current.takeFirst().at(0).toInt(), 1);
    }

    // A window's dataset may go before its grid does: a member dataset is destroyed before the
    // window's base hides the grid, which then lays out its header. The grid reads nothing freed.
    void gridOutlivingItsDatasetShowsNothing()
    {
        auto view = std::make_unique<QTableView>();
        view->setModel(model.get());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        ds->remove(); // the header lays its sections out again when it is next shown or hidden
        ds.reset();
        // The one reset comes from the dataset's destruction; the remove() before it must not
        // cause any.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model->dataset(), nullptr);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 0);
        QVERIFY(!model->index(0, 0).data().isValid());
        QCOMPARE(model->currentRow(), -1);
        // With no dataset left, both calls must do nothing: the column count stays 0 even though a
        // column is asked for.
        model->setCurrentRow(0);
        model->setColumns({"codigo"});
        QCOMPARE(model->columnCount(), 0);
        view.reset();
    }

    void editsAreFineGrained()
    {
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

        // Writing aliquota also changes the computed column of the same row, yet a single
        // dataChanged is expected for both.
        QVERIFY(model->setData(model->index(2, 1), 9.0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(model->index(2, 2).data().toString(), QString("02 (9)")); // the edit shows
        ds->post();

        // The new record goes in before the current one: at record 2 it takes row 1, and "01"
        // moves down to row 2. Argument 1 of rowsInserted and rowsRemoved is the first row
        // concerned.
        ds->setRecNo(2);
        ds->insert();
        ds->setValue("codigo", "new");
        ds->post();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(model->index(1, 0).data().toString(), QString("new"));

        // The inserted record is still the current one, so row 1 goes again.
        ds->remove();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(reset.count(), 0);

        // A filter can drop rows anywhere, so it is reported as one reset. Of 0, 1.5, 9, 4.5 and
        // 6, the last three pass; the 9 is the value written above.
        ds->setFilter([](const Record &r) { return r.field("aliquota").asFloat() > 2; });
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model->rowCount(), 3);
        ds->close();
        QCOMPARE(model->rowCount(), 0);
        // Closing gives up the rows, so opening again starts empty.
        ds->open();
        QCOMPARE(model->rowCount(), 0);
    }
};

QTEST_MAIN(tst_DatasetModel)
#include "tst_DatasetModel.moc"

/*
 * Drives the modal window that picks the currency of the day from the main form's button, then
 * checks the code kept by ConfigSettings and the text of Label4. The data module and the form are
 * built once and shared, so a stored code carries over from one test to the next. Each window is
 * worked by a callback queued before the click that opens it, because that click does not return
 * until the window closes. The rule that picks a rate date is checked apart from the windows, on
 * fixed dates.
 */
#include "browser/ComandosTEC.h"
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/uLocMoeda.h"
#include "common/ConfigSettings.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

QString segunda()
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday moves back 1 - 3 = -2
    // days and a Monday stays put.
    const QDate hoje = QDate::currentDate();
    return hoje.addDays(1 - hoje.dayOfWeek()).toString("dd/MM/yyyy");
}

} // namespace

// The currency of the day: chosen in its window, stored, and shown in the main window's strip.
class tst_uLocMoeda : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    // Built on *dm, so it has to go first, both in cleanupTestCase and in the reverse order of
    // member destruction.
    std::unique_ptr<TVelmFormTEC01> form;

    // Opens the window from the main window's button and lets `escolha` act in it.
    void escolheNaJanela(const std::function<void(TfrmLocMoeda &)> &escolha)
    {
        bool aberta = false;
        // Queued before the click: the zero timer fires inside the modal window's own event loop,
        // the one moment at which the window can be reached.
        QTimer::singleShot(0, this, [&] {
            auto *janela = qobject_cast<TfrmLocMoeda *>(QApplication::activeModalWidget());
            aberta = janela;
            if (!janela)
                return;
            escolha(*janela);
            // A failed check in `escolha` returns from the callback alone, so a window still open
            // is closed here; otherwise the click below would never return.
            if (janela->isVisible())
                janela->reject();
        });
        form->btnMoedaDia()->click();
        QVERIFY(aberta);
    }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        QVERIFY(ConfigSettings::GravaMoedaDoDia("220"));
        DialogScript dialogs;
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        form = std::make_unique<TVelmFormTEC01>(*dm);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanupTestCase()
    {
        form.reset();
        dm.reset();
    }

    void cotacaoDoDia()
    {
        const QDate hoje(2024, 3, 13);
        QCOMPARE(ComandosTEC::CotacaoDoDia({}, hoje), -1);
        // The dates run newest first: 20, 11 and 4 March against the 13th. Index 1 is the first
        // that is not later than the day.
        QCOMPARE(
            ComandosTEC::CotacaoDoDia({hoje.addDays(7), hoje.addDays(-2), hoje.addDays(-9)}, hoje),
            1);
        QCOMPARE(ComandosTEC::CotacaoDoDia({hoje, hoje.addDays(-7)}, hoje), 0);
        // With both dates still to come, the last index is taken, which is the date nearest to the
        // day.
        QCOMPARE(ComandosTEC::CotacaoDoDia({hoje.addDays(14), hoje.addDays(7)}, hoje), 1);
    }

    // The strip shows the dollar until another currency is chosen: by code and Enter.
    void escolhidaPeloCodigo()
    {
        // Relies on the "220" stored in initTestCase, before any test chooses another currency.
        QCOMPARE(form->Label4()->text(), "DOLAR DOS EUA     220  R$ 5,0000   " + segunda());
        escolheNaJanela([](TfrmLocMoeda &janela) {
            QCOMPARE(janela.qMoeda().recordCount(), 11);
            QCOMPARE(janela.qMoeda().field("Codigo").asString(), QStringLiteral("150"));
            auto *busca = w<QLineEdit>(&janela, "edtBusca");
            QTest::keyClick(busca, Qt::Key_Return); // an empty box does nothing
            QVERIFY(janela.isVisible());
            QTest::keyClicks(busca, "978");
            QTest::keyClick(busca, Qt::Key_Return);
            QVERIFY(!janela.isVisible());
        });
        QCOMPARE(ConfigSettings::MoedaDoDia(), QStringLiteral("978"));
        QCOMPARE(form->Label4()->text(), "EURO     978  R$ 5,4321   " + segunda());
    }

    // By name, in any case; Esc writes nothing.
    void escolhidaPeloNome()
    {
        escolheNaJanela([](TfrmLocMoeda &janela) {
            w<QRadioButton>(&janela, "rbMoeda")->click();
            auto *busca = w<QLineEdit>(&janela, "edtBusca");
            QTest::keyClicks(busca, "libra");
            // Typed text turns to capitals, and the row is already found while typing, before
            // Enter.
            QCOMPARE(busca->text(), QStringLiteral("LIBRA"));
            QCOMPARE(janela.qMoeda().field("descricao").asString(),
                     QStringLiteral("LIBRA ESTERLINA"));
            QTest::keyClick(busca, Qt::Key_Return);
        });
        QCOMPARE(ConfigSettings::MoedaDoDia(), QStringLiteral("540"));
        // The rate keeps its seven decimals here, while shorter ones are filled up to four, as in
        // 5,0000.
        QVERIFY(form->Label4()->text().startsWith("LIBRA ESTERLINA     540  R$ 6,8765432"));

        escolheNaJanela([](TfrmLocMoeda &janela) {
            QTest::keyClicks(w<QLineEdit>(&janela, "edtBusca"), "7");
            QTest::keyClick(&janela, Qt::Key_Escape);
        });
        QCOMPARE(ConfigSettings::MoedaDoDia(), QStringLiteral("540"));
    }

    // A double click chooses; a currency without rates leaves the strip empty.
    void semCotacao()
    {
        escolheNaJanela([](TfrmLocMoeda &janela) {
            // Moving the dataset's current row also moves the grid's current index, which the
            // signal below passes on.
            QVERIFY(janela.qMoeda().locate("Codigo", "715"));
            auto *grade = w<QTableView>(&janela, "DBGrid1");
            emit grade->doubleClicked(grade->currentIndex());
        });
        QCOMPARE(ConfigSettings::MoedaDoDia(), QStringLiteral("715"));
        QCOMPARE(form->Label4()->text(), QString());
        // Puts the starting currency back, since the setting outlives this test.
        QVERIFY(ConfigSettings::GravaMoedaDoDia("220"));
    }

    // The bottom strip's "Resumo" opens the currency summary.
    void resumoNaFaixa()
    {
        QString aberta;
        QTimer::singleShot(0, this, [&] {
            if (QWidget *janela = QApplication::activeModalWidget()) {
                // The class name is copied while the window exists; close() then lets the click
                // below return.
                aberta = janela->metaObject()->className();
                janela->close();
            }
        });
        form->btnResumo()->click();
        QCOMPARE(aberta, QStringLiteral("TFormResumoNovo"));
    }
};

QTEST_MAIN(tst_uLocMoeda)
#include "tst_uLocMoeda.moc"

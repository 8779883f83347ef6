/*
 * Opens windows of the tariff browser one at a time and runs the same selection and overtyping
 * check on a code box of each. A data row carries a function that builds the window, the button to
 * click first if the box needs enabling, the name of the box and whether Ctrl+A is expected to
 * select. The windows share one data module, created before the first row and released after the
 * last. A window lives only as long as its row.
 */
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/NBuscaPos.h"
#include "browser/RelTEC.h"
#include "browser/UAbreRelInternacional.h"
#include "browser/UnitCorrelacaoNCM.h"
#include "browser/uHistoricos.h"
#include "browser/uInternacional.h"
#include "browser/uPosicao.h"
#include "tests/support/CaixasDeCodigo.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QTest>
#include <functional>

// Every code box of the browser selects by Ctrl+A, Shift+Home and Shift+End, and typing over
// a selection replaces it, whatever rule writes the box's text key by key.
class tst_CaixasDeCodigo : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TfrmInternacional> m_internacional; // the foreign tariff's print window's

    // Built at the first request and then kept, because the print window is handed a reference to
    // it. As a member it outlives that print window, which is destroyed at the end of its row.
    TfrmInternacional &internacional()
    {
        if (!m_internacional) {
            m_internacional = std::make_unique<TfrmInternacional>(*dm);
            m_internacional->SetTabela(QStringLiteral("tec_ingles"));
        }
        return *m_internacional;
    }

    using Janela = std::function<std::unique_ptr<QWidget>()>;

private slots:
    void initTestCase()
    {
        // In place before the data module starts, so that a start-up notice cannot stop the run
        // waiting for a click.
        DialogScript dialogs;
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
    }
    void cleanupTestCase()
    {
        // This window was built on the data module, so it has to go first.
        m_internacional.reset();
        dm.reset();
    }

    void selecoes_data()
    {
        // The rows store functions, not windows: nothing is built until the row runs, and a window
        // left over from one row cannot influence the next.
        QTest::addColumn<Janela>("janela");
        QTest::addColumn<QString>("escolha"); // a button that enables the box first
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<bool>("ctrlA");
        // Ctrl+A of the main window opens the II notes, from the code box too.
        QTest::newRow("main window")
            << Janela([this] { return std::make_unique<TVelmFormTEC01>(*dm); }) << ""
            << "posicao" << false;
        QTest::newRow("history") << Janela([this] { return std::make_unique<TfrmHistoricos>(*dm); })
                                 << ""
                                 << "edNCM" << true;
        QTest::newRow("index search")
            << Janela([this] { return std::make_unique<TFrmBuscaIdx>(*dm); }) << ""
            << "posicao" << true;
        QTest::newRow("correlations")
            << Janela([this] { return std::make_unique<TFormCorrelacaoNCM>(*dm); }) << ""
            << "edCodigo" << true;
        QTest::newRow("foreign tariff") << Janela([this] {
            auto janela = std::make_unique<TfrmInternacional>(*dm);
            janela->SetTabela(QStringLiteral("tec_ingles"));
            return janela;
        }) << ""
                                        << "editPosicao" << true;
        QTest::newRow("report, range end")
            << Janela([this] { return std::make_unique<TRelTEC>(*dm); }) << "posicao"
            << "Edit2" << true;
        QTest::newRow("report, list")
            << Janela([this] { return std::make_unique<TRelTEC>(*dm); }) << "RadioLista"
            << "Edit3" << true;
        QTest::newRow("foreign tariff print, range start") << Janela([this] {
            return std::make_unique<TAbreRelInternacional>(dm->dbt_tec(), internacional(), false);
        }) << "rbIntervalo"
                                                           << "Edit1" << true;
        QTest::newRow("favourites' position entry")
            << Janela([] { return std::make_unique<TfrmPos>(); }) << ""
            << "Edit1" << true;
    }
    void selecoes()
    {
        QFETCH(Janela, janela);
        QFETCH(QString, escolha);
        QFETCH(QString, caixa);
        QFETCH(bool, ctrlA);
        DialogScript dialogs; // what the lookups of the codes typed may say
        const std::unique_ptr<QWidget> j = janela();
        j->show();
        QVERIFY(QTest::qWaitForWindowExposed(j.get()));
        // An empty name means that the box is usable as soon as the window opens.
        if (!escolha.isEmpty())
            w<QAbstractButton>(j.get(), escolha.toLatin1().constData())->click();
        auto *box = w<QLineEdit>(j.get(), caixa.toLatin1().constData());
        // Keys sent to a disabled box would be lost, so this shows that the click above really
        // enabled it.
        QVERIFY(box->isEnabled());
        box->setFocus();
        // Some windows may open with a code already filled in; the check starts from an empty box.
        box->clear();
        // An empty result means success; otherwise it is the text of the failure to print.
        const QString erro = EditaSelecoes(box, ctrlA);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }
};

QTEST_MAIN(tst_CaixasDeCodigo)
#include "tst_CaixasDeCodigo.moc"

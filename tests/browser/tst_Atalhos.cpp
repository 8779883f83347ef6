/*
 * Builds the browser's windows against a data module opened on the test server and asks
 * Atalhos::Ambiguos for shortcuts that clash in each. The data functions store factories, not
 * windows, so a window exists only while its own row runs. The data module, the main window and
 * one foreign tariff window are shared between tests: initTestCase makes the first two, the third
 * is made on first use, and cleanupTestCase drops them all. Further tests check that two windows
 * go back to maximized, and that the clash check itself reports a clash made on purpose.
 */
#include "browser/Calculadora.h"
#include "browser/Correio.h"
#include "browser/DataForm.h"
#include "browser/FAladi.h"
#include "browser/Form01.h"
#include "browser/Form_Informe.h"
#include "browser/Form_Legislacao.h"
#include "browser/FrmMoedas.h"
#include "browser/FrmMoedasBusca.h"
#include "browser/FrmMoedasExp.h"
#include "browser/FrmMoedasRel.h"
#include "browser/NBuscaPos.h"
#include "browser/OBS.h"
#include "browser/OpcoesMoedas.h"
#include "browser/RelTEC.h"
#include "browser/UAbreRelIndice.h"
#include "browser/UAbreRelInternacional.h"
#include "browser/UConfiguracao.h"
#include "browser/UnitCorrelacaoNCM.h"
#include "browser/uCadMoedaResumo.h"
#include "browser/uDicaDoDia.h"
#include "browser/uExs.h"
#include "browser/uFavoritos.h"
#include "browser/uHistoricos.h"
#include "browser/uInternacional.h"
#include "browser/uLocMoeda.h"
#include "browser/uParidade.h"
#include "browser/uPosicao.h"
#include "browser/unitResumoNovo.h"
#include "common/About.h"
#include "common/Ajuda.h"
#include "common/Calendario.h"
#include "common/UnitConfig.h"
#include "common/UnitSplashForm.h"
#include "common/WPPrvFrm.h"
#include "common/aguarde.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/Atalhos.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"

#include <QPushButton>
#include <QTest>
#include <functional>

// No window of the browser answers one key with two commands: Qt would run neither. And the
// windows that stay maximized do.
class tst_Atalhos : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TVelmFormTEC01> form;
    TWPPreviewDlg m_preview;
    std::unique_ptr<TfrmInternacional> m_internacional; // the print dialogs' window

    // Built on the first call and kept, because the print and the mail rows both need a tariff
    // window with a table and a position already set. Running just one of those rows still works,
    // as either can be the first caller.
    TfrmInternacional &internacional()
    {
        if (!m_internacional) {
            m_internacional = std::make_unique<TfrmInternacional>(*dm);
            m_internacional->SetTabela(QStringLiteral("tec_ingles"));
            m_internacional->SetPosicao(QStringLiteral("0101.21.00"));
        }
        return *m_internacional;
    }

    using Janela = std::function<std::unique_ptr<QWidget>()>;

private slots:
    void initTestCase()
    {
        {
            // The script has to be in place before the server instance is first asked for, and the
            // inner block ends it before the data module is made.
            DialogScript dialogs; // the new settings file is announced
            TestServer::instance();
        }
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        // The order matters: the data module is opened, then moved to a position, and only then is
        // the main window built on it. A failed check leaves this function at once, and Qt Test
        // then runs none of the tests.
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        form = std::make_unique<TVelmFormTEC01>(*dm);
    }
    void cleanupTestCase()
    {
        // The windows were built on *dm, so they go first and the data module last.
        m_internacional.reset();
        form.reset();
        dm.reset();
    }

    void semAmbiguidade_data()
    {
        // The column holds a function, so nothing is built while the table is filled. The row's
        // window is made later, inside the test, where a DialogScript is already active.
        QTest::addColumn<Janela>("janela");
        QTest::newRow("notes") << Janela([this] { return std::make_unique<TFOBS>(*dm); });
        QTest::newRow("favourites")
            << Janela([this] { return std::make_unique<TfrmFavoritos>(*dm); });
        QTest::newRow("position entry") << Janela([] { return std::make_unique<TfrmPos>(); });
        QTest::newRow("history") << Janela(
            [this] { return std::make_unique<TfrmHistoricos>(*dm); });
        QTest::newRow("report") << Janela([this] { return std::make_unique<TRelTEC>(*dm); });
        QTest::newRow("report, mail mode") << Janela([this] {
            // The flag is raised only while the window is constructed and lowered before it is
            // handed over, so that rows run afterwards do not start in mail mode.
            dm->ModoEmail = true;
            auto janela = std::make_unique<TRelTEC>(*dm);
            dm->ModoEmail = false;
            return janela;
        });
        QTest::newRow("agreements") << Janela([this] { return std::make_unique<TFormAladi>(*dm); });
        QTest::newRow("index search")
            << Janela([this] { return std::make_unique<TFrmBuscaIdx>(*dm); });
        QTest::newRow("index print") << Janela([this] {
            // Static, so the empty list outlives the window that is given it, whether or not the
            // window keeps a reference.
            static const QList<BuscaIndice::Linha> nenhuma;
            return std::make_unique<TfrmAbreRelIndice>(dm->dbt_tec(), nenhuma, QSet<int>());
        });
        QTest::newRow("bulletins")
            << Janela([this] { return std::make_unique<TFormInforme>(*dm); });
        QTest::newRow("legislation")
            << Janela([this] { return std::make_unique<TFormLegislacao>(*dm); });
        QTest::newRow("messages") << Janela(
            [this] { return std::make_unique<TFormMensagens>(*dm); });
        QTest::newRow("tips") << Janela([this] { return std::make_unique<TfrmDicaDoDia>(*dm, 1); });
        QTest::newRow("options") << Janela([] { return std::make_unique<TfrmConfiguracao>(); });
        QTest::newRow("about") << Janela([] {
            // Stands in for the lookup the box expects and answers every question with an invalid
            // QVariant, so this row needs no data module.
            return std::make_unique<TAboutBox>([](int, const QString &) { return QVariant(); });
        });
        QTest::newRow("currency rates")
            << Janela([this] { return std::make_unique<TMoedas>(*dm); });
        QTest::newRow("currency search") << Janela([this] {
            // The date is read once, so both ends of the range agree even if midnight passes
            // between them. On the 15th the range runs from the 8th to the 15th.
            const QDate hoje = QDate::currentDate();
            return std::make_unique<TMoedasBusca>(dm->dbt_tec(), hoje.addDays(-7), hoje);
        });
        QTest::newRow("currency export") << Janela([] { return std::make_unique<TMoedasExp>(); });
        QTest::newRow("currency report")
            << Janela([this] { return std::make_unique<TMoedasRel>(*dm); });
        QTest::newRow("currency options")
            << Janela([] { return std::make_unique<TOpcoesMoedas>(); });
        QTest::newRow("currency summary")
            << Janela([this] { return std::make_unique<TFormResumoNovo>(*dm); });
        QTest::newRow("currency list")
            << Janela([this] { return std::make_unique<TfrmCadMResumo>(*dm); });
        QTest::newRow("currency of the day")
            << Janela([this] { return std::make_unique<TfrmLocMoeda>(*dm); });
        QTest::newRow("parity") << Janela([this] { return std::make_unique<TfrmParidade>(*dm); });
        QTest::newRow("correlations")
            << Janela([this] { return std::make_unique<TFormCorrelacaoNCM>(*dm); });
        QTest::newRow("foreign tariff") << Janela([this] {
            auto janela = std::make_unique<TfrmInternacional>(*dm);
            janela->SetTabela(QStringLiteral("tec_espanhol"));
            return janela;
        });
        QTest::newRow("foreign tariff print") << Janela([this] {
            return std::make_unique<TAbreRelInternacional>(dm->dbt_tec(), internacional(), false);
        });
        QTest::newRow("foreign tariff mail") << Janela([this] {
            return std::make_unique<TAbreRelInternacional>(dm->dbt_tec(), internacional(), true);
        });
        QTest::newRow("calculator") << Janela([] { return std::make_unique<TCalculadora>(); });
        QTest::newRow("calendar") << Janela([] { return std::make_unique<TFormCalendario>(); });
        QTest::newRow("settings") << Janela([] { return std::make_unique<TFormConfig>(); });
        QTest::newRow("help") << Janela([this] {
            return std::make_unique<TFormAjuda>(QStringLiteral("ajuda"), dm->dbt_tec());
        });
        // The window receives a pointer to the preview object, which is therefore a member of the
        // test class and outlives the row.
        QTest::newRow("preview") << Janela(
            [this] { return std::make_unique<TWPPreviewForm>(&m_preview, nullptr); });
        QTest::newRow("wait") << Janela([] { return std::make_unique<TFormAguarde>(); });
        QTest::newRow("splash") << Janela([] { return std::make_unique<TSplashForm>(); });
    }
    void semAmbiguidade()
    {
        QFETCH(Janela, janela);
        // Declared before the window, so it is active while the constructor runs and, as locals
        // are destroyed in reverse order, until the window is gone. The window is never shown
        // here; the check works on the widgets as built.
        DialogScript dialogs;
        const std::unique_ptr<QWidget> w = janela();
        const QStringList ambiguos = Atalhos::Ambiguos(w.get());
        QVERIFY2(ambiguos.isEmpty(), qPrintable(ambiguos.join(QStringLiteral("; "))));
    }

    // The main window with its menus, tool strip and quick list; and the chooser of lines it
    // lends to the favourites.
    void janelaPrincipal()
    {
        const QStringList ambiguos = Atalhos::Ambiguos(form.get());
        QVERIFY2(ambiguos.isEmpty(), qPrintable(ambiguos.join(QStringLiteral("; "))));

        // The chooser takes both the data set and the favourites window, so these are declared
        // first and destroyed after it.
        TfrmFavoritos favoritos(*dm);
        SqlDataset linhas(dm->dbt_tec());
        linhas.setSql(QStringLiteral("SELECT * FROM tec WHERE posicao = '8471.30.12'"));
        linhas.open();
        TfrmExs escolha(linhas, &favoritos);
        const QStringList deEscolha = Atalhos::Ambiguos(&escolha);
        QVERIFY2(deEscolha.isEmpty(), qPrintable(deEscolha.join(QStringLiteral("; "))));
    }

    // Restored or minimized, these windows maximize again.
    void ficamMaximizadas_data()
    {
        QTest::addColumn<Janela>("janela");
        QTest::addColumn<int>("estado");
        // std::pair deduces const char * for both names. Without it the two literals, of different
        // lengths, would give the list elements of different types. Two states for two windows
        // make four rows.
        for (const auto &[nome, estado] : {std::pair{"restored", Qt::WindowNoState},
                                           std::pair{"minimized", Qt::WindowMinimized}}) {
            QTest::addRow("agreements, %s", nome)
                << Janela([this] { return std::make_unique<TFormAladi>(*dm); }) << int(estado);
            QTest::addRow("correlations, %s", nome)
                << Janela([this] { return std::make_unique<TFormCorrelacaoNCM>(*dm); })
                << int(estado);
        }
    }
    void ficamMaximizadas()
    {
        QFETCH(Janela, janela);
        QFETCH(int, estado);
        DialogScript dialogs;
        const std::unique_ptr<QWidget> w = janela();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->isMaximized());
        // Setting either state clears the maximized flag, so a maximized window after this can
        // only come from the window's own reaction. That may need events to be processed, hence
        // the check that retries instead of a single look.
        w->setWindowState(Qt::WindowState(estado));
        QTRY_VERIFY(w->isMaximized());
        // Qt can hold the minimized and maximized flags together, and isMaximized is true even
        // then, so the minimized flag is checked separately.
        QVERIFY(!w->isMinimized());
    }

    // The check finds what Qt would refuse.
    void encontraAmbiguidade()
    {
        QWidget janela;
        auto *a = new QPushButton(QStringLiteral("&Fechar"), &janela);
        auto *b = new QAction(QStringLiteral("Regras"), &janela);
        b->setShortcut(QKeySequence(QStringLiteral("Alt+F")));
        // Being the action's parent is not enough for its shortcut to count in the window; the
        // action must also be added to it.
        janela.addAction(b);
        // The "&F" of the button stands for Alt+F, the key the action has, which makes one clash.
        // Moving the mark to the "r" changes the button's key to Alt+R and the list must become
        // empty, so the check is shown to answer both ways.
        QCOMPARE(Atalhos::Ambiguos(&janela).size(), 1);
        a->setText(QStringLiteral("Fecha&r"));
        QVERIFY(Atalhos::Ambiguos(&janela).isEmpty());
    }
};

// Creates a QApplication before the test object, which the widgets need. The class is declared in
// this source file, so the generated moc code is included below it.
QTEST_MAIN(tst_Atalhos)
#include "tst_Atalhos.moc"

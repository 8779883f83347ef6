/*
 * Drives the main window of the tariff browser by its actions, keys and menus, and checks the
 * current row, the windows opened, the messages shown and the programs started. One data module
 * and one main window serve all tests, so scope and row carry over from one to the next, and tests
 * that check a particular row locate it first. Modal windows are handled by a zero timer queued
 * before the command, which fires inside the window's own event loop. Outside programs are
 * replaced by scripts that record their arguments. The test that leaves the program hides the main
 * window and has to stay last.
 */
#include "browser/ComandosTEC.h"
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/ListaRapida.h"
#include "browser/OBS.h"
#include "browser/RelTEC.h"
#include "browser/UConfiguracao.h"
#include "browser/uFavoritos.h"
#include "browser/uInternacional.h"
#include "common/MapiControl.h"
#include "common/MultiGrid.h"
#include "common/VelmTools.h"
#include "platform/DesktopOpen.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <tuple>

class tst_ComandosTEC : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    // Built on the data module, so it is released before it in cleanupTestCase.
    std::unique_ptr<TVelmFormTEC01> form;
    // Holds the scripts that stand in for the mail program and the desktop's opener; the folder is
    // deleted with the test object.
    QTemporaryDir m_dir;

    // Finds an action by object name at any depth below the window. A wrong name ends the whole
    // run at once, so callers use the result without testing it for null.
    QAction *acao(const char *nome) const
    {
        auto *a = form->findChild<QAction *>(QLatin1String(nome));
        if (!a)
            qFatal("no action %s", nome);
        return a;
    }

    // The main window takes the keys. A dialog kept hidden would otherwise stay the active
    // window, which waiting on the window's handle does not tell.
    bool ativa()
    {
        // Activation is only a request to the window system, so the answer is awaited; false comes
        // back if the window is still not active when the wait times out.
        form->activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); });
    }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        DialogScript dialogs; // no start-up notice on the fixture's dates
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        // The last argument is the station key, which the calculator test expects to be passed on
        // to Dravik.
        QVERIFY(dm->DataModuleCreate({"Velmora", "a", "b", "10.1.2.3"}));
        // The blank in the code shows later that it reaches the calculator as one argument and is
        // not split in two.
        dm->CodigoCliente = "C 01";
        form = std::make_unique<TVelmFormTEC01>(*dm);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Lets work queued during start-up run, so that a late notice would be caught by the
        // comparison below.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.texts(), QStringList());
    }
    void cleanupTestCase()
    {
        form.reset();
        dm.reset();
    }

    void dou_data()
    {
        // The days are counted back from a fixed moment, 10/03/2024 at 09:30, so the result does
        // not depend on the day of the run.
        QTest::addColumn<int>("dias");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("four days and some hours") << 4 << true;
        QTest::newRow("three days") << 3 << false;
        QTest::newRow("today") << 0 << false;
    }
    void dou()
    {
        QFETCH(int, dias);
        QFETCH(bool, aviso);
        const QDateTime agora(QDate(2024, 3, 10), QTime(9, 30));
        // Four days back gives "06/03/2024", which is more than four days old at 09:30 and brings
        // the notice; "07/03/2024" is three days and some hours old and does not.
        const QString data = agora.date().addDays(-dias).toString("dd/MM/yyyy");
        QCOMPARE(ComandosTEC::DouDesatualizado(data, agora), aviso);
        // A text that is not a date gives no notice.
        QVERIFY(!ComandosTEC::DouDesatualizado("não é data", agora));
    }

    // Pellaro puts a table update in while Velmora is open: the footer's D.O.U. date follows
    // once the new versions are recorded.
    void douFollowsATableUpdate()
    {
        auto *dou = form->findChild<QLabel *>("dou");
        QVERIFY(dou);
        const QString antes = dou->text();
        TestServer &server = TestServer::instance();
        server.exec("UPDATE system SET conteudo = '19/12/2026' WHERE cod = 6");
        // A failing check returns from the function at once, so the old date is put back by a
        // guard and not by a last statement.
        const auto volta = qScopeGuard([&] {
            server.exec(
                QStringLiteral("UPDATE system SET conteudo = '%1' WHERE cod = 6").arg(antes));
        });
        QCoreApplication::processEvents();
        QCOMPARE(dou->text(), antes); // nothing recorded yet: no update went in
        // Recording a table version is what makes the footer read the date again. The change
        // reaches the label through the event loop, hence the waiting comparison.
        GravaIni("TABLEVERSIONS", "tec", "2026.12.19");
        QTRY_COMPARE(dou->text(), QString("19/12/2026"));
    }

    void cotacoes_data()
    {
        // For exchange rates the limit falls between four and five days: 05/03/2024 brings the
        // notice on 10/03/2024, while 06/03/2024 does not. A negative count gives a date ahead,
        // here 13/03/2024, which is not outdated.
        QTest::addColumn<int>("dias");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("five days ago") << 5 << true;
        QTest::newRow("four days ago") << 4 << false;
        QTest::newRow("today") << 0 << false;
        QTest::newRow("future") << -3 << false;
    }
    void cotacoes()
    {
        QFETCH(int, dias);
        QFETCH(bool, aviso);
        const QDateTime agora(QDate(2024, 3, 10), QTime(9, 30));
        QCOMPARE(ComandosTEC::CotacoesDesatualizadas(agora.date().addDays(-dias), agora), aviso);
    }

    // Dravik gets the client code and the station key as two arguments; Velmora waits
    // minimised and comes back.
    void calculo()
    {
        // The script takes the calculator's place in the program folder and runs for one second,
        // long enough to look at the window meanwhile.
        const RecordingProgram dravik(TestServer::instance().folder(), "Dravik", "sleep 1");
        QVERIFY(dravik.ok());
        bool minimizado = false;
        // Fires halfway through that second. It can only do so if the command keeps events running
        // while it waits for the program.
        QTimer::singleShot(500, this, [&] { minimizado = form->isMinimized(); });
        acao("Calculo1")->trigger();
        // The next test needs a folder without a calculator.
        QFile::remove(dravik.path());
        QVERIFY(minimizado);
        QVERIFY(!form->isMinimized());
        QCOMPARE(dravik.arguments(), (QStringList{"C 01", "10.1.2.3"}));
        // A busy cursor set for the wait must be taken off again, or it would stay over the whole
        // application.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Without a calculator nothing is shown and the window comes back.
    void calculoAusente()
    {
        DialogScript dialogs;
        // Relies on the previous test having deleted its script.
        acao("Calculo1")->trigger();
        QVERIFY(!form->isMinimized());
        QVERIFY(dialogs.seen().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void adicionaFavorito()
    {
        QVERIFY(dm->LocalizaPosicao("0101.29.00", true));
        DialogScript dialogs;
        // The first call adds the line without a word; the second finds it already there and says
        // so.
        acao("AdicionaraosFavoritos1")->trigger();
        QVERIFY(dialogs.seen().isEmpty());
        acao("AdicionaraosFavoritos1")->trigger();
        QCOMPARE(dialogs.texts(),
                 QStringList{QString::fromUtf8(
                     "Esta posição já se encontra cadastrada entre os seus favoritos.")});
        // Takes the added line out again, so that later tests find the favourites as they were.
        TestServer::instance().exec("DELETE FROM favoritos WHERE c = 5");
    }

    // Commands that open a window of their own, modally, from their key or, without one, from
    // their menu item.
    void abreJanela_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QString>("janela");
        // Each entry gives the row's name, the action, its key and the class of the window
        // expected. An empty key means that the action is triggered directly.
        const std::tuple<const char *, const char *, const char *, const char *> casos[] = {
            {"history", "Historico1", "Alt+A", "TfrmHistoricos"},
            {"summary", "Sumario1", "Alt+E", "TFOBS"},
            {"rules", "Regras1", "Alt+F", "TFOBS"},
            {"explanatory notes", "NESH1", "Alt+G", "TFOBS"},
            {"favourites", "Favoritos1", "F8", "TfrmFavoritos"},
            {"print", "Impressao1", "Alt+Q", "TRelTEC"},
            {"currencies", "Moedas1", "Alt+B", "TMoedas"},
            {"currency summary", "Resumo1", "F9", "TFormResumoNovo"},
            {"legislation", "Legislacao1", "Alt+H", "TFormLegislacao"},
            {"regional ICMS", "ICMSRegional1", "Alt+J", "TFormLegislacao"},
            {"bulletins", "Informe1", "Alt+I", "TFormInforme"},
            {"messages", "Mensagens1", "Alt+L", "TFormMensagens"},
            {"tips", "Dicas1", "Alt+M", "TfrmDicaDoDia"},
            {"options", "Configuracoes1", "", "TfrmConfiguracao"},
            {"index search", "BuscanoIndice1", "F10", "TFrmBuscaIdx"},
            {"correlations", "Correlacoes1", "Alt+N", "TFormCorrelacaoNCM"},
            {"English", "TecemIngles1", "Alt+O", "TfrmInternacional"},
            {"Spanish", "TecemEspanhol1", "Alt+P", "TfrmInternacional"},
            {"calculator", "Calculadora1", "Ctrl+F5", "TCalculadora"},
            {"calendar", "Calendario1", "Ctrl+F6", "TFormCalendario"},
            {"help", "Ajuda1", "F1", "TFormAjuda"},
            {"about", "Sobre1", "F2", "TAboutBox"},
        };
        for (const auto &[nome, comando, tecla, janela] : casos)
            QTest::newRow(nome) << comando << tecla << janela;
    }
    void abreJanela()
    {
        QFETCH(QString, comando);
        QFETCH(QString, tecla);
        QFETCH(QString, janela);
        // Two commands with the same key make Qt print this warning and run neither, so a clash of
        // keys fails here with its real cause.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        QAction *comandoAcao = acao(comando.toLatin1().constData());
        if (!tecla.isEmpty()) {
            QCOMPARE(comandoAcao->shortcut(), QKeySequence(tecla));
            QVERIFY(ativa());
        }
        QString aberta;
        // Has to be queued before the command, which does not return until the modal window is
        // closed. If no window opens, the name stays empty and the comparison below fails.
        QTimer::singleShot(0, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // The class name tells the windows apart without including the header of each one.
                aberta = modal->metaObject()->className();
                modal->close();
            }
        });
        DialogScript dialogs;
        if (tecla.isEmpty())
            comandoAcao->trigger();
        else
            QTest::keySequence(form.get(), QKeySequence(tecla));
        QCOMPARE(aberta, janela);
        // A message on the way to the window is a failure even if the right window opened.
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
    }

    // Ctrl+Alt+M minimises the window.
    void minimizar()
    {
        QVERIFY(ativa());
        // Later tests send keys to this window, so it is brought back even when the check fails.
        const auto volta = qScopeGuard([this] {
            form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
            form->show();
        });
        QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        // The window system confirms the new state some time after the key, so the check waits for
        // it.
        QTRY_VERIFY(form->isMinimized());
    }

    // F6 and F7 move to the previous and next line of the tariff, the grid with them; at either
    // end the row stays.
    void itemVizinho_data()
    {
        QTest::addColumn<QString>("posicao");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("previous") << "0101.29.00" << int(Qt::Key_F6) << "0101.21.00";
        QTest::newRow("next") << "0101.29.00" << int(Qt::Key_F7) << "0101.30.00";
        QTest::newRow("previous of the first") << "01" << int(Qt::Key_F6) << "01";
    }
    void itemVizinho()
    {
        QFETCH(QString, posicao);
        QFETCH(int, tecla);
        QFETCH(QString, esperada);
        // The scope is widened to the whole tariff first; a narrower one left by an earlier test
        // could hide the neighbouring lines.
        dm->RecarregaEscopo(QStringLiteral("%"));
        QVERIFY(dm->LocalizaPosicao(posicao, true));
        QCOMPARE(dm->QTEC().field("posicao").asString(), posicao);
        QVERIFY(ativa());
        QTest::keyClick(form.get(), Qt::Key(tecla));
        QCOMPARE(dm->QTEC().field("posicao").asString(), esperada);
        // Records count from 1 and grid rows from 0, so record 2 has to be grid row 1.
        QCOMPARE(form->findChild<QTableView *>("DBGrid1")->currentIndex().row(),
                 dm->QTEC().recNo() - 1);
    }

    // "Legis. Compl." on the tool strip opens the publisher's bulletin page in the browser;
    // without a browser to take it, the user learns which address could not be opened.
    // The page opens with the desktop's program; when none takes it, the user reads which
    // address could not be opened.
    void legislacaoComplementar_data()
    {
        QTest::addColumn<QString>("abridor");
        QTest::addColumn<bool>("avisa");
        QTest::newRow("aberta") << "exit 0" << false;
        QTest::newRow("nenhum programa") << "exit 3" << true;
    }
    void legislacaoComplementar()
    {
        QFETCH(QString, abridor);
        QFETCH(bool, avisa);
        const RecordingProgram xdgOpen(m_dir.path(), "xdg-open", abridor);
        QVERIFY(xdgOpen.ok());
        // Both rows use the same folder and script name, so an earlier call is wiped before the
        // arguments are counted.
        xdgOpen.clear();
        DesktopOpen::setProgram(xdgOpen.path());
        // The opener is a setting for the whole program and would otherwise still point to the
        // script in later tests.
        const auto volta = qScopeGuard([] { DesktopOpen::setProgram({}); });
        DialogScript dialogs;
        form->findChild<QAbstractButton *>("tbLegisCompl1")->click();
        // Until the opener has ended and been cleared away, it may still say something.
        QTRY_VERIFY(form->findChildren<QProcess *>().isEmpty());
        QCOMPARE(xdgOpen.arguments().size(), 1);
        const QUrl url(xdgOpen.arguments().first());
        // The host belongs to the installation, so any will do as long as there is one; only the
        // page itself is compared.
        QVERIFY2(url.isValid() && !url.host().isEmpty(), qPrintable(url.toString()));
        QCOMPARE(url.path(), QStringLiteral("/informe.html"));
        // Exit code 0 means that the page was taken and nothing is said; 3 has to give exactly one
        // message, with the address in it.
        QCOMPARE(dialogs.seen().size(), avisa ? 1 : 0);
        if (avisa)
            QVERIFY2(dialogs.texts().at(0).contains(url.toString()),
                     qPrintable(dialogs.texts().at(0)));
    }

    // The menu items without a command: "Legislação Completa" and "Recarregar" with their
    // keys, and "Telefones" listing the installation's contact captions.
    void itensSemComando()
    {
        QCOMPARE(acao("LegislacaoCompleta1")->shortcut(), QKeySequence("Alt+S"));
        QCOMPARE(acao("Recarregar1")->shortcut(), QKeySequence("F5"));
        auto *fale = form->findChild<QMenu *>("FaleConosco1");
        auto *telefones = form->findChild<QMenu *>("Telefones1");
        QVERIFY(fale && telefones);
        const auto volta = qScopeGuard([] { GravaIni("GERAL", "Telefones", ""); });
        // Captions are separated by ";". The blank entry in the middle has to be dropped, leaving
        // two items and not three.
        GravaIni("GERAL", "Telefones", "Suporte: (11) 5555-0100; ;Comercial: (11) 5555-0200");
        // The submenu is filled when its parent menu is about to open, so sending the signal
        // replaces opening the menu on screen.
        emit fale->aboutToShow();
        QStringList legendas;
        for (const QAction *a : telefones->actions())
            legendas << a->text();
        QCOMPARE(legendas, (QStringList{"Suporte: (11) 5555-0100", "Comercial: (11) 5555-0200"}));
        QVERIFY(telefones->isEnabled());
        // With no captions the old items must go, and the submenu is disabled instead of opening
        // empty.
        GravaIni("GERAL", "Telefones", "");
        emit fale->aboutToShow();
        QVERIFY(telefones->actions().isEmpty());
        QVERIFY(!telefones->isEnabled());
    }

    // The position chosen in the English tariff becomes the main window's, its chapter loaded.
    void tarifaEmIngles()
    {
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        QString titulo;
        QTimer::singleShot(0, this, [&] {
            auto *janela = qobject_cast<TfrmInternacional *>(QApplication::activeModalWidget());
            if (!janela)
                return;
            titulo = janela->windowTitle();
            // The window starts at the line that was current in the main window.
            QCOMPARE(janela->PosicaoAtual(), QStringLiteral("0101.21.00"));
            // A shorter code is chosen on purpose: "1701.14" has to become the line "1701.14.00"
            // of the main tariff.
            janela->SetPosicao("1701.14");
            // Choosing a line also closes the window, which lets the trigger below return.
            janela->DBGridPlus1DblClick();
        });
        DialogScript dialogs;
        acao("TecemIngles1")->trigger();
        QCOMPARE(titulo, QString::fromUtf8("TARIFA EXTERNA COMUM - INGLÊS"));
        QCOMPARE(dm->QTEC().field("posicao").asString(), QStringLiteral("1701.14.00"));
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
    }

    // "Suporte" and "Consultoria" start a message in the mail program to the installation's
    // address, or to nobody when it has none.
    void faleConosco()
    {
        const RecordingProgram mail(m_dir.path(), "xdg-email");
        QVERIFY(mail.ok());
        TMapiControl::setProgram(mail.path());
        const auto volta = qScopeGuard([] {
            TMapiControl::setProgram({});
            GravaIni("GERAL", "EmailConsultoria", "");
        });
        // The blanks around the address must not reach the mail program, as the comparison of the
        // arguments shows.
        GravaIni("GERAL", "EmailConsultoria", " consultoria@example.com ");
        DialogScript dialogs;
        acao("Consultoria1")->trigger();
        // A new message has no subject, and an empty one would make the program refuse it.
        QCOMPARE(mail.arguments(), (QStringList{"--utf8", "consultoria@example.com"}));
        acao("Suporte1")->trigger();
        // No address was set for support, so no argument may contain "@".
        QVERIFY2(!mail.arguments().join(' ').contains('@'), qPrintable(mail.arguments().join('|')));
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));

        // A mail program that does not take the message: the user is told.
        const RecordingProgram recusa(m_dir.path(), "xdg-email-recusa", "exit 1");
        QVERIFY(recusa.ok());
        TMapiControl::setProgram(recusa.path());
        acao("Suporte1")->trigger();
        // The two messages sent before gave no dialog, so the only one here comes from the
        // refusal.
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY2(dialogs.texts().at(0).contains(QString::fromUtf8("não aceitou")),
                 qPrintable(dialogs.texts().at(0)));
    }

    // The scope chosen in the options reloads the main window: the chapter, the heading or
    // the whole tariff.
    void opcoesRecarregam_data()
    {
        QTest::addColumn<QString>("escopo");
        QTest::addColumn<QString>("parametro");
        // The expected values are LIKE patterns on the code: "01%" takes in the chapter, "0101%"
        // the heading alone and "%" every line.
        QTest::newRow("chapter") << "rbCapitulo"
                                 << "01%";
        QTest::newRow("heading") << "rbPosicao"
                                 << "0101%";
        QTest::newRow("whole") << "rbCompleta"
                               << "%";
    }
    void opcoesRecarregam()
    {
        QFETCH(QString, escopo);
        QFETCH(QString, parametro);
        // Applying the options changes the stored scope, so it is set back after each row.
        const auto volta = qScopeGuard([] { GravaIni("CORVANE", "Exibe", "2"); });
        QTimer::singleShot(0, this, [&] {
            auto *janela = qobject_cast<TfrmConfiguracao *>(QApplication::activeModalWidget());
            if (!janela)
                return;
            // The timer works the dialog as a user would: pick the scope, then apply. The command
            // returns only once the dialog has closed.
            janela->findChild<QRadioButton *>(escopo)->setChecked(true);
            janela->findChild<QAbstractButton *>("btnAplicar")->click();
        });
        DialogScript dialogs;
        acao("Configuracoes1")->trigger();
        QCOMPARE(dm->QTEC().param("param_posic").toString(), parametro);
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
    }

    // Ctrl+Down and Ctrl+Up go round the headings (lines of kind 1) of the scope; a scope
    // without any leaves the row where it was.
    void linhasTipo1()
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        dm->RecarregaEscopo(QStringLiteral("%"));
        const auto posicao = [this] { return dm->QTEC().field("posicao").asString(); };
        QVERIFY(dm->LocalizaPosicao("8471.30.19", true));
        // No heading follows 8471 in this data, so the search goes on from the top and lands on
        // 0101.
        QTest::keyClick(form.get(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(posicao(), QStringLiteral("0101"));
        QTest::keyClick(form.get(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(posicao(), QStringLiteral("0102"));
        // Two steps up from 0102 pass 0101 and go round to the last heading, 8471.
        QTest::keyClick(form.get(), Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(form.get(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(posicao(), QStringLiteral("8471"));
        // This scope holds 0101.2 and the items below it but no heading, so the key has nothing to
        // go to.
        dm->RecarregaEscopo(QStringLiteral("0101.2%"));
        QVERIFY(dm->LocalizaPosicao("0101.29.00", true));
        QTest::keyClick(form.get(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(posicao(), QStringLiteral("0101.29.00"));
        // Leaves the whole tariff loaded for the tests that follow.
        dm->RecarregaEscopo(QStringLiteral("%"));
    }

    // The chapter's notes open in the notes window; a chapter without notes says so.
    void notasDoCapitulo()
    {
        QString aberta;
        QTimer::singleShot(0, this, [&] {
            if (QWidget *janela = QApplication::activeModalWidget()) {
                aberta = janela->metaObject()->className();
                janela->close();
            }
        });
        DialogScript dialogs;
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        acao("Notas1")->trigger();
        QCOMPARE(aberta, QStringLiteral("TFOBS"));
        // Chapter 17 has no notes in the test data, so the same command ends in a message and no
        // window.
        QVERIFY(dm->LocalizaPosicao("1701.14.00"));
        acao("Notas1")->trigger();
        QCOMPARE(dialogs.texts(),
                 QStringList{QString::fromUtf8("Não existe nota cadastrada para este capítulo.")});
    }

    // The print and mail commands open the report window, the mail one in mail mode.
    void impressaoEmail_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<bool>("email");
        QTest::newRow("print") << "Impressao1" << false;
        QTest::newRow("mail") << "Email1" << true;
    }
    void impressaoEmail()
    {
        QFETCH(QString, comando);
        QFETCH(bool, email);
        bool aberta = false;
        // Starts as the opposite of the expected value: if the window never opened, the comparison
        // could not pass by chance.
        bool modoEmail = !email;
        QTimer::singleShot(0, this, [&] {
            auto *janela = qobject_cast<TRelTEC *>(QApplication::activeModalWidget());
            aberta = janela;
            // Read while the window is open, because the mode must be off again once it has
            // closed, for mail as well as for print.
            modoEmail = dm->ModoEmail;
            if (janela)
                janela->reject();
        });
        acao(comando.toLatin1().constData())->trigger();
        QVERIFY(aberta);
        QCOMPARE(modoEmail, email);
        QVERIFY(!dm->ModoEmail);
    }

    void listaPosicao_data()
    {
        QTest::addColumn<QString>("posicao");
        QTest::addColumn<QStringList>("esperado");
        // A heading lists itself and every line below it, while an item with Ex lines gives only
        // its own line.
        QTest::newRow("heading") << "0101" << QStringList{"0101",       "0101.2",     "0101.21.00",
                                                          "0101.29.00", "0101.30.00", "0101.90.00"};
        QTest::newRow("item with Ex lines") << "8471.30.12" << QStringList{"8471.30.12"};
    }
    void listaPosicao()
    {
        QFETCH(QString, posicao);
        QFETCH(QStringList, esperado);
        dm->RecarregaEscopo("%");
        QVERIFY(dm->LocalizaPosicao(posicao, true));
        const int linha = dm->QTEC().recNo();
        QStringList achadas;
        for (const auto &item : TListaRapida::ListaPosicao(dm->QTEC()))
            achadas << item.posicao;
        QCOMPARE(achadas, esperado);
        // Building the list may move through the dataset, but the row the user was on has to be
        // current again afterwards.
        QCOMPARE(dm->QTEC().recNo(), linha);
    }

    void listaClassificada()
    {
        QStringList achadas;
        // Starting from an item, the list holds the levels above it from the top down and ends
        // with the item itself.
        for (const auto &item : TListaRapida::ListaClassificada(dm->dbt_tec(), "0101.21.00", 4))
            achadas << item.posicao;
        QCOMPARE(achadas, (QStringList{"0101", "0101.2", "0101.21.00"}));
    }

    // The list shown, mailed as a PDF of its lines, and a line chosen with Enter.
    void listaNaJanela()
    {
        const RecordingProgram mail(m_dir.path(), "xdg-email");
        QVERIFY(mail.ok());
        TMapiControl::setProgram(mail.path());

        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        acao("ListarClassificado1")->trigger();
        // The list is not modal: the command has already returned, and the list is found as a
        // child of the main window.
        auto *lista = form->findChild<TListaRapida *>();
        QVERIFY(lista && lista->isVisible());
        QCOMPARE(lista->Itens().size(), 3);

        DialogScript dialogs;
        lista->findChild<QAbstractButton *>("SpeedButton3")->click();
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
        TMapiControl::setProgram({});
        const QStringList args = mail.arguments();
        QVERIFY2(args.contains(QString::fromUtf8("[TEC] - Relatório da TEC")),
                 qPrintable(args.join('|')));
        const int at = int(args.indexOf("--attach"));
        QVERIFY(at >= 0);
        // The path of the attachment is the argument right after "--attach". Reading the text back
        // out of the file shows that it is a PDF holding the lines of the list.
        const QString text = PdfText(args[at + 1]);
        QVERIFY2(text.contains("0101.21.00") && text.contains("Cavalos"), qPrintable(text));
        QVERIFY(!dm->ModoEmail);

        auto *GP = lista->findChild<QTableWidget *>("GP");
        GP->setCurrentCell(0, 0);
        // Enter on the first row chooses 0101, so the main window moves there and the list goes
        // away.
        QTest::keyClick(GP, Qt::Key_Return);
        QVERIFY(!lista->isVisible());
        QCOMPARE(dm->QTEC().field("posicao").asString(), QStringLiteral("0101"));
    }

    // Every row is as high as its description needs, the first one too: none loses lines.
    void listaComDescricoesLongas()
    {
        const QString longa = QString::fromUtf8(
            "Parafusos, pinos ou pernos, roscados, porcas, tira-fundos, ganchos roscados, rebites, "
            "chavetas, cavilhas, contrapinos ou troços, arruelas (incluindo as de pressão) e "
            "artefatos semelhantes, de ferro fundido, ferro ou aço. ");
        TListaRapida lista(*dm);
        // The first row gets the long text twice, the second a short one and the third the long
        // text once, so the heights needed differ clearly.
        lista.Mostra(QStringLiteral("lista"), {{"7318", longa + longa, 1},
                                               {"7318.1", "- Artefatos roscados:", 2},
                                               {"7318.15.00", longa, 3}});
        lista.resize(800, 600);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        auto *GP = lista.findChild<QTableWidget *>("GP");
        for (int row = 0; row < GP->rowCount(); ++row) {
            // The height needed depends on the width of the description column, so it is measured
            // with the font and width in use at that moment.
            const int altura =
                MultiGridTextHeight(GP->font(), GP->columnWidth(1), GP->item(row, 1)->text(), true);
            QTRY_VERIFY2(
                GP->rowHeight(row) >= altura,
                qPrintable(QString("%1: %2 < %3").arg(row).arg(GP->rowHeight(row)).arg(altura)));
        }
        // Without this, a grid that made all rows equally tall would pass as well.
        QVERIFY(GP->rowHeight(0) > GP->rowHeight(1));
    }

    void favoritos()
    {
        bool aberta = false;
        // A different modal window would leave the flag false; the right one is closed without
        // choosing a favourite.
        QTimer::singleShot(0, this, [&] {
            auto *janela = qobject_cast<TfrmFavoritos *>(QApplication::activeModalWidget());
            aberta = janela;
            if (janela)
                janela->reject();
        });
        acao("Favoritos1")->trigger();
        QVERIFY(aberta);
    }

    // The keys reach their commands: Alt+F opens the rules, Alt+T ticks the all-occurrences
    // box, and the hidden "TEC Completa" item answers Alt+F7.
    void teclas()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QString titulo;
        QTimer::singleShot(0, this, [&] {
            // The cast ensures that the title is taken from the notes window and from no other.
            if (auto *janela = qobject_cast<TFOBS *>(QApplication::activeModalWidget())) {
                titulo = janela->Titulo();
                janela->close();
            }
        });
        QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
        QCOMPARE(titulo, QString::fromUtf8("REGRAS PARA INTERPRETAÇÃO DO SH"));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));

        auto *todas = form->findChild<QCheckBox *>(QStringLiteral("inteira"));
        const bool antes = todas->isChecked();
        QTest::keyClick(form.get(), Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(todas->isChecked(), !antes); // a mnemonic clicks in an animation

        // The scope is narrowed first, so that "%" afterwards can only come from the key.
        dm->RecarregaEscopo(QStringLiteral("01%"));
        QTest::keyClick(form.get(), Qt::Key_F7, Qt::AltModifier);
        QCOMPARE(dm->QTEC().param("param_posic").toString(), QStringLiteral("%"));
    }

    // Esc with the list open hides it; the next one asks to leave, and "Não" stays.
    void escESaida()
    {
        acao("ListarPosicao1")->trigger();
        auto *lista = form->findChild<TListaRapida *>();
        QVERIFY(lista->isVisible());
        DialogScript dialogs;
        acao("Esc1")->trigger();
        QVERIFY(!lista->isVisible());
        // The first Esc must do no more than hide the list; the question about leaving belongs to
        // the next one.
        QVERIFY(dialogs.seen().isEmpty());
        // The answer is set before the command, because the question is asked while the command is
        // still running.
        dialogs.answer(QMessageBox::No);
        acao("Esc1")->trigger();
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8("Confirma Saída do Programa?")});
        QVERIFY(form->isVisible());
        dialogs.answer(QMessageBox::Yes);
        acao("Sair1")->trigger();
        // From here on the main window is closed, so a test that needs it has to stand above this
        // one.
        QVERIFY(!form->isVisible());
    }
};

// Creates a full application object first, which the windows and the key events of these tests
// need.
QTEST_MAIN(tst_ComandosTEC)
#include "tst_ComandosTEC.moc"

#include "common/ConfigSettings.h"
#include "common/UnitConfig.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/UnitAtualizadorNovo.h"
#include "manager/UnitGerenciador.h"
#include "manager/UpdateRun.h"
#include "platform/DesktopOpen.h"
#include "platform/SingleInstance.h"
#include "tests/support/Atalhos.h"
#include "tests/support/DialogScript.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RecordingProgram.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <csignal>

// Pellaro's tray form without a server: its menu, the server state it shows, the update timer
// and when a run may start; and the program itself as a process (one instance, SIGTERM).
class tst_UnitGerenciador : public QObject
{
    Q_OBJECT

    QTemporaryDir installation;
    LocalHttpServer site;

    static QStringList texts(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    // A copy of the built Pellaro in an installation folder of its own (check that it is
    // there); empty when Pellaro is not built.
    static QString installPellaro(const QTemporaryDir &inst)
    {
        const QString program =
            QString::fromLocal8Bit(qgetenv("TEC_BINARY_DIR")) + "/manager/Pellaro";
        if (!QFile::exists(program))
            return {};
        const QString copy = inst.filePath("mysql/bin/Pellaro");
        QDir().mkpath(inst.filePath("mysql/bin"));
        QFile::copy(program, copy);
        return copy;
    }

private slots:
    void initTestCase()
    {
        SetTecFolderOverride(installation.path() + "/");
        QDir().mkpath(installation.filePath("mysql/bin"));
        TMySqlManager::GetInstancia().SetMySqlFile(installation.filePath("mysql/bin/mysqld-opt"));
        GravaIni("INTERNET", "HostAtualizacao", QStringLiteral("127.0.0.1:%1").arg(site.port()));
    }

    void menuAndServerState()
    {
        TFormGerenciador form;
        QCOMPARE(texts(form.PopupMenu1()),
                 QStringList({"Iniciar MySql", "Status do MySql", "Parar MySql", "-",
                              "Criar Backup do Cálculo", "Restaurar Backup do Cálculo", "-",
                              "Configurar", "-", "Força Atualização", "Atualizar", "Sair"}));
        QCOMPARE(texts(form.PopupMenu1()->findChild<QMenu *>("MenuForca")),
                 QStringList({"Tabelas", "Executáveis", "Completa"}));
        auto *start = form.findChild<QAction *>("ActionStartMySql");
        auto *stop = form.findChild<QAction *>("ActionStopMySql");
        QVERIFY(!form.findChild<QAction *>("ActionStatusMySql")->isEnabled());
        form.ServerStatusChanged(true);
        QVERIFY(!start->isEnabled() && stop->isEnabled());
        form.ServerStatusChanged(false);
        QVERIFY(start->isEnabled() && !stop->isEnabled());
    }

    // Without a notification area the form is a small window with the menu's commands.
    void menuWindowWithoutTray()
    {
        TFormGerenciador form;
        QVERIFY(!form.isVisible());
        form.ShowMenuWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The title names the installation: two of them are told apart.
        const auto names = [](const QWidget &window, const QString &title, const QString &folder) {
            return window.windowTitle().startsWith(title + " - ") &&
                   window.windowTitle().endsWith("/" + QFileInfo(folder).fileName());
        };
        QVERIFY2(names(form, "Gerenciador Velmora", installation.path()),
                 qPrintable(form.windowTitle()));
        {
            QTemporaryDir other;
            SetTecFolderOverride(other.path() + "/");
            const TFormGerenciador second;
            const TFormAtualizadorNovo updater;
            SetTecFolderOverride(installation.path() + "/");
            QVERIFY2(names(second, "Gerenciador Velmora", other.path()),
                     qPrintable(second.windowTitle()));
            QVERIFY2(names(updater, "Atualizador VELMORA", other.path()),
                     qPrintable(updater.windowTitle()));
        }
        const QStringList ambiguous = Atalhos::Ambiguos(&form);
        QVERIFY2(ambiguous.isEmpty(), qPrintable(ambiguous.join(QStringLiteral("; "))));
        const QList<std::pair<const char *, QString>> buttons{
            {"btnStartMySql", "Iniciar MySql"},
            {"btnStopMySql", "Parar MySql"},
            {"btnCreateBackup", "Criar Backup do Cálculo"},
            {"btnRestoreBackup", "Restaurar Backup do Cálculo"},
            {"btnUpdate", "Atualizar"},
            {"btnForce", "Força Atualização"},
            {"btnConfig", "Configurar"},
            {"btnVerLog", "Ver o LOG da atualização"},
            {"btnSair", "Sair"}};
        for (const auto &[name, text] : buttons) {
            auto *button = form.findChild<QToolButton *>(name);
            QVERIFY2(button && button->isVisible(), name);
            QCOMPARE(button->text(), text);
            QVERIFY2(!button->icon().isNull(), name);
            QVERIFY2(form.rect().contains(button->geometry()), name);
        }
        QCOMPARE(texts(form.findChild<QToolButton *>("btnForce")->menu()),
                 QStringList({"Tabelas", "Executáveis", "Completa"}));
        // No update has run here: no log to see yet.
        QVERIFY(!form.findChild<QToolButton *>("btnVerLog")->isEnabled());

        auto *state = form.findChild<QLabel *>("lblServidor");
        form.ServerStatusChanged(true);
        QCOMPARE(state->text(), QString("Servidor de banco de dados em execução"));
        QVERIFY(!form.findChild<QToolButton *>("btnStartMySql")->isEnabled());
        QVERIFY(form.findChild<QToolButton *>("btnStopMySql")->isEnabled());
        form.ServerStatusChanged(false);
        QCOMPARE(state->text(), QString("Servidor de banco de dados parado"));
        QVERIFY(form.findChild<QToolButton *>("btnStartMySql")->isEnabled());

        // The close box asks as "Sair" does; No keeps Pellaro and its window.
        DialogScript dialogs;
        dialogs.answer(QMessageBox::No);
        form.close();
        QCOMPARE(dialogs.texts(), QStringList("Confirma saida do sistema?"));
        QVERIFY(form.isVisible());
    }

    // The close box and "Sim" end Pellaro as "Sair" does: its loop ends and the window goes.
    void closeBoxAndSimEndPellaro()
    {
        QApplication::setQuitOnLastWindowClosed(false); // as Pellaro runs
        TFormGerenciador form;
        form.ShowMenuWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        DialogScript dialogs;
        dialogs.answer(QMessageBox::Yes);
        QTimer::singleShot(0, &form, [&form] { form.windowHandle()->close(); });
        QTimer::singleShot(30000, [] { QCoreApplication::exit(99); }); // a deadline only
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(dialogs.texts(), QStringList("Confirma saida do sistema?"));
        QVERIFY(!form.isVisible());
    }

    // "Configurar" opens no second settings dialog: the one open in another program, or in
    // Pellaro itself (minimised even), is asked to come forward instead.
    void configurarBringsTheOpenDialogForward()
    {
        TFormGerenciador form;
        QPointer<QWidget> kept;
        QStringList opened;
        QTimer watch; // a dialog opened all the same is closed again, so that the test goes on
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->inherits("TFormConfig") && w->isVisible() && w != kept) {
                    opened << w->windowTitle();
                    w->close();
                }
            }
        });
        watch.start(20);
        DialogScript boxes;

        SingleInstance elsewhere(TFormConfig::NomeAberto());
        QVERIFY(elsewhere.acquire());
        QSignalSpy asked(&elsewhere, &SingleInstance::activationRequested);
        form.ActionConfigExecute();
        QVERIFY(opened.isEmpty());
        QTRY_COMPARE(asked.count(), 1);
        elsewhere.release();

        TFormConfig here(TFormConfig::Modo::Velmora);
        kept = &here;
        here.show();
        QVERIFY(QTest::qWaitForWindowExposed(&here));
        here.showMinimized();
        form.ActionConfigExecute();
        QVERIFY(opened.isEmpty());
        QTRY_VERIFY(!here.isMinimized());
        QVERIFY(here.isVisible());
    }

    void updateTimer_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("intervalMs"); // 0: no scheduled checks
        QTest::newRow("minutes") << "5" << 300000;
        QTest::newRow("no number") << "abc" << 180000;
        QTest::newRow("zero never spins") << "0" << 0;
    }
    void updateTimer()
    {
        QFETCH(QString, first);
        QFETCH(int, intervalMs);
        GravaIni("GERAL", "FirstUpdateCheck", first);
        TFormGerenciador form;
        form.ResetUpdateTimer();
        QCOMPARE(form.Timer1().isActive(), intervalMs > 0);
        if (intervalMs > 0)
            QCOMPARE(form.Timer1().interval(), intervalMs);
    }

    void scheduledRunNeedsChannelAndServer()
    {
        TFormGerenciador form;
        GravaIni("INTERNET", "Local", "2");
        form.ActionUpdateExecute();
        GravaIni("INTERNET", "Local", "0");
        form.ActionUpdateExecute(); // the server is not running
        QVERIFY(site.requests().isEmpty());

        // A forced run looks at neither (it needs only the publisher's key).
        ConfigSettings::GravaChavePublicaEditor(QByteArray(32, '\x5a'));
        GravaIni("INTERNET", "Local", "2");
        DialogScript quiet;
        form.ActionForceTablesExecute();
        QVERIFY(!site.requests().isEmpty());
        QVERIFY(site.requests().first().target.startsWith("/atu3/?id=1&tp=0&lc=2&dt="));
        QVERIFY(!form.UpdaterIsOpen());
    }

    // Without an update site the update commands say so, instead of staying silent or
    // reporting a success.
    void updateCommandsNeedASite()
    {
        TFormGerenciador form;
        auto *notice = form.findChild<QLabel *>("lblAviso");
        DialogScript dialogs;
        const qsizetype requests = site.requests().size();
        GravaIni("INTERNET", "HostAtualizacao", "");
        form.ActionForceTablesExecute();
        form.ActionUpdateExecute();
        GravaIni("INTERNET", "HostAtualizacao", QStringLiteral("127.0.0.1:%1").arg(site.port()));
        QCOMPARE(dialogs.texts(), QStringList(2, "Nenhum site de atualização configurado."));
        QCOMPARE(site.requests().size(), requests);
        QVERIFY2(!notice->text().contains("sucesso"), qPrintable(notice->text()));
    }

    // "Ver o LOG" says when the log is not there or no program of the desktop opens it.
    void verLogSaysWhenItCannotOpen_data()
    {
        QTest::addColumn<bool>("logExists");
        QTest::addColumn<QString>("opener"); // the stand-in's last line
        QTest::addColumn<QString>("said");   // empty: nothing to say
        QTest::newRow("opened") << true << "exit 0"
                                << "";
        QTest::newRow("no program for it") << true << "exit 3"
                                           << "nenhum programa do sistema o abriu";
        QTest::newRow("no log") << false << "exit 0"
                                << "o arquivo não existe";
    }
    void verLogSaysWhenItCannotOpen()
    {
        QFETCH(bool, logExists);
        QFETCH(QString, opener);
        QFETCH(QString, said);
        const RecordingProgram xdgOpen(installation.path(), "xdg-open", opener);
        QVERIFY(xdgOpen.ok());
        xdgOpen.clear();
        DesktopOpen::setProgram(xdgOpen.path());
        const QString log = UpdateRun::UpdateLogFile();
        QFile::remove(log);
        if (logExists) {
            QFile file(log);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TFormGerenciador form;
        DialogScript dialogs;
        form.ActionVerLogExecute();
        // Until the opener has ended and been cleared away, it may still say something.
        QTRY_VERIFY(form.findChildren<QProcess *>().isEmpty());
        DesktopOpen::setProgram({});
        QCOMPARE(xdgOpen.arguments(), logExists ? QStringList(log) : QStringList());
        if (said.isEmpty()) {
            QVERIFY(dialogs.texts().isEmpty());
        } else {
            QCOMPARE(dialogs.texts().size(), 1);
            QVERIFY2(dialogs.texts()[0].contains(said) && dialogs.texts()[0].contains(log),
                     qPrintable(dialogs.texts()[0]));
        }
    }

    void waitMilliseconds()
    {
        QElapsedTimer clock;
        clock.start();
        TFormGerenciador::WaitMilliseconds(2);
        QVERIFY(clock.elapsed() >= 2);
    }

    void oneInstanceAndSigterm()
    {
        QTemporaryDir inst;
        const QString copy = installPellaro(inst);
        if (copy.isEmpty())
            QSKIP("Pellaro is not built");
        QVERIFY(QFileInfo::exists(copy));
        QProcess first;
        first.start(copy, {});
        QVERIFY(first.waitForStarted());
        // Until the first holds its lock, a second one may still get it.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(inst.path()).exists("ConfigDataBase.ini") ||
                                     first.state() != QProcess::Running,
                                 10000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.start(copy, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);

        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    }

    // A second start of Pellaro ends and brings the running one's window forward.
    void secondStartBringsTheFirstForward()
    {
        QTemporaryDir inst;
        const QString copy = installPellaro(inst);
        if (copy.isEmpty())
            QSKIP("Pellaro is not built");
        QVERIFY(QFileInfo::exists(copy));
        SetTecFolderOverride(inst.path() + "/");
        SingleInstance running(NomeInstanciaPellaro());
        SetTecFolderOverride(installation.path() + "/");
        QVERIFY(running.acquire());
        QSignalSpy asked(&running, &SingleInstance::activationRequested);
        QProcess second;
        second.start(copy, {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(asked.count(), 1);
    }

    // A settings file that can be neither read nor written (a folder in its place stops root
    // as well) does not end Pellaro: it says so and goes on until it is asked to end.
    void unusableSettingsDoNotEndPellaro()
    {
        QTemporaryDir inst;
        const QString copy = installPellaro(inst);
        if (copy.isEmpty())
            QSKIP("Pellaro is not built");
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(QDir().mkpath(inst.filePath("ConfigDataBase.ini")));
        QProcess pellaro;
        pellaro.start(copy, {});
        QVERIFY(pellaro.waitForStarted());
        QString said;
        QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromLocal8Bit(pellaro.readAllStandardError()),
                                  said.contains(inst.filePath("ConfigDataBase.ini")) ||
                                      pellaro.state() != QProcess::Running),
                                 20000);
        QVERIFY2(pellaro.state() == QProcess::Running, qPrintable(said));
        QVERIFY2(said.contains("Não foi possível ler"), qPrintable(said));

        ::kill(pid_t(pellaro.processId()), SIGTERM);
        QVERIFY(pellaro.waitForFinished(10000));
        QCOMPARE(pellaro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pellaro.exitCode(), 0);
        QVERIFY(QFileInfo(inst.filePath("ConfigDataBase.ini")).isDir());
    }
};

QTEST_MAIN(tst_UnitGerenciador)
#include "tst_UnitGerenciador.moc"

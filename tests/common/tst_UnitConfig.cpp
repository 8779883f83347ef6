/*
 * Drives the settings dialog TFormConfig and the ini file behind it, checking what is loaded,
 * which controls are enabled, what is asked of the user and what reaches the disk. The tests share
 * one temporary program folder, which is installed once along with a server login. Before each
 * test the settings file and the autostart entry are removed, so a test either writes its own file
 * before building the form or lets the file be created with defaults. DialogScript stands in for
 * message boxes and folder pickers: it gives the prepared answers and records what was shown.
 */
#include "common/ConfigSettings.h"
#include "common/RegTools.h"
#include "common/UnitConfig.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "platform/IniFile.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The temporary folder is a member because the folder override set at the start has to stay valid
// through all the tests.
class tst_UnitConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tec;

    // Replaces the whole settings file with exactly these bytes. The form reads the file while it
    // is being built, so this has to come before the constructor, and any key added through
    // GravaIni has to come after this call.
    static void put(const QByteArray &bytes)
    {
        QFile f(GetIniFilename());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString stored(const QString &section, const QString &key)
    {
        return IniFile(GetIniFilename()).readString(section, key, "<none>");
    }
    static void click(QWidget &form, const char *name)
    {
        // A click on a disabled button does nothing in Qt, so the check below reports the button
        // by name instead of letting a later comparison fail for no visible reason.
        QAbstractButton *b = w<QAbstractButton>(&form, name);
        QVERIFY2(b->isEnabled(), name);
        b->click(); // as the user's click: toggles and emits clicked
    }
    static QString text(QWidget &form, const char *name)
    {
        return w<QLineEdit>(&form, name)->text();
    }
    static bool checked(QWidget &form, const char *name)
    {
        // Goes through the common base class, so it serves check boxes and radio buttons alike.
        return w<QAbstractButton>(&form, name)->isChecked();
    }
    static bool enabled(QWidget &form, const char *name)
    {
        return w<QWidget>(&form, name)->isEnabled();
    }

private slots:
    void initTestCase()
    {
        SetTecFolderOverride(m_tec.path());
        QDir().mkpath(m_tec.filePath("mysql"));
        // The default user and password expected in later tests come from this file, where they
        // are kept encrypted with the same key as the settings.
        IniFile login(m_tec.filePath("mysql/login.ini"));
        login.writeString("LOGIN", "User", EnCript("tec_inst", kChaveConfig));
        login.writeString("LOGIN", "Pass", EnCript("s3gr3d0", kChaveConfig));
    }
    // Qt Test calls this before every test and every data row, so no settings file or autostart
    // entry carries over. The proxy tester is shared by all forms and may hold references to local
    // variables of a finished test, so it is cleared as well.
    void init()
    {
        QFile::remove(GetIniFilename());
        QFile::remove(AutostartFile("Pellaro"));
        TFormConfig::SetTestador({});
    }

    void captionsAndNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("form") << "FormConfig"
                              << "Configurações TEC";
        QTest::newRow("remote") << "CheckBoxUseRemoteBase"
                                << "Utilizar Base Remota ( Não utilizar Pellaro)";
        QTest::newRow("auto") << "CheckBoxAutoConfig"
                              << "Automática (Browser)";
        QTest::newRow("proxy") << "CheckBoxUseProxy"
                               << "Configurações de proxy personalizada";
        QTest::newRow("login") << "CheckBoxUseProxyLogin"
                               << "Servidor Proxy necessita Login";
        QTest::newRow("local") << "CheckLocalFirst"
                               << "Verificar atualização de executáveis nas seguintes pastas";
        QTest::newRow("progress") << "CheckBoxShowUpdateForm"
                                  << "Exibir progresso da atualização";
        QTest::newRow("log-on") << "CheckBoxLoadPellaro"
                                << "Iniciar Pellaro ao entrar no sistema";
        QTest::newRow("corvane") << "CheckBoxConfirmarCorvane"
                                 << "Corvane";
        QTest::newRow("save") << "ButtonSalvar"
                              << "Salvar";
        QTest::newRow("close") << "ButtonFechar"
                               << "Fechar";
        QTest::newRow("test") << "ButtonTestarProxy"
                              << "Testar";
    }
    void captionsAndNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        TFormConfig form(TFormConfig::Modo::Pellaro);
        // A search for children does not find the form itself, so its own name is compared first.
        // Buttons are then checked by their text and the form by its window title.
        QWidget *widget = name == form.objectName() ? &form : form.findChild<QWidget *>(name);
        QVERIFY(widget);
        if (auto *b = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(b->text(), caption);
        else
            QCOMPARE(widget->windowTitle(), caption);
        // Ties the table of settings to the form: a row whose control name has no widget fails
        // here.
        for (const ConfigSettings::Row &r : ConfigSettings::Rows())
            QVERIFY2(form.findChild<QWidget *>(r.control), qPrintable(r.control));
        // As the default button, Salvar answers the Enter key.
        QVERIFY(w<QPushButton>(&form, "ButtonSalvar")->isDefault());
        QCOMPARE(w<QToolButton>(&form, "ButtonPasta")->toolTip(), QString("Adicionar"));
        QCOMPARE(w<QLineEdit>(&form, "EditDBPass")->echoMode(), QLineEdit::Password);
    }

    void defaultsOfAMissingFile()
    {
        DialogScript script;
        // The file is missing at this point, so building the form creates it with defaults, and
        // the checks below see both the controls and the new file.
        TFormConfig form(TFormConfig::Modo::Pellaro);
        QCOMPARE(text(form, "EditDBHost"), QString("127.0.0.1"));
        QCOMPARE(text(form, "EditDBPort"), QString("3306"));
        QCOMPARE(text(form, "EditDBBase"), QString("tec"));
        QCOMPARE(text(form, "EditDBUser"), QString("tec_inst"));
        QCOMPARE(text(form, "EditDBPass"), QString("s3gr3d0"));
        QCOMPARE(text(form, "EditFirstUpdateCheck"), QString("3"));
        QCOMPARE(text(form, "EditNextUpdateCheck"), QString("60"));
        QVERIFY(!checked(form, "CheckBoxUseRemoteBase"));
        // The fields show the local server's values but can't be edited while the remote box is
        // unticked.
        QVERIFY(!enabled(form, "EditDBHost"));
        QVERIFY(checked(form, "CheckBoxLoadPellaro")); // never decided counts as yes
        QCOMPARE(stored("GERAL", "LoadPellaro"), QString("1"));
        QVERIFY(QFile::exists(AutostartFile("Pellaro")));
        QVERIFY(!checked(form, "CheckBoxUseProxy") && !checked(form, "CheckBoxAutoConfig"));
        // Creating the file while the form is being built shows no message.
        QVERIFY(script.seen().isEmpty());
    }

    void pagesOfEachProgram()
    {
        // A missing LoadPellaro counts as yes and would write an autostart entry, so tests that
        // are not about it set it to 0.
        put("[GERAL]\r\nLoadPellaro=0\r\n");
        TFormConfig velmora(TFormConfig::Modo::Velmora);
        QTabWidget *pages = w<QTabWidget>(&velmora, "PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QString("TabSheet2"));
        QVERIFY(pages->isTabVisible(0) && pages->isTabVisible(1));
        QVERIFY(!pages->isTabVisible(2) && !pages->isTabVisible(3));
        // The form has not been shown, so isVisible would be false for every widget; isHidden
        // tells whether this one was hidden on purpose.
        QVERIFY(w<QWidget>(&velmora, "CheckBoxLoadPellaro")->isHidden());
        velmora.SetActiveTabIndex(0);
        QCOMPARE(pages->currentWidget()->objectName(), QString("TabSheet1"));
        velmora.SetActiveTabIndex(1);
        QCOMPARE(pages->currentWidget()->objectName(), QString("TabSheet2"));

        TFormConfig pellaro(TFormConfig::Modo::Pellaro);
        pages = w<QTabWidget>(&pellaro, "PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QString("TabSheet1"));
        QVERIFY(pages->isTabVisible(2) && pages->isTabVisible(3));
        QVERIFY(!w<QWidget>(&pellaro, "CheckBoxLoadPellaro")->isHidden());
        // Indexes count from zero while the page names count from one, so index 3 is TabSheet4.
        pellaro.SetActiveTabIndex(3);
        QCOMPARE(pages->currentWidget()->objectName(), QString("TabSheet4"));
        // Hidden in this mode too, although the field still holds the user name and is loaded and
        // saved with the others.
        QVERIFY(w<QWidget>(&pellaro, "EditDBUser")->isHidden());
    }

    // A read creates the missing file without any window; a program that tells the user
    // through ConfigSettings::Informa shows the message once.
    void missingFileWithoutTheDialog()
    {
        SetMissingIniHandler(ConfigSettings::Informa);
        DialogScript script;
        // The answer is the default from the newly created file, not the fallback "x", so the file
        // is written before the value is read.
        QCOMPARE(ReadIni("GERAL", "NextUpdateCheck", "x"), QString("60"));
        // The handler is shared state. It is cleared before the checks, since a failed one would
        // leave the test early and pass the handler on to the tests after it.
        SetMissingIniHandler({});
        QCOMPARE(script.texts(), QStringList{ConfigSettings::kMensagemSalvo});
        QCOMPARE(script.seen().first().kind, Dialogs::Kind::Information);
        const IniFile ini(GetIniFilename());
        for (const ConfigSettings::Row &r : ConfigSettings::Rows())
            QVERIFY2(ini.hasKey(r.section, r.key), qPrintable(r.section + "/" + r.key));
        // The stored flag is the reverse of the remote box: 1 means the local server, and 0 means
        // the box is ticked.
        QCOMPARE(stored("DATABASE", "OpenPellaro"), QString("1"));
        QCOMPARE(stored("GERAL", "LoadPellaro"), QString("1"));
        QCOMPARE(DeCript(stored("DATABASE", "User"), kChaveConfig), QString("tec_inst"));
        // The file exists by now, so this write adds no second message.
        GravaIni("GERAL", "Ano", "2026");
        QCOMPARE(script.texts().size(), 1);
    }

    void remoteBoxQuestion()
    {
        // OpenPellaro=0 loads the remote box as ticked. The host and port differ from the
        // defaults, so a field that was put back can be told from one left alone.
        put("[DATABASE]\r\nOpenPellaro=0\r\nHost=10.1.1.1\r\nPort=3307\r\n[GERAL]\r\nLoadPellaro="
            "0\r\n");
        DialogScript script;
        TFormConfig form(TFormConfig::Modo::Pellaro);
        QVERIFY(script.seen().isEmpty()); // loading a ticked box asks nothing
        QVERIFY(checked(form, "CheckBoxUseRemoteBase"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(enabled(form, "EditDBHost") && enabled(form, "EditDBPass"));
        w<QLineEdit>(&form, "EditDBHost")->setText("db.exemplo");
        w<QLineEdit>(&form, "EditDBUser")->setText("outro");

        // The answer has to be ready before the click, because the question is asked and answered
        // while the click is still being handled.
        script.answer(QMessageBox::Cancel);
        auto *remote = w<QCheckBox>(&form, "CheckBoxUseRemoteBase");
        // Sends a real mouse event, which is why the window has to be exposed first. The point
        // lies near the left edge, on the box itself, because a check box wider than its caption
        // ignores clicks on the empty part.
        QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
        QCOMPARE(script.texts(), QStringList{"Ao desmarcar esta opção, qualquer valor será "
                                             "substituido pelo valor padrão."});
        QCOMPARE(script.seen().first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        // Cancel refuses only the return to the defaults. The typed host stays, yet the box is
        // unticked and the field disabled all the same.
        QCOMPARE(text(form, "EditDBHost"), QString("db.exemplo"));
        QVERIFY(!checked(form, "CheckBoxUseRemoteBase"));
        QVERIFY(!enabled(form, "EditDBHost"));

        script.clear();
        click(form, "CheckBoxUseRemoteBase"); // ticking asks nothing and keeps the host
        QVERIFY(script.seen().isEmpty());
        QCOMPARE(text(form, "EditDBHost"), QString("db.exemplo"));
        QVERIFY(enabled(form, "EditDBHost"));

        // With Ok, all five fields return to the defaults, including the user typed earlier,
        // "outro".
        script.answer(QMessageBox::Ok);
        click(form, "CheckBoxUseRemoteBase");
        QCOMPARE(text(form, "EditDBHost"), QString("127.0.0.1"));
        QCOMPARE(text(form, "EditDBPort"), QString("3306"));
        QCOMPARE(text(form, "EditDBBase"), QString("tec"));
        QCOMPARE(text(form, "EditDBUser"), QString("tec_inst"));
        QCOMPARE(text(form, "EditDBPass"), QString("s3gr3d0"));
        QVERIFY(!enabled(form, "EditDBHost") && !enabled(form, "EditDBUser"));
        QCOMPARE(stored("DATABASE", "Host"), QString("10.1.1.1")); // nothing saved yet
    }

    // The local server's port comes back as the installation's own, which the set-up records
    // beside its login; an installation set up before it was recorded has the usual one. What
    // is saved is what the server's option file takes. The database comes back as the one the
    // set-up created, spelt as it wrote it.
    void remoteBoxRestoresTheInstallationsPort_data()
    {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("port");
        QTest::newRow("recorded") << "33071"
                                  << "33071";
        QTest::newRow("older installation") << ""
                                            << "3306";
    }
    // Follows the port from the login file to the form, then to the saved settings and finally to
    // a newly created file. In the first row 33071 has to appear at each stage; in the second the
    // recorded value is empty and 3306 takes its place.
    void remoteBoxRestoresTheInstallationsPort()
    {
        QFETCH(QString, recorded);
        QFETCH(QString, port);
        IniFile login(m_tec.filePath("mysql/login.ini"));
        login.writeString("SERVIDOR", "Port", recorded);
        // The login file is not renewed between tests, so a recorded port would change the
        // defaults that other tests expect. An empty value counts as none recorded.
        const auto forget = qScopeGuard([&] { login.writeString("SERVIDOR", "Port", ""); });

        // Port 3310 matches neither expected value, so a field that was not put back is noticed.
        put("[DATABASE]\r\nOpenPellaro=0\r\nHost=10.1.1.1\r\nPort=3310\r\n[GERAL]\r\nLoadPellaro="
            "0\r\n");
        GravaIni("DATABASE", "Base", EnCript("tec", kChaveConfig)); // as the set-up writes it
        DialogScript script;
        TFormConfig form(TFormConfig::Modo::Pellaro);
        script.answer(QMessageBox::Ok);
        click(form, "CheckBoxUseRemoteBase");
        QCOMPARE(text(form, "EditDBPort"), port);
        click(form, "ButtonSalvar");
        QCOMPARE(stored("DATABASE", "Port"), port);
        QCOMPARE(DeCript(stored("DATABASE", "Base"), kChaveConfig), QString("tec"));
        // The server side has to give the same number as the saved setting, or the program would
        // connect to a port on which the local server does not listen.
        QCOMPARE(TMySqlManager::PortOf(m_tec.path() + "/"), port.toInt());

        // A settings file made anew takes it too.
        QFile::remove(GetIniFilename());
        // With the file just removed, asking for the port creates it again, and the next line
        // finds the same port stored there.
        QCOMPARE(ConfigSettings::PortaBanco(), port.toInt());
        QCOMPARE(stored("DATABASE", "Port"), port);
    }

    // Walks one form through a chain of clicks, so each step starts from the state the last one
    // left and the order can't be changed freely.
    void proxyEnabling()
    {
        put("[GERAL]\r\nLoadPellaro=0\r\n");
        TFormConfig form(TFormConfig::Modo::Pellaro);
        const char *hostAndPort[] = {"LabelProxyHost", "EditProxyHost", "LabelProxyPort",
                                     "EditProxyPort"};
        const char *login[] = {"LabelProxyUser", "EditProxyUser", "LabelProxyPass",
                               "EditProxyPass"};
        for (const char *n : hostAndPort)
            QVERIFY(!enabled(form, n));
        QVERIFY(!enabled(form, "CheckBoxUseProxyLogin"));

        click(form, "CheckBoxUseProxy");
        for (const char *n : hostAndPort)
            QVERIFY(enabled(form, n));
        QVERIFY(enabled(form, "CheckBoxUseProxyLogin"));
        for (const char *n : login)
            QVERIFY(!enabled(form, n));
        click(form, "CheckBoxUseProxyLogin");
        for (const char *n : login)
            QVERIFY(enabled(form, n));

        // The two proxy choices exclude each other. Switching to the automatic one disables the
        // host and port, but it leaves the login box usable.
        click(form, "CheckBoxAutoConfig");
        QVERIFY(!checked(form, "CheckBoxUseProxy"));
        for (const char *n : hostAndPort)
            QVERIFY(!enabled(form, n));
        QVERIFY(enabled(form, "CheckBoxUseProxyLogin")); // a login for the automatic proxy
        for (const char *n : login)
            QVERIFY(!enabled(form, n));
        // Two clicks leave the box as it was, and the login fields come back with the second.
        // After the switch they had been disabled although the box was still ticked.
        click(form, "CheckBoxUseProxyLogin");
        click(form, "CheckBoxUseProxyLogin");
        for (const char *n : login)
            QVERIFY(enabled(form, n));

        click(form, "CheckBoxUseProxy");
        QVERIFY(!checked(form, "CheckBoxAutoConfig"));
        click(form, "CheckBoxUseProxy"); // a radio button stays on
        QVERIFY(checked(form, "CheckBoxUseProxy"));
    }

    void proxyLoadedFromFile()
    {
        // The password is stored encrypted and has to appear decrypted in the field. With both
        // flags at 1, the host and login fields are enabled straight from loading, without a
        // click.
        put("[PROXY]\r\nUseProxy=1\r\nHost=proxy.local\r\nPort=8080\r\nUseLogin=1\r\nUser=ana\r\n"
            "Pass=" +
            EnCript("x$y", kChaveConfig).toLatin1() + "\r\n[GERAL]\r\nLoadPellaro=0\r\n");
        TFormConfig form(TFormConfig::Modo::Velmora);
        QVERIFY(checked(form, "CheckBoxUseProxy") && !checked(form, "CheckBoxAutoConfig"));
        QCOMPARE(text(form, "EditProxyPass"), QString("x$y"));
        QVERIFY(enabled(form, "EditProxyHost") && enabled(form, "EditProxyPass"));
    }

    void retryOnlyAfterASave()
    {
        put("[GERAL]\r\nLoadPellaro=0\r\n");
        DialogScript script;
        {
            // This form is closed without saving, so its result is Rejected and no message is
            // shown.
            TFormConfig form(TFormConfig::Modo::Velmora);
            form.show();
            click(form, "ButtonFechar");
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Rejected));
        }
        QVERIFY(script.seen().isEmpty());
        // Both ways out have to give the same result after a save. Escape in a QDialog ends in
        // reject, which is called directly here.
        for (const bool byEscape : {false, true}) {
            TFormConfig form(TFormConfig::Modo::Velmora);
            form.show();
            click(form, "ButtonSalvar");
            QVERIFY(form.isVisible()); // saving does not close
            if (byEscape)
                form.reject();
            else
                click(form, "ButtonFechar");
            // This result tells the caller that settings were saved while the dialog was open;
            // Rejected means that they were not.
            QCOMPARE(form.result(), TFormConfig::mrRetry);
        }
        QCOMPARE(script.texts(), QStringList(2, ConfigSettings::kMensagemSalvo));
    }

    void fecharCreatesAMissingFile()
    {
        DialogScript script;
        TFormConfig form(TFormConfig::Modo::Pellaro);
        // Building the form has already created the file, so it is removed here, afterwards, to
        // leave the closing button with a missing one.
        QFile::remove(GetIniFilename());
        form.show();
        click(form, "ButtonFechar");
        QCOMPARE(script.texts(), QStringList{ConfigSettings::kMensagemSalvo});
        QCOMPARE(stored("DATABASE", "Port"), QString("3306"));
        // Filling in a missing file shows the saved message but does not count as a save by the
        // user, so the result is not mrRetry.
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void showUpdateMinusOneLoadsTicked()
    {
        put("[GERAL]\r\nShowUpdate=-1\r\nLoadPellaro=0\r\n");
        DialogScript script;
        TFormConfig form(TFormConfig::Modo::Pellaro);
        QVERIFY(checked(form, "CheckBoxShowUpdateForm"));
        QVERIFY(form.SalvarConfig());
        // Any save rewrites the flag as 0 or 1: the -1 that was read as ticked goes back to the
        // file as 1.
        QCOMPARE(stored("GERAL", "ShowUpdate"), QString("1"));
    }

    void saveWritesEveryControl()
    {
        // No control of the form belongs to the MOEDA key. It has to survive the save, which shows
        // that keys are updated one by one and the file is not written anew.
        put("[GERAL]\r\nLoadPellaro=1\r\n[MOEDA]\r\nResumo=220,978\r\n");
        // Puts an autostart entry in place, so that its absence after the save is the work of the
        // save.
        DoAppToRun("Pellaro", "\"/bin/true\"");
        DialogScript script;
        TFormConfig form(TFormConfig::Modo::Pellaro);
        click(form, "CheckBoxUseRemoteBase");
        w<QLineEdit>(&form, "EditDBHost")->setText("10.2.2.2");
        w<QLineEdit>(&form, "EditFirstUpdateCheck")->setText("abc"); // stored as typed
        w<QLineEdit>(&form, "Edit11")->setText("/srv/tec/updates");
        click(form, "CheckBoxConfirmarDravik");
        click(form, "CheckBoxLoadPellaro");
        click(form, "ButtonSalvar");
        QCOMPARE(stored("DATABASE", "OpenPellaro"), QString("0"));
        QCOMPARE(stored("DATABASE", "Host"), QString("10.2.2.2"));
        QCOMPARE(stored("GERAL", "FirstUpdateCheck"), QString("abc"));
        QCOMPARE(stored("UPDATE", "LocalHosts"), QString("/srv/tec/updates"));
        QCOMPARE(stored("ATUALIZACAO", "ConfirmarDravik"), QString("1"));
        QCOMPARE(stored("ATUALIZACAO", "ConfirmarPellaro"), QString("0"));
        QCOMPARE(stored("GERAL", "LoadPellaro"), QString("0"));
        QVERIFY(!QFile::exists(AutostartFile("Pellaro")));
        // An empty password is stored as an empty value, not as encrypted text.
        QCOMPARE(stored("PROXY", "Pass"), QString(""));
        QCOMPARE(stored("MOEDA", "Resumo"), QString("220,978"));
    }

    void badValuesAreReported()
    {
        put("[GERAL]\r\nLoadPellaro=0\r\nShowUpdate=talvez\r\n[DATABASE]\r\nPass=XYZ\r\n");
        DialogScript script;
        TFormConfig form(TFormConfig::Modo::Pellaro);
        // Both bad values go into a single warning that names each as section/key. The unreadable
        // flag loads as unticked and the password that can't be decrypted is replaced by the
        // default, but only in the form.
        QCOMPARE(script.seen().size(), 1);
        QCOMPARE(script.seen().first().kind, Dialogs::Kind::Warning);
        QVERIFY(script.texts().first().contains("GERAL/ShowUpdate"));
        QVERIFY(script.texts().first().contains("DATABASE/Pass"));
        QVERIFY(!checked(form, "CheckBoxShowUpdateForm"));
        QCOMPARE(text(form, "EditDBPass"), QString("s3gr3d0"));
        QCOMPARE(stored("DATABASE", "Pass"), QString("XYZ")); // left alone until the user saves
    }

    void folderPicker()
    {
        put("[GERAL]\r\nLoadPellaro=0\r\n[UPDATE]\r\nLocalHosts=/srv/a\r\n");
        DialogScript script;
        TFormConfig form(TFormConfig::Modo::Pellaro);
        // An empty path stands for a cancelled picker and leaves the field alone. The picker is
        // opened on the folder now in the field, which the script records as its text.
        script.answerPath(QString()); // cancelled
        click(form, "ButtonPasta");
        QCOMPARE(script.seen().last().kind, Dialogs::Kind::Folder);
        QCOMPARE(script.seen().last().text, QString("/srv/a"));
        QCOMPARE(text(form, "Edit11"), QString("/srv/a"));
        script.answerPath("/srv/b");
        click(form, "ButtonPasta");
        QCOMPARE(text(form, "Edit11"), QString("/srv/b"));
    }

    void testarUsesTheTypedProxy()
    {
        put("[GERAL]\r\nLoadPellaro=0\r\n");
        {
            // This form is built while no tester is set, so its button is disabled. The second
            // form is built after one has been set and can be clicked.
            TFormConfig form(TFormConfig::Modo::Velmora);
            QVERIFY(!enabled(form, "ButtonTestarProxy")); // no HTTP module installed
        }
        QList<TFormConfig::TesteProxy> asked;
        bool answer = true;
        // Captures by reference, so the test can change the answer between two clicks and read the
        // collected requests afterwards.
        TFormConfig::SetTestador([&](const TFormConfig::TesteProxy &t) {
            asked << t;
            return answer;
        });
        DialogScript script;
        TFormConfig form(TFormConfig::Modo::Velmora);
        click(form, "CheckBoxUseProxy");
        w<QLineEdit>(&form, "EditProxyHost")->setText("proxy.typed");
        // Not a number, so the tester receives port 0; the later 3128 arrives as typed.
        w<QLineEdit>(&form, "EditProxyPort")->setText("31x");
        click(form, "CheckBoxUseProxyLogin");
        w<QLineEdit>(&form, "EditProxyUser")->setText("bia");
        w<QLineEdit>(&form, "EditProxyPass")->setText("pw");
        click(form, "ButtonTestarProxy");
        answer = false;
        w<QLineEdit>(&form, "EditProxyPort")->setText("3128");
        click(form, "ButtonTestarProxy");

        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[0].useProxy && asked[0].useLogin);
        QCOMPARE(asked[0].host, QString("proxy.typed"));
        QCOMPARE(asked[0].port, 0);
        QCOMPARE(asked[0].user, QString("bia"));
        QCOMPARE(asked[0].password, QString("pw"));
        QCOMPARE(asked[1].port, 3128);
        // The texts follow the tester's answers in order: true gives the success message and false
        // the error, which is shown as critical.
        QCOMPARE(script.texts(), (QStringList{"Conexão realizada com sucesso!",
                                              "Erro ao tentar conectar à Internet"}));
        QCOMPARE(script.seen().last().kind, Dialogs::Kind::Critical);
        // The key is still missing, so the tester got its values from the fields and not from the
        // file.
        QCOMPARE(stored("PROXY", "Host"), QString("<none>")); // nothing saved
    }
};

QTEST_MAIN(tst_UnitConfig)
#include "tst_UnitConfig.moc"

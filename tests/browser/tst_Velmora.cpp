/*
 * Checks the program's start-up chores: the change of year, the autostart entry, the recorded
 * versions and login, and the rule of one running instance per name. init points the settings
 * folder at a temporary directory and empties the settings file before each test, so no test sees
 * keys written by another. The instance tests use a runtime folder of their own, which keeps them
 * apart from a copy that is really running.
 */
#include "browser/Velmora.h"
#include "common/Cripto.h"
#include "common/RegTools.h"
#include "common/VelmTools.h"
#include "platform/SingleInstance.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class tst_Velmora : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Each test starts from a settings file without keys.
    void init()
    {
        // Must come before GetIniFilename, so that the file emptied next is the one in the
        // temporary folder.
        SetTecFolderOverride(m_dir.path());
        QFile file(GetIniFilename());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }

    void ano()
    {
        GravaIni("TABLEVERSIONS", "tec", "5");
        GravaIni("GERAL", "Ano", "2025");
        // 2025 is stored and the date is in 2026, so the year is updated and the table versions
        // are dropped. Reading with the default "apagada" shows that the key is gone, since a
        // default comes back only for a missing key.
        VerificaAno(QDate(2026, 1, 1));
        QCOMPARE(ReadIni("GERAL", "Ano", ""), QStringLiteral("2026"));
        QCOMPARE(ReadIni("TABLEVERSIONS", "tec", "apagada"), QStringLiteral("apagada"));
        // Same year: the section stays.
        GravaIni("TABLEVERSIONS", "tec", "6");
        VerificaAno(QDate(2026, 7, 1));
        QCOMPARE(ReadIni("TABLEVERSIONS", "tec", "apagada"), QStringLiteral("6"));
    }

    void loadPellaro_data()
    {
        QTest::addColumn<QString>("valor"); // empty: key missing
        QTest::addColumn<bool>("registra");
        QTest::newRow("missing (99)") << "" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
    }
    void loadPellaro()
    {
        QFETCH(QString, valor);
        QFETCH(bool, registra);
        // An entry left by the previous row would make the check pass, or fail, without
        // RegistraPellaro doing anything.
        QFile::remove(AutostartFile(GetPellaroAppName()));
        if (!valor.isEmpty())
            GravaIni("GERAL", "LoadPellaro", valor);
        RegistraPellaro();
        QCOMPARE(QFile::exists(AutostartFile(GetPellaroAppName())), registra);
        // Registering must not write a default back: a missing key is still missing afterwards.
        QCOMPARE(ReadIni("GERAL", "LoadPellaro", "ausente"), valor.isEmpty() ? "ausente" : valor);
    }

    void versoes()
    {
        RegistraVersao();
        RegistraVersaoDravik();
        QVERIFY(!ReadIni("VERSOES", GetAppName() + ".exe", "").isEmpty());
        QCOMPARE(ReadIni("VERSOES", "Dravik.exe", ""), QStringLiteral("0")); // not installed
    }

    void login()
    {
        // No installation login file: nothing is overwritten.
        GravaIni("DATABASE", "User", "ABC");
        GravaLoginInstalacao();
        QCOMPARE(ReadIni("DATABASE", "User", ""), QStringLiteral("ABC"));
    }

    void instanciaUnica()
    {
        QTemporaryDir runtime;
        SingleInstance primeira("Velmora", runtime.path());
        QVERIFY(primeira.acquire());
        // The spy has to exist before the second instance calls, or the signal could be missed.
        QSignalSpy chamada(&primeira, &SingleInstance::activationRequested);

        SingleInstance segunda("Velmora", runtime.path());
        QVERIFY(!segunda.acquire());
        // Both objects live in this process, so the holder reported is the test's own process id.
        QCOMPARE(segunda.holder(), QCoreApplication::applicationPid());
        QVERIFY(segunda.activateRunning());
        // The request is delivered through the event loop, which this macro keeps running while it
        // waits.
        QTRY_COMPARE(chamada.size(), 1);

        // Another name is another program.
        SingleInstance outra("Dravik", runtime.path());
        QVERIFY(outra.acquire());
    }

    void instanciaAposFechar()
    {
        QTemporaryDir runtime;
        {
            // The inner block destroys the first instance, which must free the name for the next
            // one.
            SingleInstance primeira("Velmora", runtime.path());
            QVERIFY(primeira.acquire());
        }
        SingleInstance nova("Velmora", runtime.path());
        QCOMPARE(nova.holder(), 0);
        QVERIFY(nova.acquire());
        SingleInstance semNinguem("Outro", runtime.path());
        QCOMPARE(semNinguem.holder(), 0);
        QVERIFY(!semNinguem.activateRunning(200)); // nobody listens
    }
};

QTEST_MAIN(tst_Velmora)
#include "tst_Velmora.moc"

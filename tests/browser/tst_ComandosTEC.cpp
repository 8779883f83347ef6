#include "browser/ComandosTEC.h"
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/RelTEC.h"
#include "browser/uFavoritos.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <QTimer>

class tst_ComandosTEC : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TVelmFormTEC01> form;

    QAction *acao(const char *nome) const
    {
        auto *a = form->findChild<QAction *>(QLatin1String(nome));
        if (!a)
            qFatal("no action %s", nome);
        return a;
    }

private slots:
    void initTestCase()
    {
        {
            DialogScript dialogs; // the new settings file is announced
            TestServer::instance();
        }
        DialogScript dialogs; // no start-up notice on the fixture's dates
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora", "a", "b", "10.1.2.3"}));
        dm->CodigoCliente = "C 01";
        form = std::make_unique<TVelmFormTEC01>(*dm);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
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
        const QString data = agora.date().addDays(-dias).toString("dd/MM/yyyy");
        QCOMPARE(ComandosTEC::DouDesatualizado(data, agora), aviso);
        QVERIFY(!ComandosTEC::DouDesatualizado("não é data", agora));
    }

    void cotacoes_data()
    {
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
        const QString args = TestServer::instance().folder() + "dravik-args";
        const QString dravik = TestServer::instance().folder() + "Dravik";
        QFile script(dravik);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nsleep 1\n")
                         .arg(args)
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        bool minimizado = false;
        QTimer::singleShot(500, this, [&] { minimizado = form->isMinimized(); });
        acao("Calculo1")->trigger();
        QFile::remove(dravik);
        QVERIFY(minimizado);
        QVERIFY(!form->isMinimized());
        QFile recebidos(args);
        QVERIFY(recebidos.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(recebidos.readAll()).split(QChar(0)),
                 (QStringList{"C 01", "10.1.2.3", ""}));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Without a calculator nothing is shown and the window comes back.
    void calculoAusente()
    {
        DialogScript dialogs;
        acao("Calculo1")->trigger();
        QVERIFY(!form->isMinimized());
        QVERIFY(dialogs.seen().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void adicionaFavorito()
    {
        QVERIFY(dm->LocalizaPosicao("0101.29.00", true));
        DialogScript dialogs;
        acao("AdicionaraosFavoritos1")->trigger();
        QVERIFY(dialogs.seen().isEmpty());
        acao("AdicionaraosFavoritos1")->trigger();
        QCOMPARE(dialogs.texts(),
                 QStringList{QString::fromUtf8(
                     "Esta posição já se encontra cadastrada entre os seus favoritos.")});
        TestServer::instance().exec("DELETE FROM favoritos WHERE c = 5");
    }

    void notasDoCapitulo()
    {
        QStringList abertos;
        ComandosTEC::SetJanelaNotas([&](QWidget *, const QString &c) { abertos << c; });
        DialogScript dialogs;
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        acao("Notas1")->trigger();
        QVERIFY(dm->LocalizaPosicao("1701.14.00"));
        acao("Notas1")->trigger();
        ComandosTEC::SetJanelaNotas({});
        QCOMPARE(abertos, QStringList{"01"});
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
        bool modoEmail = !email;
        QTimer::singleShot(0, this, [&] {
            auto *janela = qobject_cast<TRelTEC *>(QApplication::activeModalWidget());
            aberta = janela;
            modoEmail = dm->ModoEmail;
            if (janela)
                janela->reject();
        });
        acao(comando.toLatin1().constData())->trigger();
        QVERIFY(aberta);
        QCOMPARE(modoEmail, email);
        QVERIFY(!dm->ModoEmail);
    }

    void favoritos()
    {
        bool aberta = false;
        QTimer::singleShot(0, this, [&] {
            auto *janela = qobject_cast<TfrmFavoritos *>(QApplication::activeModalWidget());
            aberta = janela;
            if (janela)
                janela->reject();
        });
        acao("Favoritos1")->trigger();
        QVERIFY(aberta);
    }
};

QTEST_MAIN(tst_ComandosTEC)
#include "tst_ComandosTEC.moc"

#include "browser/ComandosTEC.h"
#include "browser/Correio.h"
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "platform/dataset/Connection.h"
#include "platform/richtext/PagedDocument.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

// The publisher's messages on the fixture: addressed to everyone, to the first eight characters
// of a client code or to one client; current, expired or without a last day.
class tst_Correio : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
    }
    void cleanupTestCase() { dm.reset(); }

    void lista_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QList<int>>("mensagens");
        // Two of the same date: the later number first; expired ones are listed too.
        QTest::newRow("the client") << "teste123-9" << QList<int>{4, 3, 2, 1};
        QTest::newRow("same first eight") << "TESTE123-1" << QList<int>{3, 2, 1};
        QTest::newRow("everyone's only") << "0" << QList<int>{2, 1};
        QTest::newRow("another client") << "7" << QList<int>{5, 2, 1};
    }
    void lista()
    {
        QFETCH(QString, cliente);
        QFETCH(QList<int>, mensagens);
        dm->CodigoCliente = cliente;
        TFormMensagens janela(*dm);
        QCOMPARE(janela.Numeros(), mensagens);
        QCOMPARE(w<QLabel>(&janela, "lbQuantidade")->text(),
                 QStringLiteral(" %1 Mensagem(s)").arg(mensagens.size()));
        QCOMPARE(w<QTableWidget>(&janela, "DBGrid1")->rowCount(), mensagens.size());
    }

    // Only a message whose last day is today or later opens the window at start; one without a
    // last day never does.
    void atual_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<int>("dias");
        QTest::addColumn<bool>("atual");
        QTest::newRow("last day today") << "TESTE123-1" << 0 << true;
        QTest::newRow("last day passed") << "TESTE123-1" << 1 << false;
        QTest::newRow("ten more days") << "TESTE123-9" << 10 << true;
        QTest::newRow("expired or without a day") << "0" << 0 << false;
    }
    void atual()
    {
        QFETCH(QString, cliente);
        QFETCH(int, dias);
        QFETCH(bool, atual);
        QCOMPARE(TFormMensagens::HaMensagemAtual(dm->dbt_tec(), cliente,
                                                 QDate::currentDate().addDays(dias)),
                 atual);
    }

    // The navigator walks the messages; the history panel hides and shows; the print carries
    // the message under "Mensagem do dia".
    void navegaEImprime()
    {
        dm->CodigoCliente = "TESTE123-9";
        TFormMensagens janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *visor = w<QTextBrowser>(&janela, "RichEdit1");
        QVERIFY(visor->toPlainText().startsWith("Mensagem para o cliente TESTE123-9"));
        w<QAbstractButton>(&janela, "nbNext")->click();
        QCOMPARE(janela.Atual(), 1);
        QCOMPARE(visor->toPlainText().trimmed(),
                 QStringLiteral("Mensagem para os clientes TESTE123."));
        w<QAbstractButton>(&janela, "nbLast")->click();
        QCOMPARE(visor->toPlainText().trimmed(), QStringLiteral("Mensagem expirada."));
        QVERIFY(!w<QAbstractButton>(&janela, "nbNext")->isEnabled());
        w<QTableWidget>(&janela, "DBGrid1")->setCurrentCell(2, 0);
        QCOMPARE(janela.Atual(), 2);

        QTest::keyClick(&janela, Qt::Key_F4);
        QVERIFY(w<QTableWidget>(&janela, "DBGrid1")->isHidden());
        QCOMPARE(janela.Atual(), 2);
        QTest::keyClick(&janela, Qt::Key_F4);
        QVERIFY(!w<QTableWidget>(&janela, "DBGrid1")->isHidden());

        janela.Mostra(0);
        const QString data = QDate::currentDate().addDays(-2).toString("dd/MM/yyyy");
        QCOMPARE(janela.Titulo(), QStringLiteral("Mensagem do dia ") + data);
        const QString arquivo = m_dir.filePath("mensagem.pdf");
        janela.DocumentoImpressao()->writePdf(arquivo);
        const QString texto = PdfText(arquivo).simplified();
        QVERIFY2(texto.contains(QStringLiteral("Mensagem do dia ") + data) &&
                     texto.contains("Mensagem para o cliente TESTE123-9"),
                 qPrintable(texto));
    }

    // At start the main window opens the messages when one is current for the client, and not
    // otherwise.
    void aoIniciar_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<bool>("abre");
        QTest::newRow("current message") << "TESTE123-9" << true;
        QTest::newRow("none current") << "0" << false;
    }
    void aoIniciar()
    {
        QFETCH(QString, cliente);
        QFETCH(bool, abre);
        DialogScript dialogs;
        dm->CodigoCliente = cliente;
        TVelmFormTEC01 form(*dm);
        bool aberta = false;
        // The notices come once the window has been painted; the messages window is modal.
        QTimer fecha;
        connect(&fecha, &QTimer::timeout, this, [&] {
            if (auto *janela = qobject_cast<TFormMensagens *>(QApplication::activeModalWidget())) {
                aberta = true;
                janela->close();
            }
        });
        fecha.start(20);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (abre)
            QTRY_VERIFY(aberta);
        // Once more, now: the notices ask the same.
        aberta = false;
        form.findChild<ComandosTEC *>()->CMFormSetup();
        QCOMPARE(aberta, abre);
        QVERIFY(dialogs.seen().isEmpty());
    }
};

QTEST_MAIN(tst_Correio)
#include "tst_Correio.moc"

#include "browser/DataForm.h"
#include "browser/OBS.h"
#include "browser/uHistoricos.h"
#include "common/DataModuleEmail.h"
#include "common/MapiControl.h"
#include "common/VelmTools.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

// The history of former rates on the fixture: from the position list to a rate line's notes in
// the notes window, and the mailed history.
class tst_uHistoricos : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<RecordingProgram> mail; // the mail program, recording what it is handed
    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TDMEmail> email;

private slots:
    // Headings blue, items black in force and red once ended; Ex lines show no position.
    void cores()
    {
        QCOMPARE(CorDaPosicao("0101", false), QColor(Qt::blue));
        QCOMPARE(CorDaPosicao("0101.21", true), QColor(Qt::blue));
        QCOMPARE(CorDaPosicao("0101.21.00", false), QColor(Qt::black));
        QCOMPARE(CorDaPosicao("0101.29.00", true), QColor(Qt::red));
        QVERIFY(PosicaoOculta(41) && PosicaoOculta(50) && !PosicaoOculta(3) && !PosicaoOculta(43));
    }

    void initTestCase()
    {
        DialogScript dialogs;
        TestServer::instance();
        GravaIni("CORVANE", "Exibe", "2");
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        email = std::make_unique<TDMEmail>();
        mail = std::make_unique<RecordingProgram>(m_dir.path(), QStringLiteral("xdg-email"));
        QVERIFY(mail->ok());
        TMapiControl::setProgram(mail->path());
    }
    void cleanupTestCase()
    {
        TMapiControl::setProgram({});
        email.reset();
        dm.reset();
    }

    void codeBoxKeys_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QString>("depois");
        QTest::newRow("digit") << "010"
                               << "1"
                               << "0101";
        QTest::newRow("dot after four") << "0101"
                                        << "2"
                                        << "0101.2";
        QTest::newRow("dot after seven") << "0101.21"
                                         << "0"
                                         << "0101.21.0";
        QTest::newRow("full") << "0101.21.00"
                              << "5"
                              << "0101.21.00";
        QTest::newRow("backspace takes the dot") << "0101.2"
                                                 << "\b"
                                                 << "0101";
        QTest::newRow("backspace") << "0101.21.0"
                                   << "\b"
                                   << "0101.21";
        QTest::newRow("backspace at nine") << "0101.21.0"
                                           << "\b"
                                           << "0101.21";
        QTest::newRow("letter") << "0101"
                                << "a"
                                << "0101";
        QTest::newRow("empty backspace") << ""
                                         << "\b"
                                         << "";
    }
    void codeBoxKeys()
    {
        QFETCH(QString, antes);
        QFETCH(QString, tecla);
        QFETCH(QString, depois);
        QCOMPARE(TeclaCodigoNCM(antes, tecla.at(0)), depois);
    }

    void rateLineNotesAndMail()
    {
        DialogScript dialogs;
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        TfrmHistoricos janela(*dm);
        janela.SetTitulo("01/06/2024");
        QCOMPARE(janela.qNCM().field("posicao").asString(), QStringLiteral("0101.21.00"));
        janela.DBGrid1DblClick();
        QCOMPARE(w<QStackedWidget>(&janela, "PageControl1")->currentIndex(), 1);
        QCOMPARE(janela.qRetro().recordCount(), 3);
        QCOMPARE(janela.qRetro().field("_TIPO").asString(), QStringLiteral("II"));
        QCOMPARE(w<QLabel>(&janela, "lbII")->text(), QStringLiteral("0"));
        auto *obs = w<QAbstractButton>(&janela, "btnObs");
        QVERIFY(obs->isEnabled());

        bool vista = false;
        QTimer::singleShot(0, [&] {
            auto *notas = qobject_cast<TFOBS *>(QApplication::activeModalWidget());
            QVERIFY(notas);
            vista = true;
            QCOMPARE(notas->Titulo(), QStringLiteral("OBS II -  0101.21.00"));
            // H009 has no row: only H001, with no separator line.
            QCOMPARE(notas->RichEdit1()->toPlainText().trimmed(),
                     QStringLiteral("Nota histórica H001."));
            QCOMPARE(w<QLineEdit>(notas, "pos")->text(), QStringLiteral("0101.21.00"));
            QCOMPARE(w<QLabel>(notas, "Label2")->text(), QStringLiteral("NT"));
            notas->close();
        });
        obs->click();
        QVERIFY(vista);

        w<QAbstractButton>(&janela, "btnEmail")->click();
        QVERIFY(dialogs.seen().isEmpty());
        const QStringList args = mail->arguments();
        QVERIFY(!args.isEmpty());
        const int anexo = args.indexOf(QStringLiteral("--attach"));
        QVERIFY(anexo >= 0);
        const int assunto = args.indexOf(QStringLiteral("--subject"));
        QVERIFY(assunto < 0 || args.value(assunto + 1).isEmpty()); // mailed without a subject
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {args.value(anexo + 1), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString pdf = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(pdf.contains(QStringLiteral("HISTÓRICO DE ALÍQUOTAS ANTERIORES")),
                 qPrintable(pdf));
        QVERIFY2(pdf.simplified().contains(QStringLiteral("Resolução de exemplo 1/2019")),
                 qPrintable(pdf));
        QVERIFY(pdf.contains(QStringLiteral("D.O.U de 01/06/2024.")));
        QVERIFY2(!pdf.contains(QStringLiteral("Página")), qPrintable(pdf)); // pages unnumbered
        QVERIFY(!dm->ModoEmail);
    }

    // The rate lines show the act's text, not its RTF, wrapped beside the other columns.
    void historicoComoTexto()
    {
        QVERIFY(dm->LocalizaPosicao("0101.21.00", true));
        TfrmHistoricos janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.DBGrid1DblClick();
        auto *grade = w<QTableView>(&janela, "DBGrid2");
        const QModelIndex historico = grade->model()->index(0, 5);
        QCOMPARE(grade->model()->headerData(5, Qt::Horizontal).toString(),
                 QStringLiteral("Histórico"));
        const QString texto = historico.data().toString();
        QVERIFY2(texto.startsWith(QStringLiteral("Resolução de exemplo")), qPrintable(texto));
        QVERIFY(!texto.contains(QLatin1Char('\\')));
        QTRY_VERIFY(!grade->horizontalScrollBar()->isVisible());
    }

    void endedPositionShowsNoPresentRates()
    {
        DialogScript dialogs;
        TfrmHistoricos janela(*dm);
        QVERIFY(janela.qNCM().locate("posicao", "0101.29.00"));
        janela.DBGrid1DblClick();
        QCOMPARE(w<QLabel>(&janela, "lbII")->text(), QString());
        QCOMPARE(janela.qRetro().recordCount(), 2);
        QVERIFY(!w<QAbstractButton>(&janela, "btnObs")->isEnabled());
        janela.btnVoltarClick();
        QCOMPARE(w<QStackedWidget>(&janela, "PageControl1")->currentIndex(), 0);
        QVERIFY(dialogs.seen().isEmpty());
    }
};

QTEST_MAIN(tst_uHistoricos)
#include "tst_uHistoricos.moc"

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
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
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

    // "Email" of the rate page: the text of the PDF handed to the mail program.
    QString enviaEmail(TfrmHistoricos &janela)
    {
        w<QAbstractButton>(&janela, "btnEmail")->click();
        const QStringList args = mail->arguments();
        const int anexo = args.indexOf(QStringLiteral("--attach"));
        if (anexo < 0)
            return {};
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {args.value(anexo + 1), QStringLiteral("-")});
        return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
    }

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

        const QString pdf = enviaEmail(janela);
        QVERIFY(dialogs.seen().isEmpty());
        // Mailed without a subject: an empty one would make the mail program refuse it.
        QVERIFY2(!mail->arguments().contains(QStringLiteral("--subject")),
                 qPrintable(mail->arguments().join('|')));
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

    // Under the chapter scope the main window is on another chapter: the "Alíquotas Vigentes"
    // (which the history prints and mails) are those of the position shown, and the main
    // window goes there.
    void presentRatesOfThePositionShown()
    {
        DialogScript dialogs;
        GravaIni("CORVANE", "Exibe", "0");
        const auto volta = qScopeGuard([this] {
            GravaIni("CORVANE", "Exibe", "2");
            dm->RecarregaEscopo("%");
        });
        dm->RecarregaEscopo("84%");
        QVERIFY(dm->LocalizaPosicao("8418.10.00", true)); // II 20, IPI 10
        TfrmHistoricos janela(*dm);
        QVERIFY(janela.qNCM().locate("posicao", "0101.21.00"));
        janela.DBGrid1DblClick();
        const std::pair<const char *, const char *> taxas[] = {{"lbII", "0"},
                                                               {"lbIPI", "NT"},
                                                               {"lbPIS", "2,1"},
                                                               {"lbCOFINS", "9,65"},
                                                               {"lbGATT", "35"}};
        for (const auto &[rotulo, taxa] : taxas)
            QCOMPARE(w<QLabel>(&janela, rotulo)->text(), QString::fromUtf8(taxa));
        QCOMPARE(dm->QTEC().field("posicao").asString(), QStringLiteral("0101.21.00"));
        QVERIFY(dialogs.seen().isEmpty());
    }

    // The code box has the focus when the window opens. Only the box's rule edits it: Esc
    // closes the window from it and Tab leaves it, as anywhere in the window, and F4 empties
    // it from anywhere.
    void codeBoxInTheWindow()
    {
        TfrmHistoricos janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        auto *caixa = w<QLineEdit>(&janela, "edNCM");
        QCOMPARE(QApplication::focusWidget(), caixa);
        QTest::keyClicks(caixa, "01012");
        QCOMPARE(caixa->text(), QStringLiteral("0101.2"));
        QGuiApplication::clipboard()->setText("abc");
        QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(caixa->text(), QStringLiteral("0101.2"));
        QTest::keyClick(caixa, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != caixa);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(caixa->text(), QString());
        caixa->setFocus();
        QTest::keyClick(caixa, Qt::Key_Escape);
        QVERIFY(!janela.isVisible());
        QCOMPARE(janela.result(), int(QDialog::Rejected));
    }

    // A position chosen after another shows its own rate lines, in the window and in the mail;
    // an ended one shows no present rates. "OBSERVAÇÕES" only where a line has notes to show:
    // the GATT has no note table.
    void eachPositionItsOwnLines()
    {
        DialogScript dialogs;
        TfrmHistoricos janela(*dm);
        QVERIFY(janela.qNCM().locate("posicao", "0101.21.00"));
        janela.DBGrid1DblClick();
        QCOMPARE(janela.qRetro().recordCount(), 3);
        janela.btnVoltarClick();
        QVERIFY(janela.qNCM().locate("posicao", "0101.29.00"));
        janela.DBGrid1DblClick();
        QCOMPARE(w<QLabel>(&janela, "lbII")->text(), QString());
        auto *grade = w<QTableView>(&janela, "DBGrid2");
        QStringList tipos;
        for (int linha = 0; linha < grade->model()->rowCount(); ++linha)
            tipos << grade->model()->index(linha, 0).data().toString();
        QCOMPARE(tipos, (QStringList{"PIS", "COFINS", "GATT"}));
        auto *obs = w<QAbstractButton>(&janela, "btnObs");
        QVERIFY(!obs->isEnabled());
        grade->setCurrentIndex(grade->model()->index(2, 0));
        QCOMPARE(janela.qRetro().field("obs").asString(), QStringLiteral("H001 "));
        QVERIFY(!obs->isEnabled());

        const QString pdf = enviaEmail(janela).simplified();
        QVERIFY2(pdf.contains(QStringLiteral("7,6")), qPrintable(pdf));
        QVERIFY2(!pdf.contains(QStringLiteral("7/2022")), qPrintable(pdf)); // 0101.21.00's act
        janela.btnVoltarClick();
        QCOMPARE(w<QStackedWidget>(&janela, "PageControl1")->currentIndex(), 0);
        QVERIFY(dialogs.seen().isEmpty());
    }
};

QTEST_MAIN(tst_uHistoricos)
#include "tst_uHistoricos.moc"

/*
 * Exercises a foreign-language tariff window, its range and list dialog and a calculator through
 * their own controls, and checks printed output by reading the text of the PDF. The data module is
 * connected once and shared; tests of the window open their own through abre, and description
 * searches go through achadas, which returns the positions found. Messages are gathered by a
 * DialogScript that a test creates before the action, and the preview and mail hooks are emptied
 * when the test that set them ends.
 */
#include "browser/Calculadora.h"
#include "browser/DataForm.h"
#include "browser/RelTEC.h"
#include "browser/TecInternacional.h"
#include "browser/UAbreRelInternacional.h"
#include "browser/uInternacional.h"
#include "common/DataModuleEmail.h"
#include "common/MapiControl.h"
#include "platform/Error.h"
#include "platform/report/PageStore.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The English and Spanish tariff window on the fixture's rows, and the calculator.
class tst_uInternacional : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TDMEmail> mailModule; // keeps the attachments until the end
    QTemporaryDir m_dir;

    // The title and the table are set before the window is shown. The caller owns the window,
    // which is built on the shared data module and so must be gone before cleanupTestCase resets
    // it.
    std::unique_ptr<TfrmInternacional> abre(const char *tabela = "tec_ingles")
    {
        auto janela = std::make_unique<TfrmInternacional>(*dm);
        janela->SetTitulo(QString::fromUtf8("TARIFA EXTERNA COMUM - INGLÊS"));
        janela->SetTabela(QLatin1String(tabela));
        janela->show();
        return janela;
    }
    // Clears the last search, runs a new one and collects the position of each hit in the order of
    // the window, or an empty list when there is none.
    QStringList achadas(TfrmInternacional &janela, const QString &texto, bool inteira)
    {
        w<QAbstractButton>(&janela, "btnLimpar")->click();
        w<QLineEdit>(&janela, "Edit1")->setText(texto);
        w<QCheckBox>(&janela, "inteira")->setChecked(inteira);
        janela.BuscaClick();
        QStringList out;
        // The current hit is read before stepping on; the step after the last hit is made too, but
        // its position is not read.
        for (int i = 0; i < janela.Ocorrencias(); ++i) {
            out << janela.PosicaoAtual();
            w<QAbstractButton>(&janela, "btnProximo")->click();
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->Conecta({"Velmora"}));
        mailModule = std::make_unique<TDMEmail>();
    }
    void cleanupTestCase()
    {
        mailModule.reset();
        dm.reset();
    }

    // Digits take their dots and move the grid; Backspace takes a dot with its digit; one
    // character does not move; a prefix without rows is told and emptied.
    void posicao()
    {
        DialogScript dialogs;
        auto janela = abre();
        auto *caixa = w<QLineEdit>(janela.get(), "editPosicao");
        caixa->setFocus();
        QTest::keyClicks(caixa, "01012100");
        QCOMPARE(caixa->text(), QStringLiteral("0101.21.00"));
        QCOMPARE(janela->PosicaoAtual(), QStringLiteral("0101.21.00"));
        // 0101.21.00 becomes 0101.21.0, then 0101.21, as the second Backspace takes the dot with
        // the digit.
        QTest::keyClick(caixa, Qt::Key_Backspace);
        QTest::keyClick(caixa, Qt::Key_Backspace);
        QCOMPARE(caixa->text(), QStringLiteral("0101.21"));
        caixa->clear();
        // One digit is too short to search, so the grid stays on the earlier row; with the 7 the
        // prefix is 17 and the grid goes to 1701.
        QTest::keyClicks(caixa, "1");
        QCOMPARE(janela->PosicaoAtual(), QStringLiteral("0101.21.00"));
        QTest::keyClicks(caixa, "7");
        QCOMPARE(janela->PosicaoAtual(), QStringLiteral("1701"));
        QVERIFY(dialogs.seen().isEmpty());
        caixa->clear();
        // The first 9 is still too short, so only the second one searches and exactly one message
        // appears.
        QTest::keyClicks(caixa, "99");
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8("Posição Não Encontrada!")});
        QVERIFY(caixa->text().isEmpty());
    }

    // Words found anywhere (the blank a wildcard) or as whole words; LIKE's characters are
    // found literally; a search without rows is told.
    void descricao()
    {
        DialogScript dialogs;
        auto janela = abre();
        // The two words need not be adjacent, because the blank matches whatever stands between
        // them.
        QCOMPARE(achadas(*janela, "LIVE HINNIES", false), QStringList{"0101"});
        // 0101 and 0103 are absent here but present in the next search, so they hold horse only as
        // part of a longer word.
        QCOMPARE(achadas(*janela, "horse", true),
                 (QStringList{"0101.21.00", "0101.30.00", "0101.90.00", "0102"}));
        QCOMPARE(achadas(*janela, "horse", false),
                 (QStringList{"0101", "0101.21.00", "0101.30.00", "0101.90.00", "0102", "0103"}));
        QCOMPARE(achadas(*janela, "100%", false), QStringList{"0103"});
        QCOMPARE(w<QLabel>(janela.get(), "lbOcorrencia")->text(),
                 QString::fromUtf8("Ocorrência 1 de 1"));
        QVERIFY(dialogs.seen().isEmpty());
        // 0103 contains 100%, which 10_% would match if _ and % kept their LIKE meaning, so the
        // empty result shows that they are taken literally.
        QVERIFY(achadas(*janela, "10_%", false).isEmpty());
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8("Descrição não encontrada!")});
        QVERIFY(w<QLineEdit>(janela.get(), "Edit1")->text().isEmpty());
        QVERIFY(!w<QCheckBox>(janela.get(), "inteira")->isChecked());
        QCOMPARE(TecInternacional::PadroesDescricao("X", true).padroes.size(), 32);
        // A table name cannot be bound as a query parameter the way a value can, so SetTabela has
        // to check it, and throws on this one.
        QVERIFY_THROWS_EXCEPTION(TecError, janela->SetTabela("tec; DROP TABLE tec"));
    }

    // A double click chooses the row for the main window and closes.
    void escolhe()
    {
        auto janela = abre("tec_espanhol");
        janela->SetPosicao("1701.14");
        QCOMPARE(janela->PosicaoAtual(), QStringLiteral("1701.14.00"));
        auto *grade = w<QTableView>(janela.get(), "DBGridPlus1");
        // Row 0 is away from the row found above, so the result 01 can come only from the double
        // click.
        grade->setCurrentIndex(grade->model()->index(0, 0));
        emit grade->doubleClicked(grade->currentIndex());
        QCOMPARE(janela->Posicao(), QStringLiteral("01"));
        QCOMPARE(janela->result(), int(QDialog::Accepted));
    }

    // A range prints every position in text order; a reversed one and an empty list are
    // refused; a mailed list has no subject.
    void imprime()
    {
        DialogScript dialogs;
        std::shared_ptr<const report::PageStore> paginas;
        // Takes the finished pages instead of opening a preview. The lambda writes to a local, so
        // the guard below, destroyed before paginas, removes the hook in time.
        TRelTEC::SetPreviewBanda(
            [&](std::shared_ptr<const report::PageStore> p, QWidget *) { paginas = p; });
        const auto semPrevia = qScopeGuard([] { TRelTEC::SetPreviewBanda({}); });
        auto janela = abre();
        {
            TAbreRelInternacional dialogo(dm->dbt_tec(), *janela, false);
            w<QRadioButton>(&dialogo, "rbIntervalo")->click();
            w<QLineEdit>(&dialogo, "Edit1")->setText("0102");
            w<QLineEdit>(&dialogo, "Edit2")->setText("0101");
            w<QAbstractButton>(&dialogo, "BitBtn2")->click();
            QCOMPARE(dialogs.texts(),
                     QStringList{QString::fromUtf8("Intervalo de Posições não é valido!")});
            QVERIFY(!paginas);
            // The ends are compared as text: 0102 sorts before 0102.99.99 and is printed, while
            // 0103 sorts after it and is not.
            w<QLineEdit>(&dialogo, "Edit1")->setText("0101.00.00");
            w<QLineEdit>(&dialogo, "Edit2")->setText("0102.99.99");
            w<QAbstractButton>(&dialogo, "BitBtn2")->click();
        }
        QVERIFY(paginas);
        const QString arquivo = m_dir.filePath("ingles.pdf");
        paginas->writePdf(arquivo);
        const QString texto = PdfText(arquivo).simplified();
        // Runs of blanks are collapsed, and the blank after 0102 tells the heading from a longer
        // code that begins with the same digits.
        QVERIFY2(texto.contains(QString::fromUtf8("TARIFA EXTERNA COMUM - INGLÊS")) &&
                     texto.contains("0101.21.00") && texto.contains("0102 ") &&
                     !texto.contains("0103") && !texto.contains("1701"),
                 qPrintable(texto));
        QVERIFY(texto.indexOf("0101.90.00") < texto.indexOf("0102 "));

        // Removes the message of the refused range, because the empty list below gives the same
        // text and must be seen to raise its own.
        dialogs.clear();
        const RecordingProgram mail(m_dir.path(), "xdg-email");
        QVERIFY(mail.ok());
        TMapiControl::setProgram(mail.path());
        const auto volta = qScopeGuard([] { TMapiControl::setProgram({}); });
        TAbreRelInternacional dialogo(dm->dbt_tec(), *janela, true);
        // The dialog is not shown, so isVisible() would be false for both buttons; isVisibleTo()
        // tells which one would appear with it. The last constructor argument decides: true offers
        // mailing, false printing.
        QVERIFY(w<QAbstractButton>(&dialogo, "BitBtn4")->isVisibleTo(&dialogo));
        QVERIFY(!w<QAbstractButton>(&dialogo, "BitBtn2")->isVisibleTo(&dialogo));
        w<QRadioButton>(&dialogo, "rbLista")->click();
        w<QAbstractButton>(&dialogo, "BitBtn4")->click();
        QCOMPARE(dialogs.texts(),
                 QStringList{QString::fromUtf8("Intervalo de Posições não é valido!")});
        QTest::keyClicks(w<QLineEdit>(&dialogo, "Edit3"), "1701");
        w<QAbstractButton>(&dialogo, "btnAdicionar")->click();
        QCOMPARE(w<QListWidget>(&dialogo, "Lista")->count(), 1);
        w<QAbstractButton>(&dialogo, "BitBtn4")->click();
        const QStringList args = mail.arguments();
        // Mailed without a subject: an empty one would make the mail program refuse it.
        QVERIFY2(args.contains("--attach") && !args.contains("--subject"),
                 qPrintable(args.join('|')));
        QCOMPARE(PdfPageSizes(args.value(args.indexOf("--attach") + 1)).size(), 1);
    }

    void calculadora_data()
    {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("visor");
        // Plain binary doubles would give 0,30000000000000004 here.
        QTest::newRow("sum of centavos") << "0,1+0,2="
                                         << "0,3";
        // Worked from left to right without precedence: 12+3 is 15, times 2 is 30.
        QTest::newRow("chain") << "12+3*2="
                               << "30";
        // An operator typed straight after another replaces it, so this is 8-3.
        QTest::newRow("operator replaced") << "8+-3="
                                           << "5";
        QTest::newRow("thousands") << "1234567,5*2="
                                   << "2.469.135";
        // Shown as typed on paper, not as the nearest binary fraction.
        QTest::newRow("centavos times three") << "1234567,89*3="
                                              << "3.703.703,67";
        QTest::newRow("small decimals") << "0,0000000001*3="
                                        << "0,0000000003";
        QTest::newRow("division by zero") << "5/0="
                                          << "Erro";
        QTest::newRow("cleared") << "5/0=C7"
                                 << "7";
        // The key < deletes the last digit, 125 to 12, and ~ changes the sign.
        QTest::newRow("backspace and sign") << "125<~"
                                            << "-12";
        QTest::newRow("one comma") << "1,,5"
                                   << "1,5";
    }
    void calculadora()
    {
        QFETCH(QString, teclas);
        QFETCH(QString, visor);
        TCalculadora calc;
        QCOMPARE(calc.windowTitle(), QStringLiteral("TEC :: Calculadora"));
        for (const QChar c : teclas)
            calc.tecla(c);
        QCOMPARE(calc.Visor(), visor);
    }
};

QTEST_MAIN(tst_uInternacional)
#include "tst_uInternacional.moc"

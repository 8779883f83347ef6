/*
 * Exercises the tip-of-the-day window, with its draw, start flag and navigation, and the options
 * window, with its settings and report picture. The tests share the connection opened in
 * initTestCase. The start flag is a row of the system table, the options are keys in the settings
 * file and the picture is logo.bmp, so what one window stores is checked by reading it back or by
 * opening another. Qt Test runs the slots in the order declared, and flagDeInicio has to come
 * before the other tests that open the tip window, because it expects no flag row yet.
 */
#include "browser/ArquivosTEC.h"
#include "browser/DataForm.h"
#include "browser/UConfiguracao.h"
#include "browser/uDicaDoDia.h"
#include "common/ConfigSettings.h"
#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

// The tip of the day and the options window.
class tst_uDicaDoDia : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    QTemporaryDir m_dir;

    // Reads the stored row and not the window's state. An invalid value means that there is no
    // row, which is a different case from a stored "0".
    QVariant flag() const
    {
        return dm->dbt_tec().value(QStringLiteral("SELECT conteudo FROM system WHERE cod = 25"));
    }
    static QString logo() { return GetTecFolder() + QStringLiteral("logo.bmp"); }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->Conecta({"Velmora"}));
    }
    void cleanupTestCase() { dm.reset(); }

    // Every tip there is can come up, each as often as the others.
    void sorteio()
    {
        const QList<int> ids{1, 2, 5, 9};
        QList<int> vistas;
        // Eight consecutive numbers over four tips must give each tip twice, in order: 5 leaves
        // remainder 1 and gives the second id, 2.
        for (quint32 acaso = 0; acaso < 8; ++acaso)
            vistas << TfrmDicaDoDia::Sorteia(ids, acaso);
        QCOMPARE(vistas, (QList<int>{1, 2, 5, 9, 1, 2, 5, 9}));
        // An empty list has nothing to divide by, so it has its own result, -1.
        QCOMPARE(TfrmDicaDoDia::Sorteia({}, 7), -1);
    }

    // The first opening makes the flag row with "0" and ticks the box; closing with the box
    // unticked stores "1", which shows tips at start again.
    void flagDeInicio()
    {
        DialogScript dialogs;
        QVERIFY(!flag().isValid());
        // Without a row the tips are shown, so a new installation starts with them.
        QVERIFY(TfrmDicaDoDia::ExibeAoIniciar(dm->dbt_tec()));
        {
            TfrmDicaDoDia janela(*dm, 1);
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            QCOMPARE(flag().toString(), QStringLiteral("0"));
            auto *nao = w<QCheckBox>(&janela, "cbExibir");
            QVERIFY(nao->isChecked());
            QVERIFY(!nao->isVisible()); // only on the hosted installation
            // The ticked box means no tips at start, which is what the "0" written on opening
            // stands for.
            QVERIFY(!TfrmDicaDoDia::ExibeAoIniciar(dm->dbt_tec()));
            // The box can be changed from code although it is hidden, and closing stores its state
            // all the same.
            nao->setChecked(false);
            w<QAbstractButton>(&janela, "btnSair")->click();
        }
        QCOMPARE(flag().toString(), QStringLiteral("1"));
        QVERIFY(TfrmDicaDoDia::ExibeAoIniciar(dm->dbt_tec()));
        // The second write must update the row made on opening and not add another.
        QCOMPARE(dm->dbt_tec().value("SELECT COUNT(*) FROM system WHERE cod = 25").toInt(), 1);
        QVERIFY(dialogs.seen().isEmpty());
    }

    // From the command: the first tip, and the navigator; at start: any of them.
    void dicas()
    {
        DialogScript dialogs;
        {
            TfrmDicaDoDia janela(*dm, 1);
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            QCOMPARE(janela.DicaAtual(), 1);
            auto *visor = w<QTextBrowser>(&janela, "DBRichEdit1");
            QCOMPARE(visor->toPlainText().trimmed(), QStringLiteral("Dica 1."));
            w<QAbstractButton>(&janela, "nbNext")->click();
            QCOMPARE(visor->toPlainText().trimmed(), QStringLiteral("Dica 2."));
            // The fixture has three tips, so the last is 3 and there is no next one to go to.
            w<QAbstractButton>(&janela, "nbLast")->click();
            QCOMPARE(janela.DicaAtual(), 3);
            QVERIFY(!w<QAbstractButton>(&janela, "nbNext")->isEnabled());
            janela.close();
        }
        // With 0 the tip is drawn at random, so only membership in the list can be checked.
        TfrmDicaDoDia sorteada(*dm, 0);
        sorteada.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sorteada));
        QVERIFY(QList<int>({1, 2, 3}).contains(sorteada.DicaAtual()));
        sorteada.close();
        QVERIFY(dialogs.seen().isEmpty());
    }

    // Without tips the window still opens, empty.
    void semDicas()
    {
        DialogScript dialogs;
        // The real table is set aside, and LIKE makes an empty one with the same columns, so the
        // window's queries still work but find no rows.
        TestServer::instance().exec("RENAME TABLE dicas TO dicas_guardadas");
        TestServer::instance().exec("CREATE TABLE dicas LIKE dicas_guardadas");
        // The empty table has to be dropped first to free the name for the renamed one. The guard
        // does this even when a check fails, so later tests find their tips again.
        const auto volta = qScopeGuard([] {
            TestServer::instance().exec("DROP TABLE dicas");
            TestServer::instance().exec("RENAME TABLE dicas_guardadas TO dicas");
        });
        TfrmDicaDoDia janela(*dm, 0);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.DicaAtual(), -1);
        QVERIFY(w<QTextBrowser>(&janela, "DBRichEdit1")->toPlainText().isEmpty());
        janela.close();
        QVERIFY(dialogs.seen().isEmpty());
    }

    // "Aplicar" writes the scope and the kind of mail file; "Cancelar" writes nothing.
    void opcoes()
    {
        DialogScript dialogs;
        // Neither "x" nor an empty text is a choice the window knows, so it must fall back to
        // rbCompleta and rbJPG.
        GravaIni("CORVANE", "Exibe", "x");
        GravaIni("CORVANE", "Email", "");
        {
            TfrmConfiguracao janela;
            QVERIFY(w<QRadioButton>(&janela, "rbCompleta")->isChecked());
            QVERIFY(w<QRadioButton>(&janela, "rbJPG")->isChecked());
            w<QRadioButton>(&janela, "rbPosicao")->setChecked(true);
            w<QRadioButton>(&janela, "rbPDF")->setChecked(true);
            w<QAbstractButton>(&janela, "btnAplicar")->click();
            QCOMPARE(janela.result(), int(QDialog::Accepted));
        }
        QCOMPARE(ReadIni("CORVANE", "Exibe", "-"), QStringLiteral("1"));
        QCOMPARE(ReadIni("CORVANE", "Email", "-"), QStringLiteral("0"));
        {
            // A second window proves that the choice is read back from the settings. Another scope
            // is then picked and cancelled, and the stored "1" must survive.
            TfrmConfiguracao janela;
            QVERIFY(w<QRadioButton>(&janela, "rbPosicao")->isChecked());
            w<QRadioButton>(&janela, "rbCapitulo")->setChecked(true);
            w<QAbstractButton>(&janela, "btnCancelar")->click();
        }
        QCOMPARE(ReadIni("CORVANE", "Exibe", "-"), QStringLiteral("1"));
        GravaIni("CORVANE", "Exibe", "2");
        QVERIFY(dialogs.seen().isEmpty());
    }

    // The report picture: none stays none, one present is kept, the built-in one comes back,
    // a file loads by its content whatever its name, and a file that is no picture is refused.
    void imagem()
    {
        DialogScript dialogs;
        // Removed first so that the window opens without a picture.
        QFile::remove(logo());
        {
            TfrmConfiguracao janela;
            QVERIFY(janela.Imagem().isNull());
            // Applying with no picture loaded must not create a file.
            w<QAbstractButton>(&janela, "btnAplicar")->click();
        }
        QVERIFY(!QFile::exists(logo()));
        {
            TfrmConfiguracao janela;
            w<QAbstractButton>(&janela, "btnOriginal")->click();
            w<QAbstractButton>(&janela, "btnAplicar")->click();
        }
        QCOMPARE(QImage(logo()).size(), ImgLogo().size());

        // A bitmap named as a JPEG file.
        QImage quadro(30, 20, QImage::Format_RGB32);
        quadro.fill(Qt::red);
        // The format is passed to save explicitly, so the content is a bitmap whatever the name
        // suggests.
        const QString bmp = m_dir.filePath("FOTO.JPG.BMP");
        QVERIFY(quadro.save(bmp, "BMP"));
        const QString lixo = m_dir.filePath("nada.jpg");
        {
            // The inner block closes the file, so its text is on disk before the window tries to
            // load it.
            QFile f(lixo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("isto não é uma imagem");
        }
        {
            TfrmConfiguracao janela;
            QCOMPARE(janela.Imagem().size(), ImgLogo().size()); // the logo present is shown
            // The answer must be set before the click, because the click opens the file dialog and
            // waits for it.
            dialogs.answerPath(bmp);
            w<QAbstractButton>(&janela, "btnCarregar")->click();
            QCOMPARE(janela.Imagem().size(), QSize(30, 20));
            dialogs.answerPath(lixo);
            w<QAbstractButton>(&janela, "btnCarregar")->click();
            QCOMPARE(dialogs.seen().last().kind, Dialogs::Kind::Critical);
            // After the refusal the 30 by 20 picture loaded before is still the current one, and
            // it is what gets applied.
            QCOMPARE(janela.Imagem().size(), QSize(30, 20));
            w<QAbstractButton>(&janela, "btnAplicar")->click();
        }
        const QImage gravada(logo());
        QCOMPARE(gravada.size(), QSize(30, 20));
        // The stored logo is a bitmap without lossy compression, so the red can be compared
        // exactly.
        QCOMPARE(gravada.pixelColor(5, 5), QColor(Qt::red));
        QVERIFY(CriarLogo());
    }
};

QTEST_MAIN(tst_uDicaDoDia)
#include "tst_uDicaDoDia.moc"

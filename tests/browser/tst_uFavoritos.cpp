/*
 * Drives the favourites window through its real buttons and keys, then reads the table back with
 * separate SQL, so a change is checked in the database as well as on screen. One data module is
 * opened at the start and shared, while the table is refilled before each test and each data row,
 * so tests may insert and delete freely. The question for a position is a static hook that
 * outlasts a test, so a test that adds through the window sets its own answer first.
 */
#include "browser/DataForm.h"
#include "browser/GradeTEC.h"
#include "browser/uExs.h"
#include "browser/uFavoritos.h"
#include "browser/uPosicao.h"
#include "common/ConfigSettings.h"
#include "common/MapiControl.h"
#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_uFavoritos : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    QSqlDatabase db;
    QTemporaryDir m_dir;
    std::unique_ptr<RecordingProgram> mail; // the mail program, recording what it is handed

    // Reads one client's codes straight from the table, so it also returns 999, which the window
    // leaves out. The expected lists need c sorted as a number: 4, 23, 999, where text order would
    // put 23 first.
    QStringList favoritos(const QString &cliente) const
    {
        QSqlQuery q(db);
        q.prepare("SELECT c FROM favoritos WHERE ip = '0.0.0.0' AND cliente = ? ORDER BY c");
        q.addBindValue(cliente);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The name must be the objectName of an existing button, since findChild gives null for any
    // other. click() runs the connected slots before it returns, so a modal dialog opened by one
    // holds the caller until it closes.
    void clica(TfrmFavoritos &janela, const char *botao)
    {
        janela.findChild<QAbstractButton *>(QLatin1String(botao))->click();
    }

private slots:
    void initTestCase()
    {
        db = TestServer::instance().connection();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        // init() and favoritos() write this key as a literal in their SQL, so the data module must
        // agree with it or the window would list none of the rows.
        QCOMPARE(dm->ChaveEstacao, QStringLiteral("0.0.0.0"));
        // The installation has no client code: every test here runs on the one value that
        // stands for none, which the sample's favourites use.
        QCOMPARE(dm->CodigoCliente, QStringLiteral("0"));
        const QString recorder = m_dir.filePath("xdg-email");
        mail = std::make_unique<RecordingProgram>(m_dir.path(), QStringLiteral("xdg-email"));
        QVERIFY(mail->ok());
        TMapiControl::setProgram(mail->path());
    }
    void init()
    {
        TestServer::instance().exec("DELETE FROM favoritos");
        // Client 0 owns 4, 23 and 999, but 999 has no tariff line, so the window shows two
        // records. Code 48 belongs to client 7 and must stay unseen and untouched by client 0.
        TestServer::instance().exec(
            "INSERT INTO favoritos (c, posicao, ip, cliente) VALUES (4, '0101.21.00', "
            "'0.0.0.0', '0'), (23, '1701.14.00', '0.0.0.0', '0'), (999, '0101.99.99', "
            "'0.0.0.0', '0'), (48, '8471.30.12', '0.0.0.0', '7')");
    }
    void cleanupTestCase()
    {
        TMapiControl::setProgram({});
        TfrmFavoritos::SetPerguntaPosicao({});
        dm.reset();
    }

    void digita_data()
    {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("five digits") << "01012"
                                     << "0101.2";
        // Taking only the 2 from 0101.2 would leave a trailing dot, so the dot goes as well.
        QTest::newRow("backspace takes the dot too") << "01012\b"
                                                     << "0101";
        // The text is full at ten characters, dots included: 01012100 becomes 0101.21.00 and the
        // three 9s are dropped.
        QTest::newRow("full") << "01012100999"
                              << "0101.21.00";
        QTest::newRow("letters ignored") << "01a01"
                                         << "0101";
    }
    void digita()
    {
        QFETCH(QString, teclas);
        QFETCH(QString, esperado);
        QString texto;
        // Each call takes the text so far and returns the next one. Backspace is told by its key
        // code with no text; a character comes as text with key 0.
        for (QChar ch : teclas)
            texto = ch == '\b' ? TfrmPos::Digita(texto, Qt::Key_Backspace, {})
                               : TfrmPos::Digita(texto, 0, QString(ch));
        QCOMPARE(texto, esperado);
    }

    void regras()
    {
        QCOMPARE(TipoEx(30), QStringLiteral("OUTROS"));
        QCOMPARE(TipoEx(42), QStringLiteral("II"));
        QCOMPARE(TipoEx(3), QString());
        QCOMPARE(Favoritos::NaladiExibida("0101.21.00", "10"), QStringLiteral("0101.21.10"));
        QCOMPARE(Favoritos::NaladiExibida("0101.90.00", "01019000"), QStringLiteral("01019000"));
        // The scope number picks how much of the position goes into the LIKE pattern: 0 keeps two
        // digits, 1 keeps four, and 2 keeps none, which matches every position.
        QCOMPARE(Favoritos::PadraoEscopo(0, "0101.21.00"), QStringLiteral("01%"));
        QCOMPARE(Favoritos::PadraoEscopo(1, "0101.21.00"), QStringLiteral("0101%"));
        QCOMPARE(Favoritos::PadraoEscopo(2, "0101.21.00"), QStringLiteral("%"));
    }

    // The list of this station and client; a favourite whose line is gone drops out.
    void lista()
    {
        TfrmFavoritos janela(*dm);
        QCOMPARE(janela.qFavoritos().recordCount(), 2);
        QVERIFY(janela.NaLista(4));
        QVERIFY(!janela.NaLista(48));
    }

    // Whole positions show, and each caption of the strip stands over its column, also after
    // the window is resized; the captions are drawn as captions, not as disabled buttons.
    void colunasETitulosAlinhados()
    {
        TfrmFavoritos janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *grade = janela.findChild<QTableView *>("DBGrid1");
        // Both widths are worked out before the first pass, so the second is 150 pixels over the
        // original width and forces a new layout.
        for (const int largura : {janela.width(), janela.width() + 150}) {
            janela.resize(largura, janela.height());
            QTRY_COMPARE(janela.width(), largura);
            const int posicao = grade->fontMetrics().horizontalAdvance("0102.29.19");
            QVERIFY(grade->columnWidth(0) >= posicao + 6);
            QVERIFY(grade->columnWidth(1) >= posicao + 6);
            for (int i = 0; i < 9; ++i) {
                auto *titulo = janela.findChild<QAbstractButton *>(QStringLiteral("cap%1").arg(i));
                // Column positions are relative to the grid's viewport, so they are mapped to the
                // window to be comparable with the captions. Being a lambda, it is evaluated again
                // at each retry and follows a column that is still moving.
                const auto esquerda = [&] {
                    return grade->viewport()
                        ->mapTo(&janela, QPoint(grade->columnViewportPosition(i), 0))
                        .x();
                };
                // The strip lays itself out again once the grid has taken the new width.
                QTRY_COMPARE(titulo->mapTo(&janela, QPoint(0, 0)).x(), esquerda());
                QCOMPARE(titulo->width(), grade->columnWidth(i));
                QVERIFY(titulo->fontMetrics().horizontalAdvance(titulo->text()) < titulo->width());
                QVERIFY(titulo->isEnabled());
            }
        }
    }

    // An empty mensagem means that no dialog may appear. The list in depois is what the table
    // holds, so it keeps 999, and a refused or cancelled addition leaves the three starting codes.
    void adiciona_data()
    {
        QTest::addColumn<QString>("posicao");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("depois");
        QTest::newRow("one line") << "0101.29.00" << QString()
                                  << QStringList{"4", "5", "23", "999"};
        QTest::newRow("duplicate") << "0101.21.00" << QString::fromUtf8("Posição já cadastrada!")
                                   << QStringList{"4", "23", "999"};
        QTest::newRow("only NALADI lines")
            << "8418.69.99" << QString::fromUtf8("Posição não encontrada!")
            << QStringList{"4", "23", "999"};
        QTest::newRow("unknown") << "9999.99.99" << QString::fromUtf8("Posição não encontrada!")
                                 << QStringList{"4", "23", "999"};
        QTest::newRow("cancelled") << "" << QString() << QStringList{"4", "23", "999"};
    }
    void adiciona()
    {
        QFETCH(QString, posicao);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, depois);
        // Answers in place of the dialog that asks for a position. It captures a local by
        // reference, so it must not be called once this test has returned.
        TfrmFavoritos::SetPerguntaPosicao([&](QWidget *) { return posicao; });
        DialogScript dialogs;
        TfrmFavoritos janela(*dm);
        clica(janela, "btnAdicionar");
        QCOMPARE(dialogs.texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        QCOMPARE(favoritos("0"), depois);
        QCOMPARE(janela.qFavoritos().recordCount(), depois.size() - 1); // 999 has no line
    }

    // Several lines of one position: the chooser lists them and Enter adds the current one.
    void escolheEntreVarias()
    {
        TfrmFavoritos::SetPerguntaPosicao([](QWidget *) { return QStringLiteral("8471.30.12"); });
        DialogScript dialogs;
        TfrmFavoritos janela(*dm);
        int linhas = 0;
        // Queued before the click because the chooser is modal and blocks clica. The timer fires
        // inside the chooser's own event loop, where Enter closes it and lets the click return.
        QTimer::singleShot(0, this, [&] {
            auto *exs = qobject_cast<TfrmExs *>(QApplication::activeModalWidget());
            QVERIFY(exs);
            auto *grade = exs->findChild<QTableView *>("DBGrid1");
            linhas = grade->model()->rowCount();
            // Row 1 is code 49, so the stored list below proves that the current row is added and
            // not simply the first.
            grade->setCurrentIndex(grade->model()->index(1, 0));
            QTest::keyClick(grade, Qt::Key_Return);
        });
        clica(janela, "btnAdicionar");
        QCOMPARE(linhas, 6); // the item and its Ex lines, not the NALADI line
        QCOMPARE(favoritos("0"), (QStringList{"4", "23", "49", "999"}));
    }

    // A client code typed with blanks is the code; a blank one is none.
    void codigoDeCliente_data()
    {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("blank") << "   "
                               << "0";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("code") << " 12 "
                              << "12";
    }
    void codigoDeCliente()
    {
        QFETCH(QString, gravado);
        QFETCH(QString, codigo);
        GravaIni("GERAL", "CodigoCliente", gravado);
        const QString lido = ConfigSettings::CodigoCliente();
        // Emptied before the comparison, because a failing QCOMPARE leaves the function at once
        // and the code would stay for later tests.
        GravaIni("GERAL", "CodigoCliente", "");
        QCOMPARE(lido, codigo);
    }

    // The main window checks the line and the station key only; the window checks its list.
    void insercaoDaTEC()
    {
        QVERIFY(!Favoritos::AdicionaDaTEC(dm->dbt_tec(), 4, "0101.21.00", "0.0.0.0", "9"));
        QVERIFY(Favoritos::AdicionaDaTEC(dm->dbt_tec(), 5, "0101.29.00", "0.0.0.0", "0"));
        QVERIFY(!Favoritos::AdicionaDaTEC(dm->dbt_tec(), 5, "0101.29.00", "0.0.0.0", "0"));
        TfrmFavoritos::SetPerguntaPosicao([](QWidget *) { return QStringLiteral("0101.29.00"); });
        DialogScript dialogs;
        TfrmFavoritos janela(*dm);
        clica(janela, "btnAdicionar");
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8("Posição já cadastrada!")});
    }

    void exclui()
    {
        TfrmFavoritos janela(*dm);
        janela.qFavoritos().first(); // 0101.21.00
        clica(janela, "btnExcluir");
        // 999 remains: deleting takes the current record only, not the rows that the window cannot
        // show.
        QCOMPARE(favoritos("0"), (QStringList{"23", "999"}));
        QCOMPARE(favoritos("7"), QStringList{"48"});
        QCOMPARE(janela.qFavoritos().recordCount(), 1);
    }

    // "&Ir para posição", or Enter or any character typed in the list; the arrows only move.
    void irParaPosicao_data()
    {
        QTest::addColumn<int>("tecla"); // 0: the button
        QTest::addColumn<bool>("vai");
        QTest::newRow("button") << 0 << true;
        QTest::newRow("letter") << int(Qt::Key_A) << true;
        QTest::newRow("digit") << int(Qt::Key_7) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("arrow") << int(Qt::Key_Down) << false;
    }
    void irParaPosicao()
    {
        QFETCH(int, tecla);
        QFETCH(bool, vai);
        GravaIni("CORVANE", "Exibe", "0");
        // Runs on every return, also when a comparison fails, so later tests get the setting and a
        // known scope back.
        const auto volta = qScopeGuard([this] {
            GravaIni("CORVANE", "Exibe", "2");
            dm->RecarregaEscopo("01%");
        });
        // Starts the main window's data on chapter 01 only, so that reaching 1701.14.00 needs a
        // change of scope.
        dm->RecarregaEscopo("01%");
        TfrmFavoritos janela(*dm);
        auto *grade = janela.findChild<QTableView *>("DBGrid1");
        // The arrow case starts on row 0 so that Down ends on row 1, while the other cases must
        // leave the row where it was; both finish on row 1.
        grade->setCurrentIndex(grade->model()->index(vai ? 1 : 0, 0)); // 1701.14.00 : 0101.21.00
        if (tecla)
            QTest::keyClick(grade, Qt::Key(tecla));
        else
            clica(janela, "btnIr");
        QCOMPARE(janela.result(), int(vai ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(grade->currentIndex().row(), 1);
        QCOMPARE(dm->QTEC().field("posicao").asString(), QString(vai ? "1701.14.00" : "01"));
        if (vai) {
            // The first row is now 17, so the data was reloaded for the new chapter and no longer
            // begins at 01.
            dm->QTEC().first();
            QCOMPARE(dm->QTEC().field("posicao").asString(), QStringLiteral("17"));
        }
    }

    void enviaPorEmail()
    {
        // Drops the arguments of an earlier launch, so those read below can come only from this
        // click.
        QFile::remove(m_dir.filePath("args"));
        TfrmFavoritos janela(*dm);
        clica(janela, "btnEmail");
        const QStringList args = mail->arguments();
        QVERIFY2(args.contains(QString::fromUtf8("[TEC] - Posições da TEC")),
                 qPrintable(args.join('|')));
        QVERIFY(args.contains("--attach"));
        QVERIFY(!dm->ModoEmail);
    }
};

QTEST_MAIN(tst_uFavoritos)
#include "tst_uFavoritos.moc"

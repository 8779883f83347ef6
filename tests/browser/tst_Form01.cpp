/*
 * Drives the main tariff window through its widgets, against a real test server, and checks the
 * current tariff row, the texts of the boxes and panels, and the messages shown. A data module and
 * a window are built anew before each case and data row, so nothing typed or loaded carries over;
 * the database, the settings file and the configurator callback are shared and outlive a case.
 * Input goes in as key presses, clicks or direct calls. The outcome is read mainly from the tariff
 * dataset's current row, which the grid and the panels follow. Cases that alter the table, the
 * callback or the server put them back before they end.
 */
#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/uFavoritos.h"
#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Grade.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

class tst_Form01 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    // Declared after dm so that it is destroyed first: the window is built on a reference to the
    // data module and must not outlive it.
    std::unique_ptr<TVelmFormTEC01> form;

    // The `::` is needed: without it the name would find this member again instead of the shared
    // helper. A window must be open, since the search starts from it.
    template <typename T> T *w(const char *name) const { return ::w<T>(form.get(), name); }
    QLineEdit *posicao() const { return w<QLineEdit>("posicao"); }
    // Reads the dataset's current row, not the text box, so a case can tell where the tariff
    // stands even when the box says something else.
    QString atual() const { return dm->QTEC().field("posicao").asString(); }

    // Replaces the data module and the window with new ones that start in the given scope: "0" the
    // chapter, "1" the heading, "2" the whole tariff. Cases that need a scope other than that of
    // init() call it again, which discards the first window.
    void abre(const QString &exibe)
    {
        // The window goes before the data module it refers to; the other order would leave it with
        // a dangling reference.
        form.reset();
        dm.reset();
        // Written before the data module is created, because the scope of the first read is taken
        // from this setting. Changing it later would not alter the rows already loaded here.
        GravaIni("CORVANE", "Exibe", exibe);
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        form = std::make_unique<TVelmFormTEC01>(*dm);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The window opens ready for a code.
        QCOMPARE(form->focusWidget(), posicao());
        // Focus is set again explicitly, so the keys of the cases reach the code box.
        posicao()->setFocus();
    }

private slots:
    void initTestCase() { TestServer::instance(); }
    // Runs before each case and again before each data row, so by default the rows on hand are
    // those of the whole tariff.
    void init() { abre("2"); }
    void cleanup()
    {
        form.reset();
        dm.reset();
    }

    void digitaCodigoCompleto()
    {
        DialogScript dialogs;
        // Eight digits without dots: the box puts the dots in as they arrive, giving 0101.21.00,
        // and the tariff row follows.
        QTest::keyClicks(posicao(), "01012100");
        QCOMPARE(posicao()->text(), QStringLiteral("0101.21.00"));
        QVERIFY(dialogs.seen().isEmpty());
        QCOMPARE(atual(), QStringLiteral("0101.21.00"));
        QCOMPARE(form->UltimaPosicao(), QStringLiteral("0101.21.00"));
        // The grid is on the same line.
        auto *grade = w<QTableView>("DBGrid1");
        // The dataset counts its rows from 1 and the view from 0, hence the subtraction: record 1
        // is grid row 0.
        QCOMPARE(grade->currentIndex().row(), dm->QTEC().recNo() - 1);
        // Panels of 0101.21.00: ICMS one blank, GATT 35, SGPC 20, NVE "SIM", ALADI, unit UN.
        QVERIFY(w<QAbstractButton>("ButtonICMS")->isEnabled());
        QCOMPARE(w<QLabel>("ICMS")->text(), QStringLiteral(" "));
        QCOMPARE(w<QLabel>("GATT")->text(), QStringLiteral("35"));
        QVERIFY(w<QAbstractButton>("ButtonGATT")->isEnabled());
        QVERIFY(w<QAbstractButton>("ButtonNVE")->isEnabled());
        QVERIFY(w<QAbstractButton>("ButtonALADI")->isEnabled());
        QVERIFY(!w<QAbstractButton>("ButtonDUMPING")->isEnabled());
        QVERIFY(!w<QAbstractButton>("ButtonCIDE")->isEnabled());
        QCOMPARE(w<QLabel>("UM")->text(), QStringLiteral("UN"));
        QCOMPARE(w<QLabel>("DBText1")->text(), QStringLiteral("0101.21.00"));

        // Moving in the grid refreshes the panels: 0102.21.10 has trade defence.
        QVERIFY(dm->QTEC().locate("posicao", "0102.21.10"));
        // No key was pressed for this row: the panels follow the dataset's current row, so a plain
        // locate is enough to refresh them.
        QCOMPARE(w<QLabel>("DUMPING")->text(), QStringLiteral("Antidumping"));
        QVERIFY(w<QAbstractButton>("ButtonDUMPING")->isEnabled());
        QVERIFY(!w<QAbstractButton>("ButtonNVE")->isEnabled());
        // A one-character note list opens nothing.
        QVERIFY(dm->QTEC().locate("posicao", "0102.21.90"));
        QVERIFY(!w<QAbstractButton>("ButtonII")->isEnabled());
        QVERIFY(w<QLabel>("II")->pixmap().isNull());
        QVERIFY(dm->QTEC().locate("posicao", "0101.21.00"));
        QVERIFY(w<QAbstractButton>("ButtonII")->isEnabled());
        QVERIFY(!w<QLabel>("II")->pixmap().isNull());
    }

    void atalhoDeNotaSoComBotaoHabilitado()
    {
        // Counts clicks on the button itself, which shows whether the shortcut went through it. A
        // disabled button must leave the count unchanged.
        QSignalSpy icms(w<QAbstractButton>("ButtonICMS"), &QAbstractButton::clicked);
        QTest::keyClicks(posicao(), "01012100"); // ICMS " ": enabled
        // The button opens the notes window modally: close it as soon as it shows.
        QTimer::singleShot(0, [] {
            if (QWidget *janela = QApplication::activeModalWidget())
                janela->close();
        });
        // This call returns once the notes window has closed, so the timer that closes it has to
        // be armed beforehand; armed afterwards, the case would hang here.
        QTest::keyClick(posicao(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(icms.size(), 1);
        // Moves the row without touching the code box. The shortcut therefore has to obey the
        // row's panels, not the code still written in the box.
        QVERIFY(dm->QTEC().locate("posicao", "0101.29.00")); // ICMS empty: disabled
        QVERIFY(!w<QAbstractButton>("ButtonICMS")->isEnabled());
        QTest::keyClick(posicao(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(icms.size(), 1);
        // The box still holds the code typed at the start: neither the locate nor the refused
        // shortcut changed it.
        QCOMPARE(posicao()->text(), QStringLiteral("0101.21.00"));
    }

    // Ctrl+A (II) and Ctrl+C (PIS/COFINS) open their notes from the description box as from
    // the code box; the description box still copies, by Ctrl+Insert.
    void atalhosDeNotaNasCaixas_data()
    {
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("botao");
        QTest::newRow("II from the code box") << "posicao" << int(Qt::Key_A) << "ButtonII";
        QTest::newRow("II from the description") << "Edit1" << int(Qt::Key_A) << "ButtonII";
        QTest::newRow("PIS/COFINS from the description")
            << "Edit1" << int(Qt::Key_C) << "ButtonPIS";
    }
    void atalhosDeNotaNasCaixas()
    {
        QFETCH(QString, caixa);
        QFETCH(int, tecla);
        QFETCH(QString, botao);
        QTest::keyClicks(posicao(), "01012100"); // notes of II and PIS/COFINS
        auto *box = w<QLineEdit>(caixa.toLatin1().constData());
        box->setFocus();
        // For the code box the string is empty and nothing is typed, so the code entered above
        // stays; the description box gets a word to copy later.
        QTest::keyClicks(box, caixa == "Edit1" ? "CAVALOS" : "");
        QSignalSpy nota(w<QAbstractButton>(botao.toLatin1().constData()),
                        &QAbstractButton::clicked);
        QTimer::singleShot(0, [] {
            if (QWidget *janela = QApplication::activeModalWidget())
                janela->close();
        });
        QTest::keyClick(box, Qt::Key(tecla), Qt::ControlModifier);
        QCOMPARE(nota.size(), 1);
        // The copy check concerns the description box alone; the data row for the code box ends
        // here.
        if (caixa != "Edit1")
            return;
        // Copying takes the selected text, so the word is selected first. The clipboard is emptied
        // next, so that what is found there can only come from Ctrl+Insert.
        box->selectAll();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(box, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CAVALOS"));
    }

    // The note-list panels show their symbols on any desktop: drawn, or a character the
    // panel's font has.
    void simbolosDasNotas()
    {
        QTest::keyClicks(posicao(), "01012100"); // notes of II, IPI and PIS/COFINS
        QVERIFY(!w<QLabel>("II")->pixmap().isNull());
        for (const char *nome : {"IPI", "PIS"}) {
            const auto *painel = w<QLabel>(nome);
            QVERIFY(!painel->text().isEmpty());
            const QFontMetrics fonte(painel->font());
            // Goes through whole code points rather than UTF-16 units: a symbol outside the basic
            // plane would otherwise be split into two surrogates, which no font has as characters.
            for (const char32_t c : painel->text().toUcs4())
                QVERIFY2(fonte.inFontUcs4(c), nome);
        }
        posicao()->clear();
        // Five digits make 0101.2, a row without notes. The symbols of the earlier row must be
        // gone, not left over.
        QTest::keyClicks(posicao(), "01012"); // 0101.2: no notes
        QCOMPARE(atual(), QStringLiteral("0101.2"));
        QVERIFY(w<QLabel>("II")->pixmap().isNull());
        QCOMPARE(w<QLabel>("IPI")->text(), QString());
    }

    // The marks show by the row's kind and BK column, each in a place of its own: nothing
    // around them moves as they come and go.
    void marcasPorTipo()
    {
        QVERIFY(dm->QTEC().locate("posicao", "0101.21.00"));
        const auto lugares = [this] {
            // Delivers the pending layout requests at once, so the rectangles below are measured
            // after the layout has reacted to the row change and not before.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<QRect> r;
            for (const char *nome : {"Panel3", "ButtonII", "II", "ButtonUM", "Panel8"}) {
                const QWidget *c = w<QWidget>(nome);
                // Positions are taken relative to the window, so a shift of any container around a
                // widget shows up too, not just a move inside its own parent.
                r << QRect(c->mapTo(form.get(), QPoint(0, 0)), c->size());
            }
            return r;
        };
        const QList<QRect> antes = lugares();
        QVERIFY(!w<QLabel>("AnimBIT")->isVisibleTo(form.get()));
        // The code alone is not enough here: 8471.30.12 occurs with kind 41 and with kind 3. Kind
        // 41 shows the ExIpi mark, and kind 3 hides it again.
        QVERIFY(dm->QTEC().locate({"posicao", "tipo"}, {"8471.30.12", 41}));
        QCOMPARE(lugares(), antes);
        QVERIFY(w<QLabel>("ExIpi")->isVisibleTo(form.get()));
        QVERIFY(!w<QLabel>("ExII")->isVisibleTo(form.get()));
        QVERIFY(w<QLabel>("AnimBIT")->isVisibleTo(form.get()));
        QVERIFY(dm->QTEC().locate({"posicao", "tipo"}, {"8471.30.12", 3}));
        QVERIFY(!w<QLabel>("ExIpi")->isVisibleTo(form.get()));
    }

    void codigoAusente()
    {
        DialogScript dialogs;
        QTest::keyClicks(posicao(), "0101");
        const QString antes = atual();
        // The 8 would make 0101.8, which the tariff lacks. The box goes back to the last text that
        // was found, 0101, and the row does not move.
        QTest::keyClicks(posicao(), "8");
        QCOMPARE(dialogs.texts(), QStringList{"Posição não encontrada!"});
        QCOMPARE(dialogs.seen().at(0).title, QStringLiteral("VELMORA"));
        QCOMPARE(dialogs.seen().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(posicao()->text(), QStringLiteral("0101"));
        QCOMPARE(atual(), antes);
        // The next digit continues from the restored text.
        QTest::keyClicks(posicao(), "2");
        QCOMPARE(posicao()->text(), QStringLiteral("0101.2"));
        QCOMPARE(dialogs.seen().size(), 1);
    }

    void teclasEspeciais()
    {
        DialogScript dialogs;
        // The letter is dropped without a message, and the 2 after it still counts: 0101a2 becomes
        // 0101.2.
        QTest::keyClicks(posicao(), "0101a2");
        QCOMPARE(posicao()->text(), QStringLiteral("0101.2"));
        // One Backspace takes the digit and the dot before it, so 0101.2 becomes 0101 and not
        // "0101." with a dot at its end.
        QTest::keyClick(posicao(), Qt::Key_Backspace);
        QCOMPARE(posicao()->text(), QStringLiteral("0101"));
        QTest::keyClick(posicao(), Qt::Key_Delete);
        QCOMPARE(posicao()->text(), QStringLiteral("0101"));
        QCOMPARE(dialogs.texts(),
                 QStringList{"Para apagar a posição, por favor utilize a tecla backspace."});
        // Pasting types the digits only.
        QGuiApplication::clipboard()->setText("21.00'; DROP TABLE tec");
        // The pasted text holds the digits 2, 1, 0 and 0. They continue the 0101 already there,
        // giving 0101.21.00; the dot, quote and letters are dropped.
        QTest::keyClick(posicao(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(posicao()->text(), QStringLiteral("0101.21.00"));
        QCOMPARE(atual(), QStringLiteral("0101.21.00"));
        // A click empties the box; typing starts a new code.
        QTest::mouseClick(posicao(), Qt::LeftButton);
        QCOMPARE(posicao()->text(), QString());
        QTest::keyClicks(posicao(), "17");
        QCOMPARE(atual(), QStringLiteral("17"));
    }

    void escopos_data()
    {
        QTest::addColumn<QString>("exibe");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("param");
        QTest::newRow("chapter at two") << "0"
                                        << "84"
                                        << "84%";
        QTest::newRow("chapter keeps at four") << "0"
                                               << "8471"
                                               << "84%";
        QTest::newRow("heading at four") << "1"
                                         << "8471"
                                         << "8471%";
        // Seven counts the dot: the six digits 847130 stand in the box as 8471.30. The scope was
        // set at four characters and stays 8471%.
        QTest::newRow("heading keeps at seven") << "1"
                                                << "847130"
                                                << "8471%";
        QTest::newRow("whole tariff at two") << "2"
                                             << "84"
                                             << "%";
    }
    void escopos()
    {
        QFETCH(QString, exibe);
        QFETCH(QString, digitado);
        QFETCH(QString, param);
        abre(exibe);
        DialogScript dialogs;
        QTest::keyClicks(posicao(), digitado);
        QVERIFY(dialogs.seen().isEmpty());
        QCOMPARE(dm->QTEC().param("param_posic").toString(), param);
        // The box text carries its dots, as the posicao column does, so the two can be compared
        // directly.
        QVERIFY(atual().startsWith(posicao()->text()));
        SqlDataset &q = dm->QTEC();
        // Drops the closing percent sign: "84%" leaves "84". For the whole tariff "%" leaves an
        // empty prefix, which matches any row.
        const QString prefixo = param.chopped(1);
        for (int row = 0; row < q.recordCount(); ++row)
            QVERIFY(q.valueAt(row, q.fieldIndex("posicao")).toString().startsWith(prefixo));
    }

    void capituloAusenteNoEscopoDoCapitulo()
    {
        abre("0");
        DialogScript dialogs;
        // The second 9 asks for chapter 99, which has no rows. The box falls back to the last text
        // found, here none, so it ends up empty.
        QTest::keyClicks(posicao(), "99");
        QCOMPARE(dialogs.texts(), QStringList{"Posição não encontrada!"});
        QCOMPARE(posicao()->text(), QString()); // nothing was found before
        QVERIFY(dm->QTEC().isEmpty());          // the empty chapter stays loaded
        // Backspace on the empty box must do no harm: the next two digits still load chapter 17 in
        // place of the empty one.
        QTest::keyClick(posicao(), Qt::Key_Backspace);
        QTest::keyClicks(posicao(), "17");
        QCOMPARE(atual(), QStringLiteral("17"));
    }

    void buscaDescricao_data()
    {
        QTest::addColumn<bool>("todas");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("posicoes");
        QTest::newRow("start of item") << false << "cavalos" << QStringList{"0101", "0101.2"};
        QTest::newRow("accents removed")
            << false << "AÇÚCARES" << QStringList{"17", "1701", "1701.1"};
        // Together with the next row this shows the two modes: the same word is missed when
        // "inteira" is off and found in 0102 when it is on, with or without the accent.
        QTest::newRow("middle needs all occurrences") << false << "ESPÉCIE" << QStringList{};
        QTest::newRow("all occurrences") << true << "ESPECIE" << QStringList{"0102"};
        QTest::newRow("plural ending") << false << "OUTRO" << QStringList{"0101.90.00", "1701.9"};
        QTest::newRow("percent is literal") << true << "%" << QStringList{};
        QTest::newRow("underscore is literal") << true << "_" << QStringList{};
        QTest::newRow("quote and backslash") << true << "O'\\" << QStringList{};
    }
    void buscaDescricao()
    {
        QFETCH(bool, todas);
        QFETCH(QString, texto);
        QFETCH(QStringList, posicoes);
        DialogScript dialogs;
        // Set before the search, which takes its mode from this box.
        w<QCheckBox>("inteira")->setChecked(todas);
        form->SelecionaLocal2(texto.toUpper());
        // The positions of the lines found, by their cod in the grid's rows.
        const Dataset &tec = dm->QTEC();
        QHash<qint64, QString> posicaoDe;
        // Runs from the last row to the first because insert replaces an existing key: where
        // several rows share a cod, the first of them is what remains, the same row a locate by
        // cod would reach.
        for (int row = tec.recordCount() - 1; row >= 0; --row)
            posicaoDe.insert(tec.valueAt(row, tec.fieldIndex("cod")).toLongLong(),
                             tec.valueAt(row, tec.fieldIndex("posicao")).toString());
        Dataset &r = form->QueryBuscaTEC();
        QStringList achadas;
        for (int row = 0; row < r.recordCount(); ++row)
            achadas << posicaoDe.value(r.valueAt(row, r.fieldIndex("cod")).toLongLong());
        // Several hits can map to the same position; keeping the first of each leaves the order of
        // the results intact, and the comparison below checks that order too.
        achadas.removeDuplicates();
        QCOMPARE(achadas, posicoes);
        if (posicoes.isEmpty()) {
            QCOMPARE(dialogs.seen().size(), 1);
            QVERIFY(dialogs.texts().at(0).startsWith("Descrição não encontrada.\r\n"));
            QVERIFY(
                dialogs.texts().at(0).endsWith("3 - Selecione a opção \"Todas as ocorrências\""));
            QCOMPARE(w<QLabel>("lbOcorrencia")->text(), QString());
        } else {
            QVERIFY(dialogs.seen().isEmpty());
            // A successful search also moves the tariff to its first hit, without any click on the
            // navigator.
            QCOMPARE(atual(), posicoes.first());
        }
    }

    void navegaOcorrencias()
    {
        w<QCheckBox>("inteira")->setChecked(false);
        w<QLineEdit>("Edit1")->setText("CAVALOS");
        QTest::mouseClick(w<QAbstractButton>("btnBusca"), Qt::LeftButton);
        auto *rotulo = w<QLabel>("lbOcorrencia");
        QCOMPARE(rotulo->text(), QStringLiteral("Ocorrência 1 de 2"));
        QCOMPARE(dm->QTEC().field("cod").asInteger(), 1002);
        QTest::mouseClick(w<QAbstractButton>("nbNext"), Qt::LeftButton);
        QCOMPARE(rotulo->text(), QStringLiteral("Ocorrência 2 de 2"));
        QCOMPARE(dm->QTEC().field("cod").asInteger(), 1003);
        QTest::mouseClick(w<QAbstractButton>("nbNext"), Qt::LeftButton); // on the last: nothing
        QCOMPARE(rotulo->text(), QStringLiteral("Ocorrência 2 de 2"));
        QCOMPARE(dm->QTEC().field("cod").asInteger(), 1003);
        QTest::mouseClick(w<QAbstractButton>("nbFirst"), Qt::LeftButton);
        QCOMPARE(dm->QTEC().field("cod").asInteger(), 1002);
    }

    // Each result moves the grid to the first line with its cod, as a locate by cod does: also
    // when the grid's rows were read again after the search, and when an earlier line has that
    // cod too.
    void resultadoNaPrimeiraLinhaDoCod()
    {
        TestServer &servidor = TestServer::instance();
        // The added line would disturb later cases, so the database is reset on leaving, also when
        // a failed check returns early.
        const auto repoe = qScopeGuard([&servidor] { servidor.resetDatabase(); });
        // The first search starts from a settled state: the descriptions of the loaded rows have
        // been noted.
        QTRY_VERIFY(dm->DescricoesNotadas());
        w<QCheckBox>("inteira")->setChecked(false);
        const auto ocorrencia = [this](const char *botao) {
            QTest::mouseClick(w<QAbstractButton>(botao), Qt::LeftButton);
            return atual();
        };
        form->SelecionaLocal2("CAVALOS"); // 0101 (cod 1002), 0101.2 (cod 1003)
        QCOMPARE(atual(), QStringLiteral("0101"));
        QCOMPARE(ocorrencia("nbNext"), QStringLiteral("0101.2"));

        // A line before both, with the second one's cod, moves every row after it.
        servidor.exec("INSERT INTO tec (c, cod, posicao, tipo, ant, descricao) VALUES "
                      "(9101, 1003, '0100', 3, 0, 'Linha de teste')");
        // The scope is the one already loaded, but table tec has changed since, so the rows are
        // read again instead of being kept.
        dm->RecarregaEscopo("%");
        // The first pass navigates straight after the reload, without waiting; the second waits
        // until the descriptions are noted again. Both must land on the same lines.
        for (const bool notadas : {false, true}) {
            if (notadas)
                QTRY_VERIFY(dm->DescricoesNotadas());
            QCOMPARE(ocorrencia("nbFirst"), QStringLiteral("0101"));
            // The second hit has cod 1003, which 0100 now carries as well. That line comes before
            // 0101.2, so the result leads to 0100.
            QCOMPARE(ocorrencia("nbNext"), QStringLiteral("0100"));
        }
        form->SelecionaLocal2("CAVALOS");
        // Still two hits: the added line's description does not match the word, it merely shares
        // the cod of one that does.
        QCOMPARE(w<QLabel>("lbOcorrencia")->text(), QStringLiteral("Ocorrência 1 de 2"));
        QCOMPARE(atual(), QStringLiteral("0101"));
        QCOMPARE(ocorrencia("nbNext"), QStringLiteral("0100"));
        QCOMPARE(w<QLabel>("lbOcorrencia")->text(), QStringLiteral("Ocorrência 2 de 2"));
    }

    void resultadoForaDoEscopo()
    {
        abre("0"); // chapter 01 loaded
        w<QCheckBox>("inteira")->setChecked(false);
        // Puts the row somewhere other than the first, so that a row left alone can be told from
        // one sent back to the top.
        QVERIFY(dm->QTEC().locate("posicao", "0101.21.00"));
        form->SelecionaLocal2("GOMAS"); // 1704.10.00, outside the chapter
        QCOMPARE(w<QLabel>("lbOcorrencia")->text(), QStringLiteral("Ocorrência 1 de 1"));
        // The hit is counted, but the loaded chapter has no line for it: the row stays, and the
        // search does not change the scope.
        QCOMPARE(atual(), QStringLiteral("0101.21.00"));
    }

    void limpar()
    {
        QTest::keyClicks(posicao(), "0101");
        w<QLineEdit>("Edit1")->setText("X");
        w<QAbstractButton>("SpeedButton1")->click();
        QCOMPARE(posicao()->text(), QString());
        QCOMPARE(w<QLineEdit>("Edit1")->text(), QString());
        QVERIFY(!w<QCheckBox>("inteira")->isChecked());
    }

    void relocalizar()
    {
        abre("0");
        // Unlike a search result, this loads the scope it needs: from chapter 01 it goes to 17%,
        // the first two characters of the code, and then to the line.
        form->RelocalizarPosicao("1701.14.00");
        QCOMPARE(atual(), QStringLiteral("1701.14.00"));
        QCOMPARE(dm->QTEC().param("param_posic").toString(), QStringLiteral("17%"));
        QCOMPARE(w<QLabel>("DECEX")->text(), QStringLiteral("LI"));
    }

    // The window lays out at its design size, 1024 x 692, and uses a larger screen: every
    // column of the grid, every caption over its own column, every command and panel inside.
    void cabeNaTela_data()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("design size") << QSize(1024, 692);
        QTest::newRow("full HD") << QSize(1920, 1040);
    }
    void cabeNaTela()
    {
        QFETCH(QSize, tamanho);
        // A minimum larger than the design size would keep the window from being made that small,
        // whatever resize asks for.
        QVERIFY(form->minimumSizeHint().width() <= 1024);
        QVERIFY(form->minimumSizeHint().height() <= 692);
        form->resize(tamanho);
        QTRY_COMPARE(form->size(), tamanho);
        QCoreApplication::processEvents();

        for (const QWidget *filho : form->centralWidget()->findChildren<QWidget *>()) {
            // Hidden widgets may keep stale geometry, and separate windows have their own
            // coordinates; neither says anything about what fits in this window.
            if (!filho->isVisibleTo(form.get()) || filho->isWindow())
                continue;
            const QRect r(filho->mapTo(form.get(), QPoint(0, 0)), filho->size());
            QVERIFY2(form->rect().contains(r), qPrintable(filho->objectName()));
        }
        auto *grade = w<QTableView>("DBGrid1");
        const QWidget *area = grade->viewport();
        // Listed in the order of the grid's columns, 0 to 7. The numbering skips 3, so the name
        // cannot be derived from the column.
        const char *titulos[] = {"RxSpeedButton1", "RxSpeedButton2", "RxSpeedButton4",
                                 "RxSpeedButton5", "RxSpeedButton6", "RxSpeedButton7",
                                 "RxSpeedButton8", "RxSpeedButton9"};
        for (int coluna = 0; coluna < 8; ++coluna) {
            const int x = grade->columnViewportPosition(coluna);
            // Not negative means the column is not scrolled off to the left; the right edge must
            // also lie inside the viewport, so no horizontal scrolling is needed.
            QVERIFY(x >= 0 && x + grade->columnWidth(coluna) <= area->width());
            const QWidget *titulo = w<QWidget>(titulos[coluna]);
            QVERIFY(titulo->isVisible());
            // Caption and grid area are placed in their own parents, so both left edges are
            // converted to window coordinates before they are compared.
            QTRY_COMPARE(titulo->mapTo(form.get(), QPoint(0, 0)).x(),
                         area->mapTo(form.get(), QPoint(x, 0)).x());
            QTRY_COMPARE(titulo->width(), grade->columnWidth(coluna));
        }
        QCOMPARE_GE(area->height(), 10 * 18);

        // The current position sits on the description's caption and stays put as it changes.
        auto *atual = w<QWidget>("pPosiAtual");
        const QRect antes = atual->geometry();
        QVERIFY(w<QWidget>("RxSpeedButton4")->geometry().contains(antes));
        QTest::keyClicks(posicao(), "84713019");
        QCOMPARE(atual->geometry(), antes);
    }

    // The current row is always in view, whatever moved it: rows take their height only as
    // they are painted.
    void linhaAtualVisivel()
    {
        auto *grade = w<QTableView>("DBGrid1");
        const auto visivel = [grade] {
            // The row is looked for only after Assenta has returned true; the order matters,
            // because row heights can still change while the grid paints.
            return Grade::Assenta(*grade) && Grade::LinhaAtualVisivel(*grade);
        };
        QTest::keyClicks(posicao(), "84713019"); // the last line of the tariff
        QCOMPARE(atual(), QStringLiteral("8471.30.19"));
        QVERIFY(visivel());

        // Back to the top before each way of moving, so the target is far from where the view
        // stands and it has to scroll.
        dm->QTEC().first();
        w<QCheckBox>("inteira")->setChecked(true);
        w<QLineEdit>("Edit1")->setText("EX");
        QTest::mouseClick(w<QAbstractButton>("btnBusca"), Qt::LeftButton);
        QTest::mouseClick(w<QAbstractButton>("nbLast"), Qt::LeftButton);
        QCOMPARE(atual(), QStringLiteral("8471.30.12"));
        QVERIFY(visivel());

        dm->QTEC().first();
        grade->setFocus();
        QTest::keyClick(grade, Qt::Key_PageDown);
        QVERIFY(visivel());
        QTest::keyClick(grade, Qt::Key_PageDown);
        QVERIFY(visivel());
        // Without this the two checks above would also pass if the keys had done nothing, as the
        // first row is in view anyway.
        QCOMPARE_GT(dm->QTEC().recNo(), 1);

        dm->QTEC().first();
        form->RelocalizarPosicao("8471.30.19");
        QCOMPARE(atual(), QStringLiteral("8471.30.19"));
        QVERIFY(visivel());

        // "Ir para posição" of the favourites, on an installation without a client code.
        dm->QTEC().last();
        TfrmFavoritos favoritos(*dm, form.get());
        favoritos.qFavoritos().first(); // 0101.21.00
        favoritos.findChild<QAbstractButton *>("btnIr")->click();
        QCOMPARE(atual(), QStringLiteral("0101.21.00"));
        QVERIFY(visivel());
    }

    // Last: the server goes away under a running window and comes back. Typing goes on over the
    // rows already read; the user is told once, not at every key, and without the settings
    // dialog (nothing is wrong with them); the window recovers by itself.
    void servidorPerdido_data()
    {
        QTest::addColumn<QString>("exibe");
        QTest::newRow("toda a TEC") << "2";
        QTest::newRow("capítulo") << "0";
    }
    void servidorPerdido()
    {
        QFETCH(QString, exibe);
        abre(exibe);
        DialogScript dialogs;
        int configuracoes = 0;
        // Stands in for the settings dialog and counts how often it is asked for. It belongs to
        // the class, not to one data module, so the guard below clears it for the cases that
        // follow.
        Tdm1::SetConfigurador([&] {
            ++configuracoes;
            return false;
        });
        const auto restaura = qScopeGuard([] { Tdm1::SetConfigurador({}); });
        TestServer::instance().stop();
        // Three keys against a stopped server, yet one message: the later keys must not repeat it,
        // and the digits stay in the box.
        QTest::keyClicks(posicao(), "847");
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts().at(0).startsWith("Não foi possível acessar o banco de dados."));
        QCOMPARE(configuracoes, 0);
        QCOMPARE(posicao()->text(), QStringLiteral("847"));
        QVERIFY(!dm->QTEC().isEmpty());
        // The whole tariff is in memory: the code is found in it all the same.
        QCOMPARE(atual().startsWith("847"), exibe == "2");

        TestServer::instance().start();
        // The next key is all it takes to recover. In the chapter scope this is where chapter 84
        // gets loaded at last.
        QTest::keyClicks(posicao(), "1");
        QCOMPARE(atual().left(4), QStringLiteral("8471"));
        posicao()->clear();
        QTest::keyClicks(posicao(), "0101");
        QCOMPARE(atual().left(4), QStringLiteral("0101"));
        // Counts from the start of the case: coming back gave no message of its own.
        QCOMPARE(dialogs.texts().size(), 1);
        QCOMPARE(configuracoes, 0);
    }

    // A description search that fails (the server went away) says so, and the hit label does
    // not go on saying "Buscando...".
    void buscaSemServidor()
    {
        DialogScript dialogs;
        Tdm1::SetConfigurador([] { return false; });
        // The server must run again for whatever follows, so it is started on leaving even if a
        // check fails while it is down.
        const auto restaura = qScopeGuard([] {
            Tdm1::SetConfigurador({});
            TestServer::instance().start();
        });
        TestServer::instance().stop();
        // Typing in the description box does not matter here: the text is set directly, and the
        // click is what starts the search.
        w<QLineEdit>("Edit1")->setText("CAVALOS");
        QTest::mouseClick(w<QAbstractButton>("btnBusca"), Qt::LeftButton);
        QVERIFY(!dialogs.texts().isEmpty());
        QCOMPARE(w<QLabel>("lbOcorrencia")->text(), QString());
    }
};

QTEST_MAIN(tst_Form01)
#include "tst_Form01.moc"

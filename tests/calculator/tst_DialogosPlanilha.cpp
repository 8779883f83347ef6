// The worksheet windows' dialogs: the tariff search, the currency picker, the quotation date and
// typed rates, the debit descriptions.

#include "DravikDb.h"

#include "calculator/Controles.h"
#include "calculator/uBusPosicao.h"
#include "calculator/uConfiguracoes.h"
#include "calculator/uDataCotacao.h"
#include "calculator/uDescricao.h"
#include "calculator/uDiversos.h"
#include "calculator/uExs.h"
#include "calculator/uItemDiversos.h"
#include "calculator/uLocMoeda.h"
#include "calculator/uaddComentario.h"
#include "common/VelmTools.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/Atalhos.h"
#include "tests/support/CaixasDeCodigo.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Grade.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// The slots share one data module and one database reset, both made in initTestCase, so a
// worksheet written by one test is still there for the next. Tests that depend on how the rates
// are given call `planilha` first to replace it. Each dialog lives in its own block, so that its
// effects on the shared datasets end before the next one is built.
class tst_DialogosPlanilha : public QObject
{
    Q_OBJECT

    std::unique_ptr<TdmCalculo> dm;

    template <typename T> static T *w(QWidget &janela, const char *nome)
    {
        // Widgets are looked up by object name and exact type. A miss stops the whole run through
        // qFatal, because a null pointer handed back would crash in callers that dereference the
        // result at once.
        T *achado = janela.findChild<T *>(QLatin1String(nome));
        if (!achado)
            qFatal("no %s", nome);
        return achado;
    }
    // A worksheet of this station with typed rates (dollar 4,9, euro 6,1) or a quotation date.
    void planilha(bool digitada)
    {
        dm->NovaPlanilha(TipoPlanilha::AdicaoUnica);
        SqlDataset &c = dm->tbPlanilhaAtu();
        // MOEDA alone separates the two modes: null means typed rates, a date means quoted ones.
        // SWIFT and both rates are filled either way, so a test that sees a difference between the
        // modes sees the effect of MOEDA.
        c.setValue(QStringLiteral("MOEDA"), digitada ? QVariant() : QVariant(QDate::currentDate()));
        c.setValue(QStringLiteral("SWIFT"), QStringLiteral("978"));
        c.setValue(QStringLiteral("COTACAOUSD"), 4.9);
        c.setValue(QStringLiteral("COTACAOME"), 6.1);
        c.post();
    }

private slots:
    void initTestCase()
    {
        // QLocale::setDefault reaches only QLocale objects constructed afterwards, so it runs
        // before the data module and the windows exist.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Stays in scope to the end of the function, so it also covers startCalculo below.
        DialogScript settingsCreated;
        TestServer::instance().resetDatabase();
        // The second argument is the station: its working rows carry it in the `ip` column, which
        // is why the SQL in `dataCotacao` filters on 'st'.
        dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
    }
    void cleanupTestCase() { dm.reset(); }

    // No key of a dialog runs two commands (Qt would run neither). Each opens with a fixed
    // border (no grip to resize it, no maximise) under its caption.
    void atalhosUnicos()
    {
        DialogScript dialogs;
        // The dialogs below are built over the current worksheet, so one has to exist first.
        planilha(false);
        TfrmBusPosicao busca(*dm);
        dravik::TfrmLocMoeda moedas(*dm);
        TfrmData data(*dm);
        TfrmDescricoes descricoes(*dm);
        TfrmAddComentario comentario(QStringLiteral("Obs."), 255);
        // The dialog takes its dataset and a lookup callback from the caller. This callback finds
        // nothing for whatever text it is given, which is enough for checking keys and borders.
        dravik::TfrmExs exs(dm->qTec(), [](const QString &) { return std::nullopt; });
        TFRMConfiguracoes configuracoes(*dm);
        TfrmDiversos diversos(*dm);
        TfrmItemDiversos item(*dm, 10002, 1);
        const QString programa = QStringLiteral("ZEV - Ovudid Aruruze Varod");
        const std::pair<QWidget *, QString> janelas[] = {
            {&busca, programa + QStringLiteral("     Varod Editora")},
            {&moedas, programa},
            {&data, programa},
            {&descricoes, programa},
            {&comentario, programa},
            {&exs, programa},
            {&configuracoes, QStringLiteral("Varod Editora")},
            {&diversos, programa},
            {&item, programa}};
        for (const auto &[janela, legenda] : janelas) {
            // Holds a description of each key claimed twice; the texts are joined into the failure
            // message so that it names the clash.
            const QStringList ambiguos = Atalhos::Ambiguos(janela);
            QVERIFY2(ambiguos.isEmpty(), qPrintable(ambiguos.join(QStringLiteral("; "))));
            QCOMPARE(janela->windowTitle(), legenda);
            // Sizes are compared only once the window is exposed, since showing a dialog is what
            // settles its layout and final size. Minimum, maximum and actual size being equal is
            // what makes the border fixed.
            janela->show();
            QVERIFY(QTest::qWaitForWindowExposed(janela));
            QCOMPARE(janela->minimumSize(), janela->size());
            QCOMPARE(janela->maximumSize(), janela->size());
            QVERIFY(!janela->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            janela->hide();
        }
        // The tariff search shows its column titles whole, and its columns without scrolling.
        auto *grade = busca.findChild<QTableView *>(QStringLiteral("frmfrm"));
        QCOMPARE(Grade::TitulosCortados(*grade), QStringList());
        // The loop above has hidden this window again. A child of a hidden window reports
        // isVisible() as false, so without showing it here the scroll bar check would pass
        // whatever the column widths.
        busca.show();
        QVERIFY(QTest::qWaitForWindowExposed(&busca));
        QVERIFY(!grade->horizontalScrollBar()->isVisible());
    }

    // Each row gives the text before the key, the key, and the text after it. An empty `tecla`
    // stands for backspace.
    void posicaoDigitada_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QString>("depois");
        QTest::newRow("first digits") << "010"
                                      << "1"
                                      << "0101";
        // The row names count characters, not digits. After "0101" the dot becomes the fifth
        // character and the 2 typed the sixth.
        QTest::newRow("dot before the fifth") << "0101"
                                              << "2"
                                              << "0101.2";
        // "0101.21" has seven characters, so the second dot is the eighth and the digit typed, the
        // seventh of the code, follows it.
        QTest::newRow("dot before the eighth") << "0101.21"
                                               << "0"
                                               << "0101.21.0";
        // Eight digits and two dots fill the code; a further digit leaves the text as it was
        // instead of replacing the last one.
        QTest::newRow("full") << "0101.21.00"
                              << "5"
                              << "0101.21.00";
        QTest::newRow("letters do nothing") << "0101"
                                            << "a"
                                            << "0101";
        QTest::newRow("backspace") << "0101.21.00"
                                   << ""
                                   << "0101.21.0";
        // Removing the 0 would leave "0101.21." with a dot at its end, so the dot goes too: nine
        // characters become seven with one key.
        QTest::newRow("backspace takes the dot") << "0101.21.0"
                                                 << ""
                                                 << "0101.21";
    }
    void posicaoDigitada()
    {
        QFETCH(QString, antes);
        QFETCH(QString, tecla);
        QFETCH(QString, depois);
        // front() must not be called on an empty string, so the backspace rows pass a null QChar
        // together with the flag that marks the deletion.
        QCOMPARE(TfrmBusPosicao::DigitaPosicao(antes, tecla.isEmpty() ? QChar() : tecla.front(),
                                               tecla.isEmpty()),
                 depois);
    }

    // The position typed moves the grid; a heading is refused however it is chosen; the
    // description search counts and steps through its matches.
    void buscaPosicao()
    {
        DialogScript dialogs;
        {
            TfrmBusPosicao busca(*dm);
            busca.show();
            // Eight bare digits are sent one by one; the dots in the text expected next come from
            // the box itself.
            QTest::keyClicks(w<QLineEdit>(busca, "MaskEdit1"), QStringLiteral("84713012"));
            QCOMPARE(w<QLineEdit>(busca, "MaskEdit1")->text(), QStringLiteral("8471.30.12"));
            // The dialog moves the cursor of the data module's own `qTec`, not of a private copy,
            // so the row reached can be read from outside.
            QCOMPARE(dm->qTec().field(QStringLiteral("c")).asInteger(), 48);
            // The slot is called directly, which spares the test from finding the pixel position
            // of a row.
            busca.frmfrmDblClick();
            // A failed QVERIFY leaves the test function, so the lines below never dereference an
            // empty choice.
            QVERIFY(busca.Escolhida());
            QCOMPARE(busca.Escolhida()->ii, 16.0);
            QCOMPARE(busca.Escolhida()->ipi, 15.0);
            QVERIFY(busca.Escolhida()->duploClique);
        }
        QVERIFY(!dm->qTec().isActive()); // closed with the dialog
        {
            // The code box selects and takes typing over a selection as every code box does.
            TfrmBusPosicao busca(*dm);
            busca.show();
            // The helper hands back a description of the first thing that went wrong, or an empty
            // string when the editing rules held.
            const QString erro = EditaSelecoes(w<QLineEdit>(busca, "MaskEdit1"));
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
        }
        {
            TfrmBusPosicao busca(*dm);
            busca.show();
            // Four digits stop at a heading, which has no rates to calculate with. The same
            // refusal is tried by double click and then by Return.
            QTest::keyClicks(w<QLineEdit>(busca, "MaskEdit1"), QStringLiteral("0101"));
            busca.frmfrmDblClick();
            QCOMPARE(dialogs.texts().last(),
                     QStringLiteral("Não é possível fazer cálculo com essa posição"));
            QVERIFY(!busca.Escolhida());
            // The list is emptied so that the comparison of the whole list below proves that
            // Return raised the message exactly once.
            dialogs.clear();
            QTest::keyClick(w<QTableView>(busca, "frmfrm"), Qt::Key_Return);
            QCOMPARE(dialogs.texts(),
                     QStringList{QStringLiteral("Não é possível fazer cálculo com essa posição")});
            QVERIFY(!busca.Escolhida());
            QVERIFY(busca.isVisible());
        }
        {
            TfrmBusPosicao busca(*dm);
            busca.show();
            // Typing alone does not move to a match here; the Return that follows runs the search.
            QTest::keyClicks(w<QLineEdit>(busca, "edtBusca"), QStringLiteral("Reprodutores"));
            QTest::keyClick(w<QLineEdit>(busca, "edtBusca"), Qt::Key_Return);
            QCOMPARE(w<QLabel>(busca, "Label3")->text(), QStringLiteral("2 Ocorrências"));
            QCOMPARE(w<QToolButton>(busca, "sair")->text(), QStringLiteral("&Cancela"));
            // With two matches, a second Return has to land on another row. The key of the first
            // one is kept to tell them apart, so the test does not depend on which comes first.
            const qint64 primeira = dm->qTec().field(QStringLiteral("c")).asInteger();
            QTest::keyClick(w<QLineEdit>(busca, "edtBusca"), Qt::Key_Return);
            QVERIFY(dm->qTec().field(QStringLiteral("c")).asInteger() != primeira);
            // The count has to fall to zero as soon as the text changes, before Return is pressed;
            // otherwise the 2 of the former search would stand beside the new word.
            w<QLineEdit>(busca, "edtBusca")->setText(QStringLiteral("XYZ"));
            QCOMPARE(w<QLabel>(busca, "Label3")->text(), QStringLiteral("0 Ocorrências"));
            // The not-found message is checked with the `inteira` box ticked, and has to quote the
            // text searched for.
            w<QCheckBox>(busca, "inteira")->setChecked(true);
            QTest::keyClick(w<QLineEdit>(busca, "edtBusca"), Qt::Key_Return);
            QCOMPARE(dialogs.texts().last(),
                     QStringLiteral("Descrição \"XYZ\" não encontrada na TEC."));
        }
    }

    // With a quotation date every currency is offered; with typed rates only the dollar, the
    // real and the worksheet's other currency.
    void moedas()
    {
        DialogScript dialogs;
        planilha(false);
        {
            dravik::TfrmLocMoeda picker(*dm);
            picker.show();
            QCOMPARE(w<QTableView>(picker, "DBGrid1")->model()->rowCount(), 11);
            // Switches the search from the code to the name, which the label then asks for.
            w<QRadioButton>(picker, "rgOrdem1")->click();
            QCOMPARE(w<QLabel>(picker, "lbtexto")->text(),
                     QStringLiteral("Digite a MOEDA a ser localizada"));
            // Part of the name in small letters is enough to find the euro, and what comes back is
            // its code, 978, not its name.
            QTest::keyClicks(w<QLineEdit>(picker, "edtBusca"), QStringLiteral("eur"));
            QTest::keyClick(w<QLineEdit>(picker, "edtBusca"), Qt::Key_Return);
            QCOMPARE(picker.Codigo(), std::optional<QString>(QStringLiteral("978")));
        }
        // The mode is read from the worksheet, so a new one is written before the second picker is
        // built.
        planilha(true);
        {
            dravik::TfrmLocMoeda picker(*dm);
            picker.show();
            // Three rows: the dollar, the real and 978, the SWIFT that `planilha` wrote.
            QCOMPARE(w<QTableView>(picker, "DBGrid1")->model()->rowCount(), 3);
            // 425 is not among the three offered, so the search ends in a message and `Codigo`
            // stays empty. `rgOrdem1` is left alone in this new picker, which therefore still
            // searches by code.
            QTest::keyClicks(w<QLineEdit>(picker, "edtBusca"), QStringLiteral("425"));
            QTest::keyClick(w<QLineEdit>(picker, "edtBusca"), Qt::Key_Return);
            QCOMPARE(dialogs.texts().last(), QStringLiteral("Moeda não encontrada!"));
            QVERIFY(!picker.Codigo());
        }
    }

    // Typed rates are written only when both are valid; a date must be one.
    void dataCotacao()
    {
        DialogScript dialogs;
        planilha(true);
        auto campo = [](TfrmData &d, const char *nome) { return w<CampoValor>(d, nome); };
        {
            TfrmData dialogo(*dm);
            // The date "99/99/9999" is the mark for typed rates and makes the dialog open on
            // `rbmoeda`. The last argument leaves the euro's rate at 0, which is not valid as long
            // as a currency code is given.
            dialogo.Prepara(QStringLiteral("99/99/9999"), 4.9, QStringLiteral("978"), 0);
            QVERIFY(w<QRadioButton>(dialogo, "rbmoeda")->isChecked());
            QCOMPARE(w<QLabel>(dialogo, "lbDescMoeda2")->text(), QStringLiteral("EURO"));
            // A good dollar rate with a bad euro rate must write neither: the row still holds 4.9
            // after OK, not 5.5.
            campo(dialogo, "valor1")->setValor(5.5);
            dialogo.btnOkClick();
            QCOMPARE(dialogs.texts().last(), QStringLiteral("Cotação do EURO inválida."));
            QCOMPARE(dm->tbPlanilhaAtu().field(QStringLiteral("COTACAOUSD")).asFloat(), 4.9);
            // Both rates are now zero and the message names the dollar, which shows that it is
            // checked first.
            campo(dialogo, "valor1")->setValor(0);
            dialogo.btnOkClick();
            QCOMPARE(dialogs.texts().last(),
                     QStringLiteral("Cotação do DÓLAR DOS ESTADOS UNIDOS inválida."));
            // The description follows the code while it is being edited, with no need for OK.
            w<QLineEdit>(dialogo, "moeda2")->setText(QStringLiteral("123"));
            QCOMPARE(w<QLabel>(dialogo, "lbDescMoeda2")->text(), QStringLiteral("DESCONHECIDA"));
            // Without a code there is no other currency, so its zero rate no longer stands in the
            // way and the dollar rate alone is enough.
            w<QLineEdit>(dialogo, "moeda2")->clear();
            campo(dialogo, "valor1")->setValor(5.25);
            dialogo.btnOkClick();
            QCOMPARE(dialogo.result(), int(QDialog::Accepted));
            QCOMPARE(dialogo.DataCotacao(), QStringLiteral("99/99/9999"));
            // CONCAT_WS leaves out NULL arguments, so the two slashes in "5.25//0" also prove that
            // SWIFT was stored as an empty string; a NULL would have given "5.25/0". The 978 and
            // 6.1 written by `planilha` are gone.
            QCOMPARE(scalar("SELECT CONCAT_WS('/', COTACAOUSD, SWIFT, COTACAOME) FROM planilhatual "
                            "WHERE ip = 'st'")
                         .toString(),
                     QStringLiteral("5.25//0"));
        }
        {
            TfrmData dialogo(*dm);
            // The date has the right shape but does not exist, as February 2024 ended on the 29th,
            // so checking the pattern alone would not refuse it.
            dialogo.Prepara(QStringLiteral("31/02/2024"), 5.25, QString(), 0);
            w<QRadioButton>(dialogo, "rbData")->setChecked(true);
            dialogo.btnOkClick();
            QCOMPARE(dialogs.texts().last(), QStringLiteral("Data Inválida."));
            // An empty date is not an error: it is taken as today.
            w<QLineEdit>(dialogo, "edtData")->clear();
            dialogo.btnOkClick();
            QCOMPARE(dialogo.DataCotacao(),
                     QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        }
    }

    // The list of descriptions: the seven defaults on first use, kept sorted in the file.
    void descricoes()
    {
        DialogScript dialogs;
        // The defaults appear only when there is no file, so one left by an earlier run is removed
        // first.
        QFile::remove(TfrmDescricoes::Arquivo());
        {
            TfrmDescricoes lista(*dm);
            auto *itens = w<QListWidget>(lista, "ListBox1");
            QCOMPARE(itens->count(), 7);
            QCOMPARE(itens->item(0)->text(), QStringLiteral("DEMURRAGE"));
            // Typed in small letters and stored in capitals, the new entry sorts before DEMURRAGE
            // and pushes it to row 1.
            QTest::keyClicks(w<QLineEdit>(lista, "Edit1"), QStringLiteral("armazenagem"));
            w<QToolButton>(lista, "btnAdicionar")->click();
            QCOMPARE(itens->item(0)->text(), QStringLiteral("ARMAZENAGEM"));
            // Row 1 is now DEMURRAGE. Eight entries less this one are seven again, so the absence
            // of the word from the file is checked further down as well.
            itens->setCurrentRow(1);
            w<QToolButton>(lista, "btnExcluir")->click();
            QCOMPARE(itens->count(), 7);
            // Return on the list chooses the current row and leaves its text in the data module,
            // where the test reads it.
            itens->setCurrentRow(2);
            QTest::keyClick(itens, Qt::Key_Return);
            QCOMPARE(dm->DescricaoDebito, QStringLiteral("EMISSÃO DE L.I./D.I/ROF"));
        }
        // Opened after the block has destroyed the dialog, so the lines read are the ones it left
        // on disk.
        QFile arquivo(TfrmDescricoes::Arquivo());
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QStringList linhas =
            QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Sorting the lines again changes nothing, so they were written in the order `Ordena`
        // gives.
        QCOMPARE(linhas, TfrmDescricoes::Ordena(linhas));
        QCOMPARE(linhas.first(), QStringLiteral("ARMAZENAGEM"));
        QVERIFY(!linhas.contains(QStringLiteral("DEMURRAGE")));
        QVERIFY(dialogs.texts().isEmpty());
        arquivo.close();

        // A list an older installation wrote in the Windows code page.
        QVERIFY(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // These bytes are not valid UTF-8, and 0x96 and 0x80 are a dash and the euro sign in
        // Windows-1252 but control codes in Latin-1, so neither of those readings would give the
        // texts expected. In C++ a hex escape runs on over further hex digits; here an R or a
        // blank ends each one.
        arquivo.write("HONOR\xc1RIO \x96 DESPACHANTE\r\n\x80 TAXA\r\n");
        arquivo.close();
        TfrmDescricoes antiga(*dm);
        auto *itens = w<QListWidget>(antiga, "ListBox1");
        QCOMPARE(itens->count(), 2);
        // The file has this entry second. It comes first in the list because an old file is sorted
        // when loaded, and its CR LF line ends leave nothing behind in the texts.
        QCOMPARE(itens->item(0)->text(), QStringLiteral("€ TAXA"));
        QCOMPARE(itens->item(1)->text(), QStringLiteral("HONORÁRIO – DESPACHANTE"));
    }
};

// The dialogs are widgets and need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(tst_DialogosPlanilha)
#include "tst_DialogosPlanilha.moc"

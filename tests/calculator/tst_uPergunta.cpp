/*
 * Drives the worksheet selection window against a test database and checks both what it shows and
 * which rows it leaves behind. The window's tests seed their rows, call start() to build the data
 * module and the window for station 'st', then click or type as a user would. Instead of a real
 * worksheet form, a registered callback receives each request to open one and notes how many
 * working rows the station has at that moment. Rows that the window's creation must find have to
 * be inserted before start(), while rows inserted after it test what is asked of the database
 * later.
 */
#include "DravikDb.h"

#include "calculator/uConfiguracoes.h"
#include "calculator/uPergunta.h"
#include "common/About.h"
#include "common/VelmTools.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/Atalhos.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Grade.h"
#include "tests/support/Widgets.h"
#include "tests/support/Workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Both arguments go into the SQL text unescaped, so the caller supplies the quotes, as in "ip =
// 'st'". A result that does not convert to a number also reads as 0.
int count(const QString &table, const QString &where)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

} // namespace

class tst_uPergunta : public QObject
{
    Q_OBJECT

    std::unique_ptr<TdmCalculo> dm;
    // Built on a reference to *dm, so it must go first. Declaring it after dm gives that order on
    // destruction too, since members are destroyed in reverse.
    std::unique_ptr<TfrmPergunta> frm;
    // One entry for each request to open a form, in order. An empty list therefore proves that no
    // form was asked for.
    QList<PedidoForma> shown;
    QStringList rowsSeenByForm; // working rows of this station while the form is up

    // Searches inside frm, so start() must have run first.
    template <typename T> T *child(const char *name) { return w<T>(frm.get(), name); }
    // The second argument is the station name that the queries look for in the IP column. Before a
    // second call in the same test, reset frm and then dm: the assignment to dm would otherwise
    // destroy the module while the old window still refers to it.
    void start()
    {
        dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        frm = std::make_unique<TfrmPergunta>(*dm);
        frm->show();
    }
    void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

private slots:
    void initTestCase() { TestServer::instance(); }
    // Qt Test runs this before each test function and each data row, so rows and recorded requests
    // do not carry over from one case to the next.
    void init()
    {
        TestServer::instance().resetDatabase();
        shown.clear();
        rowsSeenByForm.clear();
        // The rows are counted inside the callback because the test only regains control after the
        // command has finished, when the working copy may have changed. The text gives
        // planilhatual, itematual and debitoatual in that order: "1/3/2" is one worksheet, three
        // items and two debits.
        RegistraFormaPlanilha([this](QWidget *, const PedidoForma &p) {
            shown << p;
            rowsSeenByForm << QStringLiteral("%1/%2/%3")
                                  .arg(count(QStringLiteral("planilhatual"), "ip = 'st'"))
                                  .arg(count(QStringLiteral("itematual"), "ip = 'st'"))
                                  .arg(count(QStringLiteral("debitoatual"), "ip = 'st'"));
        });
    }
    // Runs after a failed test as well. The window goes before the module it refers to, and the
    // callback is replaced because it captures this object.
    void cleanup()
    {
        frm.reset();
        dm.reset();
        RegistraFormaPlanilha({});
    }

    // No key of the window runs two commands (Qt would run neither). It keeps a fixed border:
    // no grip to resize it, no maximise. Its caption ends with the supplier's name, and the window
    // is wide enough for a title bar to show it whole.
    void everyShortcutIsUnique()
    {
        start();
        // Position and frame are only meaningful once the window system has really shown the
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
        QCOMPARE(frm->windowTitle(), QStringLiteral("ZEV - Ovudid Aruruze Varod     ESTIMATIVA DO "
                                                    "CÁLCULO DA IMPORTAÇÃO     ") +
                                         QString::fromUtf8(kNomeEditora));
        QCOMPARE(frm->size(), QSize(720, 520));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(frm->minimumSize(), frm->size());
        QCOMPARE(frm->maximumSize(), frm->size());
        QVERIFY(!frm->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // It opens in the middle of the desktop, not wherever the window manager puts it (give or
        // take its frame, which the window manager adds once it is shown).
        QVERIFY((frm->frameGeometry().center() - frm->screen()->availableGeometry().center())
                    .manhattanLength() <= 8);
        // The conflicting shortcuts are joined into the failure message, so a failing run names
        // them.
        const QStringList ambiguous = Atalhos::Ambiguos(frm.get());
        QVERIFY2(ambiguous.isEmpty(), qPrintable(ambiguous.join(QStringLiteral("; "))));
        // The list's titles are whole and the importer's name has the widest column.
        auto *grid = child<QTableView>("DBGrid1");
        QCOMPARE(Grade::TitulosCortados(*grid), QStringList());
        // The comparison is strict: a column exactly as wide as column 1 fails too.
        for (int c : {0, 2, 3, 4})
            QVERIFY(grid->columnWidth(1) > grid->columnWidth(c));
    }

    // Creation clears this station's left-over working rows and no other station's.
    void creationClearsOnlyThisStation()
    {
        TestServer &s = TestServer::instance();
        // Both stations get rows with the same worksheet number, so the IP column alone tells them
        // apart. A clean-up that went by ID would remove the other station's rows and fail below.
        for (const char *ip : {"st", "other"}) {
            s.exec(QStringLiteral("INSERT INTO planilhatual (ID, CODIGO, IP, CLIENTE) VALUES "
                                  "(10009, '0000010009', '%1', '0')")
                       .arg(QLatin1String(ip)));
            s.exec(QStringLiteral("INSERT INTO itematual (ID, PLANILHA, IP, CLIENTE) VALUES "
                                  "(1, 10009, '%1', '0')")
                       .arg(QLatin1String(ip)));
            s.exec(QStringLiteral("INSERT INTO debitoatual (id, Planilha, ip, CLIENTE) VALUES "
                                  "(1, 10009, '%1', '0')")
                       .arg(QLatin1String(ip)));
        }
        // Creation does the clearing, so the rows have to be in place before this call.
        start();
        for (const char *t : {"planilhatual", "itematual", "debitoatual"}) {
            QCOMPARE(count(QLatin1String(t), "ip = 'st'"), 0);
            QCOMPARE(count(QLatin1String(t), "ip = 'other'"), 1);
        }
        // The list counts saved worksheets; the working row left for the other station does not
        // add to it.
        QCOMPARE(frm->qPlanilha().recordCount(), 2);
        QVERIFY(child<QLabel>("StaticText1")->text().startsWith(QStringLiteral("Versão ")));
        // Columns count from 0, so this is the fifth title.
        QCOMPARE(child<QTableView>("DBGrid1")->model()->headerData(4, Qt::Horizontal).toString(),
                 QStringLiteral("Dt. Cotação"));
        // Typed rates show the marker.
        frm->qPlanilha().last();
        QCOMPARE(frm->qPlanilha().field(QStringLiteral("_cotacao")).asString(),
                 QStringLiteral("99/99/9999"));
    }

    // Every start writes both spreadsheet templates into the installation folder over what is
    // there. One that cannot be written is shown, and the start goes on: the window opens and
    // this station's left-over working rows go all the same.
    void creationWritesTheTemplates()
    {
        const QDir pasta(GetTecFolder());
        QFile velho(pasta.filePath(QStringLiteral("dvk1.dvt")));
        // Six bytes that are no workbook. Reading cell B1 from this file later proves that the
        // start replaced the content and did not merely find the file present.
        QVERIFY(velho.open(QIODevice::WriteOnly) && velho.write("antigo") == 6);
        velho.close();
        // A folder in the second file's place.
        QFile::remove(pasta.filePath(QStringLiteral("dvk2.dvt")));
        // A folder with the file's name makes opening it for writing fail whatever the user's
        // permissions are.
        QVERIFY(pasta.mkpath(QStringLiteral("dvk2.dvt")));
        TestServer::instance().exec("INSERT INTO planilhatual (ID, CODIGO, IP, CLIENTE) VALUES "
                                    "(10009, '0000010009', 'st', '0')");
        {
            // The inner block ends this script before another one is created further down.
            DialogScript dialogs;
            start();
            // Exactly one message: the first template was written without complaint, and the
            // second was reported once.
            QCOMPARE(dialogs.seen().size(), 1);
            QVERIFY2(dialogs.texts().first().contains(QStringLiteral("dvk2.dvt")),
                     qPrintable(dialogs.texts().first()));
        }
        QVERIFY(frm->isVisible());
        QCOMPARE(count(QStringLiteral("planilhatual"), "ip = 'st'"), 0);
        QCOMPARE(Workbook::read(velho.fileName()).cell(QStringLiteral("B1")),
                 QStringLiteral("CLIENTE : "));

        // With the folder gone, the next start can write both files, which the empty list of
        // dialogs then confirms.
        QVERIFY(QDir(pasta.filePath(QStringLiteral("dvk2.dvt"))).removeRecursively());
        // Window first, then module, because start() replaces the module before the window.
        frm.reset();
        dm.reset();
        DialogScript dialogs;
        start();
        QVERIFY(dialogs.seen().isEmpty());
        for (const char *nome : {"dvk1.dvt", "dvk2.dvt"}) {
            const Workbook w = Workbook::read(pasta.filePath(QLatin1String(nome)));
            QVERIFY2(w.ok(), qPrintable(w.error));
            QCOMPARE(w.sheets(), QStringList{QStringLiteral("ESTIMATIVA")});
        }
    }

    // Each row names a search mode's radio button, the prompt it must show, the text typed and the
    // code of the worksheet that must become current.
    void searchModes_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("code") << "rgOrdem0"
                              << "Digite o CÓDIGO da planilha já salva a ser localizada"
                              << "0000010001"
                              << "0000010001";
        QTest::newRow("importer") << "rgOrdem1"
                                  << "Digite o NOME DO CLIENTE a ser localizado"
                                  << "com"
                                  << "0000010001";
        QTest::newRow("user") << "rgOrdem2"
                              << "Digite o NOME DO USUÁRIO a ser localizado"
                              << "AN"
                              << "0000010000";
        QTest::newRow("file") << "rgOrdem3"
                              << "Digite o NOME DO ARQUIVO a ser localizado"
                              << "MAQ"
                              << "0000010001";
    }
    void searchModes()
    {
        QFETCH(QString, radio);
        QFETCH(QString, prompt);
        QFETCH(QString, typed);
        QFETCH(QString, codigo);
        // The search box turns typed text into capitals, so the stored file names are put in
        // capitals too. The "file" row then does not depend on how the database compares case.
        TestServer::instance().exec(QStringLiteral("UPDATE planilha SET ARQUIVO = UPPER(ARQUIVO)"));
        start();
        // The mode is chosen before typing, since it decides which column the text is looked up
        // in.
        child<QRadioButton>(qPrintable(radio))->click();
        QCOMPARE(child<QLabel>("lbtexto")->text(), prompt);
        // No Enter follows: the current record has to move while the text is being typed. For the
        // "importer" row, "com" must appear as "COM" and lead to 0000010001.
        QTest::keyClicks(child<QLineEdit>("edtBusca"), typed);
        QCOMPARE(child<QLineEdit>("edtBusca")->text(), typed.toUpper());
        QCOMPARE(frm->qPlanilha().field(QStringLiteral("codigo")).asString(), codigo);
    }

    // A failed search empties the box as well as showing the message, and no form is requested.
    void enterWithoutMatchSaysSo()
    {
        DialogScript dialogs;
        start();
        QTest::keyClicks(child<QLineEdit>("edtBusca"), QStringLiteral("99"));
        enter(child<QLineEdit>("edtBusca"));
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Planilha não encontrada!")});
        QVERIFY(child<QLineEdit>("edtBusca")->text().isEmpty());
        QVERIFY(shown.isEmpty());
    }

    // The last column is the expected working copy in the callback's format. The single worksheet
    // brings one item and one debit, the multi one three items and two debits.
    void enterOpensTheFoundWorksheet_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("rowsSeen");
        QTest::newRow("single") << "0000010000" << 1 << "1/1/1";
        QTest::newRow("multi") << "0000010001" << 2 << "1/3/2";
    }
    void enterOpensTheFoundWorksheet()
    {
        QFETCH(QString, codigo);
        QFETCH(int, tipo);
        QFETCH(QString, rowsSeen);
        DialogScript dialogs;
        start();
        QTest::keyClicks(child<QLineEdit>("edtBusca"), codigo);
        enter(child<QLineEdit>("edtBusca"));
        // Checked before the request count, so that an unexpected message appears in the failure
        // output instead of only a wrong number.
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(int(shown[0].tipo), tipo);
        // Tag 1 goes with a saved worksheet; the buttons for a new one send 0.
        QCOMPARE(shown[0].tag, 1);
        QCOMPARE(rowsSeenByForm, QStringList{rowsSeen});
        // QVERIFY leaves the function when it fails, so the dereference below is reached only when
        // there is a value.
        QVERIFY(shown[0].preenchimento);
        const PreenchimentoForma &p = *shown[0].preenchimento;
        // The conversion drops the leading zeros: "0000010001" becomes 10001.
        QCOMPARE(p.edtID, codigo.toInt());
        if (tipo == 1) {
            // The Monday of the current week, with Qt counting Monday as 1 and Sunday as 7. On a
            // Wednesday this adds 1 - 3 = -2 days, on a Sunday 1 - 7 = -6, and on a Monday
            // nothing.
            const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
            QCOMPARE(p.edtCotacao, monday.toString(QStringLiteral("dd/MM/yyyy")));
            QCOMPARE(p.seguro, 1);
            QCOMPARE(p.Capatazia, std::optional<bool>(true));
            QCOMPARE(p.mComentario, QStringLiteral("Planilha de teste"));
            QCOMPARE(p.Memo2, QStringLiteral("-- Reprodutores de raça pura"));
            QCOMPARE(p.lbUnidade, QStringLiteral("UN"));
            QCOMPARE(p.lbNVE, QStringLiteral("NÃO"));
        } else {
            // The multi worksheet carries the marker for typed rates instead of a quotation date.
            QCOMPARE(p.edtCotacao, QStringLiteral("99/99/9999"));
            QCOMPARE(p.seguro, 0);
            QCOMPARE(p.Capatazia, std::optional<bool>(false));
            QVERIFY(p.Memo2.isEmpty());
        }
        QVERIFY(child<QLineEdit>("edtBusca")->text().isEmpty());
    }

    // Another station's working copy blocks opening and deleting; this station's own earlier
    // copy does not.
    void worksheetInUseElsewhere()
    {
        TestServer::instance().exec(QStringLiteral(
            "INSERT INTO planilhatual (ID, CODIGO, IP, CLIENTE) VALUES (10001, '0000010001', "
            "'other', '0')"));
        TestServer::instance().exec(QStringLiteral(
            "INSERT INTO planilhatual (ID, CODIGO, IP, CLIENTE) VALUES (10000, '0000010000', "
            "'st', '0')"));
        DialogScript dialogs;
        start();
        // Refused before anything changes: no form is requested and the other station's working
        // row is still there.
        frm->abreplanilha(QStringLiteral("0000010001"));
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral(
                     "Desculpe, esta planilha já está sendo utilizada por outro usuário.")});
        QVERIFY(shown.isEmpty());
        QCOMPARE(count(QStringLiteral("planilhatual"), "ip = 'other'"), 1);

        // The script keeps collecting messages, and the comparisons below are against the whole
        // list, so each step starts from an empty one.
        dialogs.clear();
        // The button acts on the current record, which locate() selects.
        frm->qPlanilha().locate(QStringLiteral("codigo"), QStringLiteral("0000010001"));
        child<QToolButton>("RxSpeedButton8")->click();
        // The refusal is the only message, so the user is not asked to confirm a deletion that
        // cannot happen.
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Desculpe, Existe outro usuário utilizando esta "
                                            "planilha.\nÉ impossível removê-la agora.")});
        QCOMPARE(count(QStringLiteral("planilha"), "ID = 10001"), 1);

        dialogs.clear();
        frm->qPlanilha().locate(QStringLiteral("codigo"), QStringLiteral("0000010000"));
        child<QToolButton>("btnAlterarItem")->click();
        QVERIFY(dialogs.texts().isEmpty());
        QCOMPARE(shown.size(), 1);
    }

    // A worksheet saved elsewhere a moment ago opens without reloading the list; a code that is
    // nowhere says so; a kind without a form is prepared but shows none.
    void openingAsksTheDatabase()
    {
        DialogScript dialogs;
        start();
        // Inserted after start(), so the loaded list does not hold this row and only a query to
        // the database can find it.
        TestServer::instance().exec(QStringLiteral(
            "INSERT INTO planilha (ID, CODIGO, TIPO, IP, CLIENTE) VALUES (10007, '0000010007', 3, "
            "'other', '0')"));
        frm->abreplanilha(QStringLiteral("0000010007"));
        QVERIFY(dialogs.texts().isEmpty());
        QVERIFY(shown.isEmpty());
        // Kind 3 has no form, yet its working copy is made. That is why the rows are checked here
        // as well as the empty list of requests.
        QCOMPARE(count(QStringLiteral("planilhatual"), "ip = 'st' AND ID = 10007"), 1);
        frm->abreplanilha(QStringLiteral("0000099999"));
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Planilha não encontrada.")});
        // The count covers all of this station's rows, so the copy of 10007 made just before must
        // also be gone, although the new code was not found.
        QCOMPARE(count(QStringLiteral("planilhatual"), "ip = 'st'"), 0);
    }

    void deleteFromTheList()
    {
        // Makes this station the owner of 10001, because a worksheet saved from another station is
        // kept. 10000 is left as it was and serves as that case later.
        TestServer::instance().exec(
            QStringLiteral("UPDATE planilha SET IP = 'st' WHERE ID = 10001"));
        DialogScript dialogs;
        start();
        frm->qPlanilha().locate(QStringLiteral("codigo"), QStringLiteral("0000010001"));
        // The answer has to be queued before the click, as the question appears while the click is
        // being handled.
        dialogs.answer(QMessageBox::No);
        child<QToolButton>("RxSpeedButton8")->click();
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Deseja realmente excluir esta planilha?")});
        QCOMPARE(count(QStringLiteral("planilha"), "ID = 10001"), 1);

        dialogs.clear();
        child<QToolButton>("RxSpeedButton8")->click();
        // Entry 0 is the question and entry 1 the outcome. value(1) gives an empty string if there
        // is no second message, so the comparison fails instead of reading past the end.
        QCOMPARE(dialogs.texts().value(1), QStringLiteral("Planilha excluída com sucesso!"));
        QCOMPARE(count(QStringLiteral("planilha"), "ID = 10001"), 0);
        QCOMPARE(frm->qPlanilha().recordCount(), 1);

        // Saved from another station: kept, and not reported as deleted.
        dialogs.clear();
        // Only 10000 remains in the list, so the button now acts on it without a locate().
        child<QToolButton>("RxSpeedButton8")->click();
        QCOMPARE(dialogs.seen().value(1).kind, Dialogs::Kind::Warning);
        QVERIFY(!dialogs.texts().contains(QStringLiteral("Planilha excluída com sucesso!")));
        QCOMPARE(count(QStringLiteral("planilha"), "ID = 10000"), 1);

        TestServer::instance().exec(QStringLiteral("DELETE FROM planilha"));
        child<QRadioButton>("rgOrdem0")->click();
        dialogs.clear();
        child<QToolButton>("RxSpeedButton8")->click();
        // With nothing to delete, this message comes alone, without the confirmation question.
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Não há planilhas a excluir!")});
    }

    // Here "1/0/0" means that the worksheet's own working row exists when the form is requested,
    // but no items or debits do yet.
    void newWorksheetButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("rowsSeen");
        QTest::newRow("single") << "RxSpeedButton2" << 1 << "1/0/0";
        QTest::newRow("multi") << "RxSpeedButton1" << 2 << "1/0/0";
    }
    void newWorksheetButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, tipo);
        QFETCH(QString, rowsSeen);
        DialogScript dialogs;
        start();
        child<QToolButton>(qPrintable(button))->click();
        QVERIFY(dialogs.texts().isEmpty());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(int(shown[0].tipo), tipo);
        QCOMPARE(shown[0].tag, 0);
        // A new worksheet has nothing to load into the form, so the request carries no field
        // values.
        QVERIFY(!shown[0].preenchimento);
        QCOMPARE(rowsSeenByForm, QStringList{rowsSeen});
    }

    // Needs only the data module. The window is never created, so the controls are looked up in
    // the dialog itself and not through child(). The first dialog is cancelled and the second
    // confirmed, to compare what each leaves in planilhacfg.
    void stationDefaultsDialog()
    {
        dm = startCalculo({QStringLiteral("0"), QStringLiteral("st")});
        {
            TFRMConfiguracoes dialog(*dm);
            dialog.show();
            const QStringList ambiguous = Atalhos::Ambiguos(&dialog);
            QVERIFY2(ambiguous.isEmpty(), qPrintable(ambiguous.join(QStringLiteral("; "))));
            auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("IncideAFRMM"));
            QVERIFY(!box->isChecked());
            QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("Capatazia"))->isChecked());
            // Changed and then cancelled: the stored value must still be 0 afterwards.
            box->setChecked(true);
            dialog.findChild<QToolButton *>(QStringLiteral("btnCancelar"))->click();
        }
        QCOMPARE(
            scalar(QStringLiteral("SELECT INCIDEAFRMM FROM planilhacfg WHERE IP = 'st'")).toInt(),
            0);
        {
            TFRMConfiguracoes dialog(*dm);
            dialog.show();
            dialog.findChild<QCheckBox *>(QStringLiteral("IncideAFRMM"))->setChecked(true);
            auto *usuario = dialog.findChild<QComboBox *>(QStringLiteral("edtUsuario"));
            // Emptied first, since typing would otherwise add to a name already in the box.
            usuario->lineEdit()->clear();
            QTest::keyClicks(usuario->lineEdit(), QStringLiteral("carla"));
            dialog.findChild<QToolButton *>(QStringLiteral("btnImprimir"))->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // Joining both columns checks them in one query: the name typed as "carla" is stored as
        // "CARLA", and the ticked box adds 1.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT(USUARIO, INCIDEAFRMM) FROM planilhacfg "
                                       "WHERE IP = 'st'"))
                     .toString(),
                 QStringLiteral("CARLA1"));
    }
};

// Supplies main() with an application object. The .moc file has to be included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_uPergunta)
#include "tst_uPergunta.moc"

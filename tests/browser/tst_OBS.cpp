/*
 * Drives the tariff's main window against a test server's data and checks the modal windows it
 * opens: notes behind a rate, treatments, chapter notes, NESH, summary, rules and agreements. A
 * test usually makes a tariff line current, opens a window through a button or a NotasAliquota
 * call, and inspects its text, layout, printed PDF or mail while the window is up. The data
 * module, main window and recording mail program are built once and shared by the tests, so the
 * current line and the recorded mail carry over from one to the next. Unexpected messages are
 * caught by a DialogScript local to the test.
 */
#include "browser/DataForm.h"
#include "browser/FAladi.h"
#include "browser/Form01.h"
#include "browser/NotasAliquota.h"
#include "browser/OBS.h"
#include "common/DataModuleEmail.h"
#include "common/MapiControl.h"
#include "common/VelmTools.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/richtext/PagedDocument.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>

// Catches what would go to the desktop's programs: web, mail and local files.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    // Registers this object for the four schemes, so that QDesktopServices::openUrl() calls the
    // slot below instead of starting a desktop program. "file" is among them so that a local link
    // let through by mistake shows up in the list.
    LinkCatcher()
    {
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers are registered for the whole process and refer to this object, so they are
    // removed before it goes.
    ~LinkCatcher() override
    {
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // What was opened, in order, with repeats kept; the link test counts on that.
    QList<QUrl> urls;
public slots:
    // Called by its name, "open", through Qt's meta-object system: it has to stay a slot, and a
    // new name must also be given to setUrlHandler().
    void open(const QUrl &url) { urls << url; }
};

// A lookup from the main window to the notes behind a rate, its print and its mail, on the
// fixture tariff; and the agreements window of the same line.
class tst_OBS : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<RecordingProgram> mail; // the mail program, recording what it is handed
    // The form is built on *dm. Members are destroyed in reverse order of declaration, so with
    // this order the form also goes before the data module when cleanup does not run.
    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TDMEmail> email;
    std::unique_ptr<TVelmFormTEC01> form;

    // Runs `acao`, which opens a modal window of type T; `confere` sees it shown, then it
    // is closed. False when no such window opened.
    template <typename T>
    bool comJanela(const std::function<void()> &acao, const std::function<void(T &)> &confere)
    {
        // Stays false when the active modal window is of another type, or when there is none,
        // which is how a caller learns that its checks did not run.
        bool vista = false;
        // Queued before the action because the action blocks: the modal window runs its own event
        // loop, and the timer fires inside that. Capturing locals by reference works because
        // acao() returns only after the window has closed.
        QTimer::singleShot(0, [&] {
            if (auto *janela = qobject_cast<T *>(QApplication::activeModalWidget())) {
                vista = true;
                // A failing QVERIFY or QCOMPARE in the callback returns from the callback alone,
                // so close() below still runs and acao() can return.
                confere(*janela);
                janela->close();
            }
        });
        acao();
        return vista;
    }

    // Makes the line current in the shared data module, where the windows opened afterwards find
    // it. A failed lookup marks the running test as failed, but the QVERIFY returns only from this
    // helper.
    void vaiPara(const QString &posicao) { QVERIFY(dm->LocalizaPosicao(posicao, true)); }
    QAbstractButton *botao(const char *nome) { return w<QAbstractButton>(form.get(), nome); }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        // Written before the data module and the window are created, so the setting is already in
        // place when they start.
        GravaIni("CORVANE", "Exibe", "2");
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        email = std::make_unique<TDMEmail>();
        form = std::make_unique<TVelmFormTEC01>(*dm);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        // A stand-in for xdg-email that records its arguments, each ended by a NUL.
        mail = std::make_unique<RecordingProgram>(m_dir.path(), QStringLiteral("xdg-email"));
        QVERIFY(mail->ok());
        // The program is static state of TMapiControl, so from here on all mail of this process
        // goes to the recorder, until cleanup resets it.
        TMapiControl::setProgram(mail->path());
    }
    void cleanupTestCase()
    {
        TMapiControl::setProgram({});
        // The window is built on *dm, so it has to go before the data module.
        form.reset();
        email.reset();
        dm.reset();
    }

    // Takes the whole way a user would: typing a code, pressing the rate's button, reading the
    // notes, printing and mailing them. The PDF and the mail are produced while the window is open
    // and read after it has closed.
    void lookupFromCodeToPrintAndMail()
    {
        DialogScript dialogs;
        auto *posicao = w<QLineEdit>(form.get(), "posicao");
        posicao->setFocus();
        // Eight digits without dots and without Return: typing alone has to bring the tariff to
        // the line, whose stored code is the dotted 0102.21.10.
        QTest::keyClicks(posicao, "01022110");
        QCOMPARE(dm->QTEC().field("posicao").asString(), QStringLiteral("0102.21.10"));
        QVERIFY(botao("ButtonII")->isEnabled());

        // The two spaces before the code belong to the title; the same string is compared with the
        // mail's subject further down.
        const QString titulo = QStringLiteral("OBS do Imposto sobre Importação - II -  0102.21.10");
        const QString pdf = m_dir.filePath(QStringLiteral("notas.pdf"));
        const bool aberta = comJanela<TFOBS>(
            [this] { botao("ButtonII")->click(); },
            [&](TFOBS &janela) {
                // FOBS points to the notes window while it is open and is null again once it has
                // closed, which is checked after the callback.
                QCOMPARE(FOBS, &janela);
                QCOMPARE(janela.Titulo(), titulo);
                QCOMPARE(w<QLineEdit>(&janela, "pos")->text(), QStringLiteral("0102.21.10"));
                QCOMPARE(w<QLabel>(&janela, "Label1")->text(), QStringLiteral("0"));
                const QString texto = janela.RichEdit1()->toPlainText();
                // Ten notes in list order, nine separator lines between them.
                int anterior = -1;
                // Checks presence and order in one go. A missing note gives -1, which is never
                // greater than the previous position, and starting from -1 lets the first note
                // stand at 0. The number is padded to three digits: 1 gives "001", 10 gives "010".
                for (int i = 1; i <= 10; ++i) {
                    const int onde =
                        texto.indexOf(QStringLiteral("Nota %1 do II").arg(i, 3, 10, QChar('0')));
                    QVERIFY2(onde > anterior, qPrintable(texto));
                    anterior = onde;
                }
                // QString::count() counts overlapping matches, so this also fixes the length of
                // the lines: a run of 141 dashes would count twice and one of 139 not at all.
                QCOMPARE(texto.count(QString(140, '-')), 9);
                QVERIFY(!texto.contains(QStringLiteral("duplicada")));

                // Printed and mailed before the find() below, which leaves its match selected and
                // so narrows what DocumentoImpressao() returns.
                janela.DocumentoImpressao()->writePdf(pdf);
                w<QAbstractButton>(&janela, "SpeedButton1")->click();

                // With a selection, only the selection is printed, under the same header.
                QVERIFY(janela.RichEdit1()->find(QStringLiteral("Nota 003 do II")));
                const QString trecho = m_dir.filePath(QStringLiteral("trecho.pdf"));
                janela.DocumentoImpressao()->writePdf(trecho);
                const QString selecionado = PdfText(trecho);
                QVERIFY2(selecionado.contains(QStringLiteral("Nota 003 do II")),
                         qPrintable(selecionado));
                QVERIFY(!selecionado.contains(QStringLiteral("Nota 005 do II")));
                QVERIFY(selecionado.contains(QStringLiteral("OBS do Imposto sobre Importação")));
            });
        QVERIFY(aberta);
        QVERIFY(!FOBS);
        QVERIFY(botao("ButtonII")->isEnabled());
        QVERIFY(dialogs.seen().isEmpty());

        const QString impresso = PdfText(pdf);
        QVERIFY2(impresso.contains(QStringLiteral("Nota 001 do II")), qPrintable(impresso));
        QVERIFY(impresso.contains(QStringLiteral("Nota 010 do II")));
        QVERIFY(impresso.contains(QStringLiteral("OBS do Imposto sobre Importação")));
        QVERIFY(impresso.contains(QStringLiteral("Prenhes ou com cria"))); // classification

        const QStringList args = mail->arguments();
        const int assunto = args.indexOf(QStringLiteral("--subject"));
        QVERIFY2(assunto >= 0, qPrintable(args.join(' ')));
        QCOMPARE(args.value(assunto + 1), QStringLiteral("[TEC] - ") + titulo);
        const int anexo = args.indexOf(QStringLiteral("--attach"));
        QVERIFY(anexo >= 0);
        // The attachment is opened here, after the window has closed, so the file must outlive the
        // window that made it.
        QVERIFY(args.value(anexo + 1).endsWith(QStringLiteral(".pdf")));
        QVERIFY(PdfText(args.value(anexo + 1)).contains(QStringLiteral("Nota 005 do II")));
    }

    // The expected text is compared whole, apart from blanks at its ends, so a stray separator or
    // an extra note fails the row.
    void listsWithMissingNotes_data()
    {
        QTest::addColumn<QString>("posicao");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("texto");
        QTest::newRow("list shorter than a code") << "0102.21.90"
                                                  << "ButtonII"
                                                  << "";
        // The text goes from 001 to 003 with one line of dashes between them: a code without a
        // note adds neither text nor a second separator.
        QTest::newRow("a code without a row")
            << "0102.21.10"
            << "ButtonDUMPING"
            << QStringLiteral("Direito antidumping 001.\n") + QString(140, '-') +
                   QStringLiteral("\nDireito antidumping 003.");
        QTest::newRow("one note, no separator") << "0101.21.00"
                                                << "ButtonICMS"
                                                << "Nota 001 do ICMS.";
    }
    void listsWithMissingNotes()
    {
        QFETCH(QString, posicao);
        QFETCH(QString, botao);
        QFETCH(QString, texto);
        DialogScript dialogs;
        vaiPara(posicao);
        // Gets the list by the button's name and opens it directly instead of clicking, so the
        // rows do not depend on the button being enabled for the line.
        const auto *lista = NotasAliquota::ListaDoBotao(botao);
        QVERIFY(lista);
        QVERIFY(comJanela<TFOBS>(
            [&] { NotasAliquota::AbrirNotas(*dm, *lista, form.get()); },
            [&](TFOBS &janela) { QCOMPARE(janela.RichEdit1()->toPlainText().trimmed(), texto); }));
        QVERIFY(dialogs.seen().isEmpty());
    }

    // For each line: the rate in Label1, the text of the naladi box, and whether the convergence
    // panel ConvG shows.
    void headerRates_data()
    {
        QTest::addColumn<QString>("posicao");
        QTest::addColumn<QString>("ii");
        QTest::addColumn<QString>("naladi");
        QTest::addColumn<bool>("grade");
        QTest::newRow("convergence rate of the year") << "0101.29.00"
                                                      << "4"
                                                      << "1" << true;
        QTest::newRow("blank rate shows the line's own") << "0101.30.00"
                                                         << "4"
                                                         << "" << true;
        QTest::newRow("two-character NALADI") << "0101.21.00"
                                              << "0"
                                              << "0101.21.10" << false;
    }
    void headerRates()
    {
        QFETCH(QString, posicao);
        QFETCH(QString, ii);
        QFETCH(QString, naladi);
        QFETCH(bool, grade);
        DialogScript dialogs;
        vaiPara(posicao);
        QVERIFY(comJanela<TFOBS>(
            [&] {
                NotasAliquota::AbrirNotas(*dm, *NotasAliquota::ListaDoBotao("ButtonII"),
                                          form.get());
            },
            [&](TFOBS &janela) {
                QCOMPARE(w<QLabel>(&janela, "Label1")->text(), ii);
                QCOMPARE(w<QLineEdit>(&janela, "naladi")->text(), naladi);
                // isVisible() is true only when the parents are shown too, so this has to be asked
                // while the window is open.
                QCOMPARE(w<QWidget>(&janela, "ConvG")->isVisible(), grade);
            }));
        QVERIFY(dialogs.seen().isEmpty());
    }

    // The notes take most of the window; the convergence grid shows its years and rates whole,
    // without headers of its own.
    void proporcoes()
    {
        DialogScript dialogs;
        vaiPara("0101.29.00");
        QVERIFY(comJanela<TFOBS>(
            [&] {
                NotasAliquota::AbrirNotas(*dm, *NotasAliquota::ListaDoBotao("ButtonII"),
                                          form.get());
            },
            [&](TFOBS &janela) {
                // A maximised window may not take a new size, so it is first put back to normal.
                // The size may also arrive late from the window system, hence the retrying
                // comparison, and the pending layout events are handled before anything is
                // measured.
                janela.showNormal();
                janela.resize(1024, 692);
                QTRY_COMPARE(janela.size(), QSize(1024, 692));
                QCoreApplication::processEvents();
                // With the height at 692, integer division gives 4152 / 10 = 415: the notes need
                // at least 415 pixels.
                QCOMPARE_GE(janela.RichEdit1()->height(), janela.height() * 6 / 10);
                auto *conv = w<QTableWidget>(&janela, "conv");
                QVERIFY(conv->isVisible());
                QVERIFY(!conv->horizontalHeader()->isVisible());
                QVERIFY(!conv->verticalHeader()->isVisible());
                QCOMPARE(conv->item(0, 0)->text(), QStringLiteral("1998"));
                QVERIFY(conv->item(0, 0)->font().bold());
                // The lower edge of the second row, years above and rates below, must lie inside
                // the viewport, so neither row is cut off.
                QCOMPARE_GE(conv->viewport()->height(),
                            conv->rowViewportPosition(1) + conv->rowHeight(1));
                // Measured in the cell's own font, since bold digits can be wider than those of
                // the grid's normal font.
                const QFontMetrics ano(conv->item(0, 0)->font());
                QCOMPARE_GT(conv->columnWidth(0), ano.horizontalAdvance(QStringLiteral("1998")));
                const int ultima = conv->columnCount() - 1;
                // The right edge of the last column lies inside the viewport, so all years can be
                // seen without scrolling.
                QCOMPARE_LE(conv->columnViewportPosition(ultima) + conv->columnWidth(ultima),
                            conv->viewport()->width());
            }));
        QVERIFY(dialogs.seen().isEmpty());
    }

    // Covers both views of one line's treatments, first the consenting agencies and then Siscomex,
    // along with the layout of the tables above the notes and the print.
    void treatmentViews()
    {
        DialogScript dialogs;
        vaiPara("1701.14.00");
        QVERIFY(comJanela<TFOBS>(
            [&] { NotasAliquota::AbrirTratamento(*dm, form.get()); },
            [&](TFOBS &janela) {
                // Opens on the consenting agencies: "#" entries without "@".
                QString texto = janela.RichEdit1()->toPlainText();
                QVERIFY2(texto.contains(QStringLiteral("Anuência #02")), qPrintable(texto));
                QVERIFY(!texto.contains(QStringLiteral("@01")));
                // The Siscomex tables come first: treatments, then one row per alert.
                QVERIFY(texto.indexOf(QStringLiteral("Impedir embarque sem LI")) <
                        texto.indexOf(QStringLiteral("Anuência #02")));
                // The count includes the text ending in "(MAPA)" checked next, so exactly one
                // other alert is expected.
                QCOMPARE(texto.count(QStringLiteral("TEXTO DESCRITIVO DO ALERTA")), 2);
                QVERIFY(texto.contains(QStringLiteral("TEXTO DESCRITIVO DO ALERTA (MAPA)")));
                // Markup in the stored texts must be rendered or removed, not shown as characters.
                QVERIFY(!texto.contains(QStringLiteral("<font")));
                QVERIFY(!texto.contains(QStringLiteral("Alteração"))); // empty in every row
                // At the window's design size every heading stands on one line.
                janela.showNormal();
                janela.resize(1024, 692);
                QTRY_COMPARE(janela.size(), QSize(1024, 692));
                QTextDocument *doc = janela.RichEdit1()->document();
                // Called for its effect: asking for the size makes the document finish its layout,
                // without which the line counts below could be out of date.
                doc->documentLayout()->documentSize();
                // currentTable() is null when the found word stands outside a table, so the
                // QVERIFY below also proves that "Fundamento" is in one.
                QTextTable *tabela = doc->find(QStringLiteral("Fundamento")).currentTable();
                QVERIFY(tabela);
                for (int coluna = 0; coluna < tabela->columns(); ++coluna) {
                    const QTextBlock titulo =
                        tabela->cellAt(0, coluna).firstCursorPosition().block();
                    QVERIFY2(titulo.layout()->lineCount() == 1, qPrintable(titulo.text()));
                }
                QVERIFY(texto.contains(QString(140, '-')));
                // The separator is a line of its own: the notes start on the next one.
                QTextBlock linha = janela.RichEdit1()->document()->begin();
                // Stops at the first block holding the dashes, or at an invalid block when there
                // is none.
                while (linha.isValid() && !linha.text().contains(QString(140, '-')))
                    linha = linha.next();
                QVERIFY(linha.isValid());
                // A block can hold soft line breaks, which are dropped before comparing; any other
                // character beside the 140 dashes fails, so a note run into the separator is
                // noticed.
                QCOMPARE(linha.text().remove(QChar::LineSeparator), QString(140, '-'));
                QVERIFY2(linha.next().text().startsWith(QStringLiteral("Anuência #02")),
                         qPrintable(linha.next().text()));
                // And so does the print.
                const QString pdf = m_dir.filePath(QStringLiteral("tratamento.pdf"));
                janela.DocumentoImpressao()->writePdf(pdf);
                const QString impresso = PdfText(pdf);
                QVERIFY2(impresso.contains(QStringLiteral("Anuência #02")), qPrintable(impresso));
                // If the dashes and the first note shared a line in the PDF, its text would read
                // "-Anuência".
                QVERIFY2(!impresso.contains(QStringLiteral("-Anuência")), qPrintable(impresso));
                // The button of the view on show is disabled. Switching to Siscomex replaces the
                // "#" notes with the "@" ones and enables this button again.
                QVERIFY(!w<QAbstractButton>(&janela, "BtnAnuentes")->isEnabled());
                w<QAbstractButton>(&janela, "btnSiscomex")->click();
                texto = janela.RichEdit1()->toPlainText();
                QVERIFY(texto.contains(QStringLiteral("Tratamento Siscomex @01")));
                QVERIFY(!texto.contains(QStringLiteral("#02")));
                QVERIFY(w<QAbstractButton>(&janela, "BtnAnuentes")->isEnabled());
            }));
        QVERIFY(dialogs.seen().isEmpty());
    }

    // The lack of a treatment is told inside the window's text, not in a message box, so the
    // window still opens and no dialog is seen.
    void positionWithoutSiscomexTreatment()
    {
        DialogScript dialogs;
        vaiPara("1701.99.00");
        QVERIFY(comJanela<TFOBS>(
            [&] { NotasAliquota::AbrirTratamento(*dm, form.get()); },
            [&](TFOBS &janela) {
                const QString texto = janela.RichEdit1()->toPlainText();
                QVERIFY2(texto.contains(QStringLiteral("Não existe Tratamento para essa posição no "
                                                       "Siscomex")),
                         qPrintable(texto));
                // A03 holds no "#": not a consenting agency's note.
                QVERIFY(!texto.contains(QStringLiteral("Nota A03.")));
            }));
        QVERIFY(dialogs.seen().isEmpty());
    }

    // Without a note the call returns false after one message and opens no window, so it is made
    // without comJanela. The seen messages are then cleared, so that the last check covers only
    // the chapter that has a note.
    void chapterNotes()
    {
        DialogScript dialogs;
        vaiPara("1701.14.00");
        QVERIFY(!NotasAliquota::AbrirNotasCapitulo(*dm, form.get()));
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Não existe nota cadastrada para este capítulo.")});
        dialogs.clear();
        vaiPara("0101.21.00");
        QVERIFY(
            comJanela<TFOBS>([&] { NotasAliquota::AbrirNotasCapitulo(*dm, form.get()); },
                             [&](TFOBS &janela) {
                                 QCOMPARE(janela.Titulo(), QStringLiteral("NOTA DO CAPÍTULO 01"));
                                 QVERIFY(!janela.RichEdit1()->toPlainText().isEmpty());
                                 // The panel is hidden for chapter notes, and the print likewise
                                 // leaves out the line's classification.
                                 QVERIFY(!w<QWidget>(&janela, "Panel3")->isVisible());
                                 // Printed without the classification table.
                                 const QString pdf = m_dir.filePath("capitulo.pdf");
                                 janela.DocumentoImpressao()->writePdf(pdf);
                                 const QString impresso = PdfText(pdf);
                                 QVERIFY(impresso.contains("NOTA DO CAPÍTULO 01"));
                                 QVERIFY2(!impresso.contains("Reprodutores"), qPrintable(impresso));
                             }));
        QVERIFY(dialogs.seen().isEmpty());
    }

    // The window's Query1 drives the text: moving to another record, or replacing the list through
    // a search, changes what RichEdit1 shows.
    void neshListAndSearch()
    {
        DialogScript dialogs;
        vaiPara("1701.14.00");
        QVERIFY(!NotasAliquota::AbrirNesh(*dm, form.get()));
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Não existe NESH cadastrada para esta posição.")});
        dialogs.clear();
        vaiPara("0101.21.00");
        QVERIFY(comJanela<TFOBS>(
            [&] { NotasAliquota::AbrirNesh(*dm, form.get()); },
            [&](TFOBS &janela) {
                SqlDataset &q = janela.Query1();
                QCOMPARE(q.recordCount(), 2);
                QVERIFY(janela.RichEdit1()->toPlainText().contains("NESH do Capítulo 01."));
                // Only the query is moved here; the viewer has to follow by itself.
                QVERIFY(q.locate("posicao", "0101"));
                QCOMPARE(q.field("_posicao").asString(), QStringLiteral("Posição 0101"));
                QVERIFY(janela.RichEdit1()->toPlainText().contains("NESH da posição 0101."));
                auto *busca = w<QLineEdit>(&janela, "Edit1");
                // The hit is position 8471 although the window was opened for 0101.21.00: the
                // search reaches beyond the list first shown, and its single result replaces the
                // two records.
                busca->setText("MAQUINAS AUTOMATICAS");
                janela.btnBuscaClick();
                QCOMPARE(q.recordCount(), 1);
                QVERIFY(janela.RichEdit1()->toPlainText().contains("NESH da posição 8471."));
                // A search without hits gives one message and brings back the two records of the
                // opening list, not the result of the search before.
                busca->setText("INEXISTENTE");
                janela.btnBuscaClick();
                QCOMPARE(dialogs.texts(),
                         QStringList{QStringLiteral("Nenhuma ocorrência encontrada.")});
                QCOMPARE(q.recordCount(), 2); // back to the position's list
            }));
    }

    // No line is chosen first: both texts are expected whichever line the earlier tests left
    // current.
    void summaryAndRules()
    {
        DialogScript dialogs;
        QVERIFY(comJanela<TFOBS>([&] { NotasAliquota::AbrirSumario(*dm, form.get()); },
                                 [&](TFOBS &janela) {
                                     QCOMPARE(janela.Titulo(), QStringLiteral("SUMÁRIO"));
                                     QVERIFY(janela.RichEdit1()->toPlainText().contains(
                                         QStringLiteral("Sumário de teste.")));
                                 }));
        QVERIFY(comJanela<TFOBS>([&] { NotasAliquota::AbrirRegras(*dm, form.get()); },
                                 [&](TFOBS &janela) {
                                     QVERIFY(janela.RichEdit1()->toPlainText().contains(
                                         QStringLiteral("Regras gerais de teste.")));
                                 }));
        QVERIFY(dialogs.seen().isEmpty());
    }

    void agreementsWindow()
    {
        DialogScript dialogs;
        vaiPara("0101.21.00");
        // Drops what an earlier test mailed, so the arguments read below can only come from this
        // window.
        mail->clear();
        QVERIFY(comJanela<TFormAladi>(
            [&] { botao("ButtonALADI")->click(); },
            [&](TFormAladi &janela) {
                QCOMPARE(janela.Titulo(), QStringLiteral("OBS do ACORDO - 0101.21.00"));
                QTabWidget *abas = janela.PageControl();
                QCOMPARE(abas->count(), 3);
                QCOMPARE(abas->tabText(0), QStringLiteral("Argentina"));
                QCOMPARE(abas->tabText(1), QStringLiteral("Chile"));
                QCOMPARE(abas->tabText(2), QStringLiteral("Preferência Regional"));
                const auto texto = [&](int i) {
                    // Each tab's page holds its viewer as a child widget, so the text is reached
                    // through the page.
                    return abas->widget(i)->findChild<QTextEdit *>()->toPlainText();
                };
                QVERIFY2(texto(0).contains(QStringLiteral("Margem de preferência")),
                         qPrintable(texto(0)));
                QVERIFY(texto(0).contains(QStringLiteral("certificado de origem")));
                QVERIFY(texto(0).contains(QStringLiteral("100")));
                QVERIFY(
                    !texto(1).contains(QStringLiteral("Margem de preferência"))); // empty margin
                QVERIFY(!texto(2).contains(QStringLiteral("Margem de preferência")));
                w<QAbstractButton>(&janela, "btnEmail")->click();
            }));
        QVERIFY(dialogs.seen().isEmpty());
        const QStringList args = mail->arguments();
        // Without "--subject", indexOf() gives -1 and this reads argument 0, which then fails the
        // comparison.
        QCOMPARE(args.value(args.indexOf(QStringLiteral("--subject")) + 1),
                 QStringLiteral("[TEC] - OBS do ACORDO - 0101.21.00"));
        const QString impresso = PdfText(args.value(args.indexOf(QStringLiteral("--attach")) + 1));
        QVERIFY2(impresso.contains(QStringLiteral("complementação econômica com a Argentina")),
                 qPrintable(impresso + args.join(' ')));
    }

    // A link clicked in a note, a NESH text or an agreement opens only as a web page or mail.
    void linksOpenOnlyWebAndMail()
    {
        // Must exist before the first click, or an allowed link would start a real browser or mail
        // program.
        LinkCatcher catcher;
        // Three links to be dropped, namely a file URL, an absolute path without a scheme and a
        // bare file name, and two to be opened.
        const QStringList links{"file:///etc/passwd", "/usr/bin/xterm", "leiame.rtf",
                                "https://www.exemplo.gov.br/nota", "mailto:tec@exemplo.com.br"};
        const auto clique = [&](QTextEdit *viewer) {
            auto *browser = qobject_cast<QTextBrowser *>(viewer);
            QVERIFY(browser);
            // Emitting the signal stands for the user's click and runs whatever the window
            // connected to it.
            for (const QString &link : links)
                emit browser->anchorClicked(QUrl(link));
        };
        {
            // This window is never shown: the connection made at construction is all the check
            // needs.
            TFOBS notas(*dm);
            clique(notas.RichEdit1());
        }
        vaiPara("0101.21.00");
        QVERIFY(comJanela<TFormAladi>(
            [&] { botao("ButtonALADI")->click(); },
            [&](TFormAladi &janela) {
                clique(janela.PageControl()->currentWidget()->findChild<QTextEdit *>());
            }));
        // Two viewers, each letting through the https and the mailto link: 2 × 2 = 4. The schemes
        // are checked as well, since the count alone would not tell which links got through.
        QCOMPARE(catcher.urls.size(), 4);
        for (const QUrl &url : std::as_const(catcher.urls))
            QVERIFY2(url.scheme() == "https" || url.scheme() == "mailto",
                     qPrintable(url.toString()));
    }
};

// Supplies main() with the application object and runs the private slots in the order declared.
// The classes with Q_OBJECT live in this .cpp, so the generated .moc has to be included after
// them.
QTEST_MAIN(tst_OBS)
#include "tst_OBS.moc"

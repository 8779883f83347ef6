/*
 * Runs slots and modal dialogs under the program's own Application object and checks what the user
 * would meet: errors shown in a box, Portuguese texts, sizes that cut nothing, and windows that
 * stay on top. A modal dialog blocks its caller, so the tests that open one first queue a zero
 * timer. It fires inside the dialog's own event loop, finds the active modal widget, notes what is
 * needed and closes it. The notes are compared after the call has returned. Two tests throw from
 * slots instead and read the resulting boxes from a DialogScript.
 */
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "tests/support/DialogScript.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <stdexcept>

class tst_Application : public QObject
{
    Q_OBJECT

private slots:
    // A command that fails past its own handling: the user is told, the wait cursor goes, and
    // the window goes on answering.
    void exceptionFromASlotIsShownAndTheProgramGoesOn()
    {
        DialogScript script;
        QPushButton button(QStringLiteral("Imprimir"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, &button, [&clicks] {
            ++clicks;
            // The throw below skips the rest of the slot, so nothing in here takes the wait cursor
            // down again. The check for a null override cursor further on depends on whoever
            // catches the exception.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            throw TecError(QString::fromUtf8("Não foi possível iniciar a impressão."));
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        // The click is delivered before mouseClick returns, so the slot has run and its box has
        // been seen by the next line, with no waiting.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(script.seen().size(), 1);
        QCOMPARE(script.seen().at(0).kind, Dialogs::Kind::Critical);
        QVERIFY(script.texts().at(0).contains(
            QString::fromUtf8("Não foi possível iniciar a impressão.")));
        QVERIFY(!QApplication::overrideCursor());

        // A second click shows that the exception left neither the button nor the event handling
        // stuck halfway.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(script.seen().size(), 2);
    }

    void exceptionsOfEveryKindFromQueuedCalls()
    {
        DialogScript script;
        // The timers fire in the order they were started, so the text at index 0 belongs to the
        // exception with a message and index 1 to the thrown int. An int carries no text, which is
        // why a general message is expected for it.
        QTimer::singleShot(0, this, [] { throw std::runtime_error("sem memória"); });
        QTimer::singleShot(0, this, [] { throw 42; });
        // Nothing has been thrown yet at this point. The macro runs the event loop, and so the
        // timers, until both boxes were seen or its time is up.
        QTRY_COMPARE(script.seen().size(), 2);
        QVERIFY(script.texts().at(0).contains(QString::fromUtf8("sem memória")));
        QVERIFY(script.texts().at(1).contains(QStringLiteral("Erro desconhecido.")));
    }

    void qtDialogsSpeakPortuguese()
    {
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No |
                             QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        // The texts come from Qt's translations. The test sets no language itself, so they must
        // already be in place once main has built the Application. The & marks the shortcut letter
        // and is part of the text.
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sim"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text(), QString::fromUtf8("&Não"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salvar"));

        QFileDialog files;
        // A native dialog has no child widgets to look into; the label searched for below belongs
        // to Qt's own dialog.
        files.setOption(QFileDialog::DontUseNativeDialog);
        const auto *label = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Procurar em:"));
    }

    // A box is wide enough for its title beside the window's icon and buttons, however short
    // its text: the window manager would cut the title otherwise.
    void boxesAreWideEnoughForTheirTitle()
    {
        const QString title = QStringLiteral("ZEV - Ovudid Aruruze Varod");
        int width = 0;
        // This must be queued before the box opens, because the call below does not return until
        // OK is clicked. That also keeps the captured width alive while the timer uses it. If no
        // box comes up, width stays 0 and the check fails.
        QTimer::singleShot(0, this, [&width] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                width = box->width();
                static_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            }
        });
        Dialogs::information(nullptr, title, QStringLiteral("Ok."));
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The title is measured in bold, the wider case, with 100 pixels added for the icon and
        // the buttons of the title bar.
        QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(title) + 100,
                 qPrintable(QString::number(width)));
    }

    // The file dialogs speak the programs' language in their list too (folders, sizes, dates as
    // the rest of the program writes them) and give its columns room to show whole.
    void fileDialogsListInPortuguese()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
        QFile pdf(dir.filePath(QStringLiteral("nota.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly) && pdf.write(QByteArray(2048, 'x')) == 2048);
        pdf.close();
        // The dates and sizes expected below are built from the default locale, so this has to
        // hold first.
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        QStringList folder, file;
        QString cut;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            // Without the list nothing can be checked, but the dialog must still be closed, or the
            // call that opened it would never return.
            if (!list) {
                dialog->reject();
                return;
            }
            // Collects the texts of all columns for the entry with this name: name, size, type and
            // date. The result is empty while the folder has not yet listed the entry.
            const auto row = [list](const QString &name) {
                QStringList texts;
                const QAbstractItemModel *model = list->model();
                for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
                    if (model->index(r, 0, list->rootIndex()).data().toString() != name)
                        continue;
                    for (int c = 0; c < model->columnCount(list->rootIndex()); ++c)
                        texts << model->index(r, c, list->rootIndex()).data().toString();
                }
                return texts;
            };
            // Every text of the size, type and date columns fits beside the margins the style
            // keeps around a cell's text, once the list has read the folder.
            const int margins =
                2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            // Returns the texts too wide for their column, separated by spaces, and an empty
            // string if all fit. It starts at column 1, so a long name in column 0 does not count.
            const auto cutTexts = [&] {
                QString texts;
                for (const QStringList &r : {folder, file}) {
                    for (int c = 1; c < r.size(); ++c) {
                        const int needed = list->fontMetrics().horizontalAdvance(r[c]) + margins;
                        if (list->header()->sectionSize(c) < needed)
                            texts += r[c] + QLatin1Char(' ');
                    }
                }
                return texts;
            };
            // What stands when the wait ends, met or timed out, is checked below.
            [[maybe_unused]] const bool met = QTest::qWaitFor([&] {
                folder = row(QStringLiteral("pasta"));
                file = row(QStringLiteral("nota.pdf"));
                return file.size() == 4 && cutTexts().isEmpty();
            });
            cut = cutTexts();
            dialog->reject();
        });
        Dialogs::saveFileName(nullptr, QStringLiteral("Salvar"), dir.path() + QStringLiteral("/"),
                              QStringLiteral("Todos (*)"));
        // value() gives an empty string for a missing index, so a row that was never found fails
        // the comparison instead of reading out of range.
        QCOMPARE(folder.value(2), QStringLiteral("Pasta"));
        const QDateTime modified = QFileInfo(pdf).lastModified();
        QCOMPARE(file.value(3), QLocale().toString(modified, QLocale::ShortFormat));
        // Equality with the locale's short format would also hold for a two-digit year, so the
        // four digits are asked for separately.
        QVERIFY2(file.value(3).startsWith(modified.toString(QStringLiteral("dd/MM/yyyy"))),
                 qPrintable(file.value(3)));
        QCOMPARE(file.value(1), QLocale().formattedDataSize(2048));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    // The boxes and dialogs over a window that stays on top stay on top as well (the window
    // manager would open them behind it); over an ordinary window they are ordinary; and the
    // user's answer comes back.
    void dialogsOverAWindowThatStaysOnTop()
    {
        QWidget ordinary;
        QWidget onTop;
        onTop.setWindowFlag(Qt::WindowStaysOnTopHint);
        for (QWidget *window : {&ordinary, &onTop}) {
            const bool expected = window == &onTop;
            QList<bool> seen;
            const auto answer = [&](std::function<void(QWidget *)> act) {
                // The action is captured by copy, since the parameter is gone by the time the
                // timer fires. The list is captured by reference and outlives the timer, because
                // the dialog opened next blocks this loop.
                QTimer::singleShot(0, window, [&seen, act] {
                    QWidget *dialog = QApplication::activeModalWidget();
                    // An entry is added even when no dialog is found, so the list has one entry
                    // for each timer that fired.
                    seen << (dialog && dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                    if (dialog)
                        act(dialog);
                });
            };
            answer([](QWidget *d) {
                static_cast<QMessageBox *>(d)->button(QMessageBox::No)->click();
            });
            QCOMPARE(Dialogs::question(window, QStringLiteral("VELMORA"), QStringLiteral("Sair?")),
                     QMessageBox::No);
            answer([](QWidget *d) {
                static_cast<QInputDialog *>(d)->setTextValue(QStringLiteral("segredo"));
                static_cast<QDialog *>(d)->accept();
            });
            QCOMPARE(Dialogs::password(window, QStringLiteral("Backup"), QStringLiteral("Senha")),
                     std::optional<QString>(QStringLiteral("segredo")));
            // Cancelling must give an empty file name.
            answer([](QWidget *d) { static_cast<QDialog *>(d)->reject(); });
            QVERIFY(Dialogs::saveFileName(window, QStringLiteral("Salvar"), QDir::tempPath(),
                                          QStringLiteral("PDF (*.pdf)"))
                        .isEmpty());
            // The length counts as well: a timer that never ran would leave fewer than three
            // entries.
            QCOMPARE(seen, QList<bool>({expected, expected, expected}));
        }
    }
};

// QTEST_MAIN would create a plain QApplication. The handling of exceptions and the language under
// test need the program's own class, and it must exist before any widget does.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    tst_Application test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Application.moc"

#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// Every message box and file dialog of the programs goes through here, so that tests can
// answer them in advance (see tests/support/DialogScript.h) instead of blocking on a modal box.
namespace Dialogs {

enum class Kind
{
    Information,
    Warning,
    Critical,
    Question,
    OpenFile,
    SaveFile,
    Folder,
    Print,
    Password,
    Text
};

struct Request
{
    Kind kind;
    QString title;
    QString text;   // message text (a password prompt's label); for file dialogs the starting
                    // folder or file
    QString filter; // file dialogs only
    QMessageBox::StandardButtons buttons;
    QPrinter *printer = nullptr; // print dialogs only: the printer the user sets up
};

struct Answer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton; // print dialogs: Cancel cancels
    QString path;        // file dialogs: the chosen path, empty for cancel; a password or text
                         // prompt: the typed text (cancelled unless the button is Ok)
    QString filter = {}; // save dialogs: the filter chosen, empty for the first one
};

using Hook = std::function<Answer(const Request &)>;

// Installs a hook that answers every box instead of the user; an empty hook restores the real
// dialogs. Returns the previous hook.
Hook setHook(Hook hook);

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton
question(QWidget *parent, const QString &title, const QString &text,
         QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

QString openFileName(QWidget *parent, const QString &caption, const QString &start,
                     const QString &filter = {});
// `selectedFilter`, when given, receives the filter the user left chosen.
QString saveFileName(QWidget *parent, const QString &caption, const QString &start,
                     const QString &filter = {}, QString *selectedFilter = nullptr);
QString existingDirectory(QWidget *parent, const QString &caption, const QString &start);

// Qt's print dialog for pages 1 to `pageCount`: the user chooses and sets up the printer and
// the pages. False when the user cancels.
bool print(QWidget *parent, const QString &title, QPrinter &printer, int pageCount);

// Asks for a password (typed hidden); nothing when the user cancels.
std::optional<QString> password(QWidget *parent, const QString &title, const QString &label);
// Asks for a line of text; nothing when the user cancels.
std::optional<QString> text(QWidget *parent, const QString &title, const QString &label);

} // namespace Dialogs

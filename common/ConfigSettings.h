#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

// The keys of ConfigDataBase.ini that the settings dialog edits, with their defaults, read and
// written without any window. The dialog loads and saves through here, and so does the creation
// of a missing settings file in a program without windows, so both write the same keys.
namespace ConfigSettings {

enum class Kind
{
    Text,   // stored as typed
    Flag,   // "1"/"0"; read as a number, any non-zero number counts as set
    Cipher, // stored enciphered (EnCript with kChaveConfig); the default is the clear text
};

struct Row
{
    QString section;
    QString key;
    Kind kind;
    QString control;      // object name of the dialog's control
    QString defaultValue; // clear text; flags "1"/"0"
    bool inverted;        // the control shows the opposite of the flag
};

// Every key the dialog saves, in the order it saves them. The defaults of DATABASE User and
// Pass are the installation's login.
std::vector<Row> Rows();
const Row *FindRow(const std::vector<Row> &rows, const QString &control);

// What the dialog's controls show: edit texts and "1"/"0" for boxes, by control name.
using Values = QMap<QString, QString>;

struct Loaded
{
    Values values;
    QStringList problems; // for the user: unreadable file, values that are no number or do not
                          // decode (their defaults are used), a failed log-on registration
};

// Reads every row. A LoadPellaro never decided ("99") registers Pellaro for log-on and is
// written as "1" at once.
Loaded Load();
// Writes every row in one go (throws TecError when the file cannot be written; nothing is then
// written), then registers Pellaro for log-on or removes it. Returns registration problems.
QStringList Save(const Values &values);

// Registers Pellaro for log-on under its name, with its full path in double quotes.
void RegistraPellaro();

// Shows a message through Dialogs when the program has windows or a test answers the boxes,
// otherwise writes it to the standard error.
void Informa(const QString &text, bool problem);

inline const QString kMensagemSalvo = QStringLiteral("Configurações salvas com sucesso!");

} // namespace ConfigSettings

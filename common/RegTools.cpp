/*
 * Keeps per-user settings as files below the user's configuration folder: a desktop entry for each
 * program started at log-on, and .conf files that are only read here. DoAppToRun and DelAppFromRun
 * check the name before AutostartFile builds a path from it, because AutostartFile itself takes
 * any name. DoAppToRun splits the command line into arguments and quotes each one anew for the
 * entry.
 */
#include "common/RegTools.h"

#include "platform/Error.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

// A name that is used as a file name: no folders, nothing hidden, nothing special.
void checkName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\0')))
        throw TecError(
            QStringLiteral("Nome de programa inválido para a inicialização: \"%1\".").arg(name));
}

// A line break in the name or the command would end its line in the entry, and the rest would be
// read as a key of its own.
void checkNoControls(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 32)
            throw TecError(QStringLiteral(
                "Comando inválido para a inicialização: contém caracteres de controle."));
}

// One argument of an Exec line: quoted, with the characters the desktop entry format reserves
// inside quotes escaped, and "%" doubled (it starts field codes).
QString execArgument(const QString &argument)
{
    // The characters are escaped before the outer quotes are added, so those two stay bare. The
    // argument a$b becomes "a\$b" and, after the last replacement, "a\\$b" in the file; a single
    // backslash ends up as four.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The string escapes of the file are applied before the quoting rule: double backslashes.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

} // namespace

QString UserConfigFolder()
{
    // A relative value is ignored, as the XDG rules ask, and the default folder is used.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

QString AutostartFile(const QString &name)
{
    return UserConfigFolder() + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

void DoAppToRun(const QString &name, const QString &command)
{
    // The checks come before the folder is made, so a refused name or command leaves nothing on
    // disk.
    checkName(name);
    checkNoControls(name);
    checkNoControls(command);
    // A quoted path with spaces stays one argument: "/opt/a b/x" -m gives two. A command of blanks
    // only gives none and is refused below.
    const QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty())
        throw TecError(QStringLiteral("Comando vazio para a inicialização de %1.").arg(name));
    QStringList exec;
    for (const QString &a : arguments)
        exec << execArgument(a);

    const QString file = AutostartFile(name);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw TecError(QStringLiteral("Não foi possível criar a pasta %1.")
                           .arg(QFileInfo(file).absolutePath()));
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") +
             QString(name).replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QLatin1Char('\n');
    entry += QStringLiteral("Exec=") + exec.join(QLatin1Char(' ')) + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    // Written at every start: an entry that already reads so is left as it is.
    QFile present(file);
    // The comparison covers the whole file, so an entry changed by hand or by the desktop is
    // written anew. One that cannot be opened counts as different.
    if (present.open(QIODevice::ReadOnly) && present.readAll() == entry.toUtf8())
        return;
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves the earlier entry as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(entry.toUtf8()) < 0 || !f.commit())
        throw TecError(QStringLiteral("Não foi possível gravar %1: %2").arg(file, f.errorString()));
}

void DelAppFromRun(const QString &name)
{
    checkName(name);
    QFile f(AutostartFile(name));
    // An entry that is not there counts as removed, so calling this twice does no harm.
    if (f.exists() && !f.remove())
        throw TecError(
            QStringLiteral("Não foi possível remover %1: %2").arg(f.fileName(), f.errorString()));
}

QString ReadUserValue(const QString &key, const QString &section, const QString &value,
                      const QString &defaultValue)
{
    // Only `key` becomes part of a file path; section and value are looked up inside the file.
    checkName(key);
    return IniFile(UserConfigFolder() + QLatin1Char('/') + key + QStringLiteral(".conf"))
        .readString(section, value, defaultValue);
}

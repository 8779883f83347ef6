/*
 * Reads and changes a settings file as a list of lines, each tagged with its section and, where it
 * has one, its key and value. Reads load and parse the file afresh, so no contents are kept
 * between calls and the path is the sole state. Changes go through one routine that tries the edit
 * on a copy, then takes the lock, reads again, edits and replaces the file. Lines an edit does not
 * touch keep their text, which is how comments and unusual spacing survive.
 */
#include "platform/IniFile.h"

#include "platform/Error.h"
#include "platform/FileErrors.h"
#include "platform/richtext/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QByteArray kBom("\xEF\xBB\xBF");

QString lockPath(const QString &path)
{
    return path + QStringLiteral(".lock");
}

// The folder is probed first because its reason comes in the user's language; Qt's text serves
// when the folder does take a file. It does not return, so callers need no exit after it.
[[noreturn]] void failWrite(const QString &path, const QString &qtReason)
{
    QString reason = WhyFolderTakesNoFile(QFileInfo(path).absolutePath());
    if (reason.isEmpty())
        reason = qtReason;
    throw TecError(
        QStringLiteral("Não foi possível gravar as configurações em %1: %2.").arg(path, reason));
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

// Keeps every line, readable or not, because store() prints the file back from this list; dropping
// one here would delete it from the file.
std::vector<IniFile::Line> IniFile::parse(const QString &text)
{
    std::vector<Line> lines;
    QString section;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        QString rawLine = raw.at(i);
        if (rawLine.endsWith(QLatin1Char('\r')))
            rawLine.chop(1);
        // "a=1\n" splits into "a=1" and an empty piece that is no line; "a=1\n\n" still keeps its
        // one blank line.
        if (i == raw.size() - 1 && rawLine.isEmpty())
            break; // the newline that ends the last line
        Line line{rawLine, {}, {}, {}};
        const QString t = rawLine.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            // In "[Main]" the bracket closes at index 5, so 4 characters are taken from index 1.
            // Text after the bracket is left out of the name.
            section = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
            line.section = section;
        } else {
            line.section = section;
            const int eq = t.indexOf(QLatin1Char('='));
            // An equals sign at index 0 gives no key, so "=x" stays a line without one. The first
            // sign splits the line: "a=b=c" is key "a" with value "b=c".
            if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
                line.key = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Sets `text` and `encoding` just when it returns Ok, and `error` just when it returns Failed; a
// missing file is no error.
IniFile::Read IniFile::load(QString &text, QString *error, Encoding *encoding) const
{
    QFile f(m_path);
    if (!f.exists())
        return Read::Missing;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return Read::Failed;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return Read::Failed;
    }
    Encoding found = Encoding::Utf8;
    if (bytes.startsWith(kBom)) {
        bytes.remove(0, kBom.size());
        found = Encoding::Utf8WithBom;
    }
    // Stateless makes a sequence cut off at the end of the file count as an error instead of
    // waiting for more bytes. A file of plain ASCII passes as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8(bytes);
    if (utf8.hasError()) {
        // Not UTF-8: a file of the original programs, in the Windows code page.
        found = Encoding::Windows1252;
        text = Cp1252::decode(bytes);
    }
    if (encoding)
        *encoding = found;
    return Read::Ok;
}

// A file that cannot be read reads as empty, as the profile API does.
std::vector<IniFile::Line> IniFile::lines() const
{
    QString text;
    load(text);
    return parse(text);
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    // The first match wins when a key is repeated. A key with nothing after its equals sign yields
    // an empty string, not the default.
    for (const Line &l : lines())
        if (!l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key))
            return l.value;
    return defaultValue;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    for (const Line &l : lines())
        if (!l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key))
            return true;
    return false;
}

QStringList IniFile::sections() const
{
    QStringList out;
    // Blank and comment lines inside a section also have a section and no key, so they pass the
    // first two tests; the duplicate test drops them after their header. The first spelling of a
    // name is the one returned.
    for (const Line &l : lines())
        if (l.key.isEmpty() && !l.section.isEmpty() &&
            !out.contains(l.section, Qt::CaseInsensitive))
            out << l.section;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const Entry &e : entries(section))
        out << e.key;
    return out;
}

std::vector<IniFile::Entry> IniFile::entries(const QString &section) const
{
    std::vector<Entry> out;
    for (const Line &l : lines()) {
        // Repeats of a key are skipped so that the value agrees with readString, which stops at
        // the first match.
        if (l.key.isEmpty() || !sameName(l.section, section) ||
            std::any_of(out.cbegin(), out.cend(),
                        [&](const Entry &e) { return sameName(e.key, l.key); }))
            continue;
        out.push_back({l.section, l.key, l.value});
    }
    return out;
}

// `change` may run twice, first on a trial copy and then on the lines read under the lock, so it
// must depend on nothing but the lines and the values it was given.
template <typename Change> void IniFile::modify(Change change)
{
    // A change that changes nothing leaves the file alone, without even taking its lock: the
    // programs write the same values at every start, and both the lock and a rewrite wait for
    // the disk. A file others may read is written all the same, to be closed to them.
    const auto changesNothing = [&] {
        QString text, error;
        const Read read = load(text, &error);
        // A missing or unsound file goes on to the locked path below, which creates it or throws.
        if (read != Read::Ok || !problem(read, text, error).isEmpty())
            return false;
        std::vector<Line> lines = parse(text);
        const std::vector<Line> before = lines;
        change(lines);
        const auto sameText = [](const Line &a, const Line &b) { return a.text == b.text; };
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        return std::equal(before.begin(), before.end(), lines.begin(), lines.end(), sameText) &&
               !(QFile::permissions(m_path) & others);
    };
    if (changesNothing())
        return;

    const QFileInfo info(m_path);
    // The lock file lives in the same folder, so the folder must exist before the lock can be
    // taken.
    if (!QDir().mkpath(info.absolutePath()))
        failWrite(m_path,
                  QStringLiteral("a pasta %1 não pôde ser criada").arg(info.absolutePath()));
    QLockFile lock(lockPath(m_path));
    // A lock older than ten seconds counts as stale and may be taken over, so the work done under
    // it has to stay short. It is released when `lock` goes out of scope, also after a throw.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000)) {
        if (lock.error() == QLockFile::LockFailedError)
            throw TecError(
                QStringLiteral("O arquivo %1 está bloqueado por outro programa.").arg(m_path));
        failWrite(m_path, QStringLiteral("o arquivo de bloqueio não pôde ser criado"));
    }
    QString text, error;
    Encoding encoding = Encoding::Utf8;
    // Read again, as another program may have written between the trial and the lock; storing the
    // trial's lines would undo its change.
    const Read read = load(text, &error, &encoding);
    // What could not be read is not written: it would lose what the file holds.
    if (const QString wrong = problem(read, text, error); !wrong.isEmpty())
        throw TecError(wrong);
    std::vector<Line> lines = parse(text);
    change(lines);
    store(lines, encoding);
}

void IniFile::store(const std::vector<Line> &lines, Encoding encoding)
{
    // The whole output is built in memory first, so a character that cannot be encoded throws
    // before the file is opened.
    QByteArray out;
    if (encoding == Encoding::Utf8WithBom)
        out += kBom;
    for (const Line &l : lines) {
        if (encoding != Encoding::Windows1252) {
            out += l.text.toUtf8();
        } else {
            for (const QChar c : l.text) {
                const unsigned char byte = Cp1252::fromUnicodeWindows(c);
                // A zero byte for anything but a null character is taken to mean that the code
                // page lacks the character.
                if (byte == 0 && !c.isNull())
                    throw TecError(QStringLiteral("O valor de %1/%2 tem caracteres que o "
                                                  "arquivo %3, em Windows-1252, não aceita; "
                                                  "nada foi gravado.")
                                       .arg(l.section, l.key, m_path));
                out += char(byte);
            }
        }
        // Lines end in CR LF whatever they ended in before. parse() strips the CR, so line endings
        // alone do not make modify() rewrite a file.
        out += "\r\n";
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        failWrite(m_path, f.errorString());
    // Set on the temporary file before commit() puts it in place, so the new contents do not
    // appear under wider permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result needs no test here: QSaveFile remembers a failed write, and commit() then returns
    // false and leaves the old file.
    f.write(out);
    if (!f.commit())
        failWrite(m_path, f.errorString());
}

namespace {

void setValue(std::vector<IniFile::Line> &lines, const QString &section, const QString &key,
              const QString &value)
{
    // A line break would end the value and start a line of its own.
    for (const QString *part : {&section, &key, &value})
        if (part->contains(QLatin1Char('\n')) || part->contains(QLatin1Char('\r')))
            throw TecError(QStringLiteral("Valor inválido para %1/%2: contém quebra de linha.")
                               .arg(section, key));
    int lastOfSection = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        IniFile::Line &l = lines[size_t(i)];
        if (!sameName(l.section, section))
            continue;
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            // The key keeps the file's spelling, but spacing around the sign goes: "Width = 10"
            // set to 12 under "width" becomes "Width=12".
            l.text = l.key + QLatin1Char('=') + value;
            l.value = value;
            return;
        }
        if (!l.text.trimmed().isEmpty())
            lastOfSection = i;
    }
    IniFile::Line added{key + QLatin1Char('=') + value, section, key, value};
    // The new key goes after the section's last line with text, ahead of the blank lines before
    // the next header. With "[A]", "x=1", "", "[B]", a new key of A lands at index 2.
    if (lastOfSection >= 0) {
        lines.insert(lines.begin() + lastOfSection + 1, added);
        return;
    }
    if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
        lines.push_back(IniFile::Line{QString(), lines.back().section, {}, {}});
    lines.push_back(IniFile::Line{QLatin1Char('[') + section + QLatin1Char(']'), section, {}, {}});
    lines.push_back(added);
}

// Blank lines, comments, section headers and key=value lines; anything else was not written
// by a settings program.
bool isSettingsLine(const IniFile::Line &l)
{
    const QString t = l.text.trimmed();
    for (const QChar c : t)
        if (c.unicode() < 32 && c != QLatin1Char('\t'))
            return false;
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return true;
    // Stricter than parse(): "[Main] x" opens a section there but is unsound here, so the file is
    // not rewritten.
    if (t.startsWith(QLatin1Char('[')))
        return t.endsWith(QLatin1Char(']'));
    return !l.key.isEmpty();
}

} // namespace

QString IniFile::check() const
{
    QString text, error;
    const Read read = load(text, &error);
    return problem(read, text, error);
}

QString IniFile::problem(Read read, const QString &text, const QString &error) const
{
    switch (read) {
    // Missing counts as sound, which lets modify() create the file.
    case Read::Missing:
        return {};
    case Read::Failed:
        return QStringLiteral("Não foi possível ler o arquivo %1: %2. Ele não será alterado.")
            .arg(m_path, error);
    case Read::Ok:
        break;
    }
    QStringList bad;
    for (const Line &l : parse(text))
        if (!isSettingsLine(l))
            bad << l.text;
    if (bad.isEmpty())
        return {};
    // Cut to 40 characters, with control characters shown as question marks, so that a binary file
    // cannot spoil the message.
    QString first = bad.first().left(40);
    for (QChar &c : first)
        if (c.unicode() < 32)
            c = QLatin1Char('?');
    return QStringLiteral(
               "O arquivo %1 tem %2 linha(s) que não puderam ser lidas, a primeira \"%3\"; "
               "elas foram ignoradas, e o arquivo não será alterado até que seja corrigido ou "
               "apagado.")
        .arg(m_path)
        .arg(bad.size())
        .arg(first);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    modify([&](std::vector<Line> &lines) { setValue(lines, section, key, value); });
}

void IniFile::writeStrings(const std::vector<Entry> &entries)
{
    // One pass through modify() for the whole batch: if one value is refused, none is written.
    // When a key comes twice, the later value stands.
    modify([&](std::vector<Line> &lines) {
        for (const Entry &e : entries)
            setValue(lines, e.section, e.key, e.value);
    });
}

void IniFile::eraseSection(const QString &section)
{
    modify([&](std::vector<Line> &lines) {
        // Comments and blank lines under the header carry the section's name too and go with it.
        std::erase_if(lines, [&](const Line &l) { return sameName(l.section, section); });
    });
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    modify([&](std::vector<Line> &lines) {
        // Removes repeats as well; otherwise a later duplicate would become the value that
        // readString finds. The empty-key test spares headers and comments.
        std::erase_if(lines, [&](const Line &l) {
            return !l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key);
        });
    });
}

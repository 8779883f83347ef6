#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A settings file with the semantics of the Windows profile API: sections and keys are found
// without regard to letter case, every value is text, comments are kept.
//
// Each operation reads the file, and each change writes the whole file to a temporary file
// that replaces the old one (mode 0600), under a lock shared by every program of the
// installation, so two programs writing different keys at once never lose each other's.
// A file is written back in the encoding it came in: UTF-8 (with its byte-order mark, if it had
// one) or, when it is no UTF-8, Windows-1252 as the original programs wrote it; a new file is
// UTF-8. A file that cannot be read, or holds lines that are no settings, is never written.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    bool exists() const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // What is wrong with the file, in words for the user: it exists but cannot be read, or it
    // holds lines that are neither sections, keys nor comments (reads ignore them). Such a file
    // is not changed. Empty when the file is sound or missing.
    QString check() const;

    // Changes throw TecError, with the reason in words for the user, when the file cannot be
    // written (a full disk, no permission, another program holding it), when a value has a
    // character the file's encoding lacks, or when check() finds the file unsound (rewriting
    // it would lose what it holds).
    void writeString(const QString &section, const QString &key, const QString &value);
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };
    // The keys of a section with the values readString gives them, in the file's order, from
    // one read of the file.
    std::vector<Entry> entries(const QString &section) const;
    // Writes several keys in one go: other programs see all of them or none.
    void writeStrings(const std::vector<Entry> &entries);
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // In-memory parse and print, exposed for tests and for callers holding text.
    struct Line
    {
        QString text;    // the line as it stands in the file
        QString section; // section the line belongs to ("" before the first header)
        QString key;     // key of a key=value line, empty otherwise
        QString value;
    };
    static std::vector<Line> parse(const QString &text);

private:
    enum class Read
    {
        Missing,
        Ok,
        Failed
    };
    enum class Encoding
    {
        Utf8,
        Utf8WithBom,
        Windows1252
    };
    Read load(QString &text, QString *error = nullptr, Encoding *encoding = nullptr) const;
    std::vector<Line> lines() const;
    QString problem(Read read, const QString &text, const QString &error) const;
    void store(const std::vector<Line> &lines, Encoding encoding);
    template <typename Change> void modify(Change change);

    QString m_path;
};

#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A settings file with the semantics of the Windows profile API: sections and keys are found
// without regard to letter case, every value is text, comments and unknown lines are kept.
//
// Each operation reads the file, and each change writes the whole file to a temporary file
// that replaces the old one (mode 0600), under a lock shared by every program of the
// installation, so two programs writing different keys at once never lose each other's.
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

    // Throws TecError when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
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
    QString load() const;
    void store(const std::vector<Line> &lines);
    template <typename Change> void modify(Change change);

    QString m_path;
};

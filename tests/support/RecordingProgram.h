#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

// A stand-in for a program the system starts (the mail program, Dravik): a script that records
// the arguments of its last run, each ended by a NUL, then runs `tail` (e.g. "exit 3").
class RecordingProgram
{
public:
    RecordingProgram(const QString &folder, const QString &name, const QString &tail = {})
        : m_path(QDir(folder).filePath(name)),
          m_args(QDir(folder).filePath(name + QStringLiteral(".args")))
    {
        QFile script(m_path);
        m_ok = script.open(QIODevice::WriteOnly) &&
               script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\n%2\n")
                                .arg(m_args, tail)
                                .toUtf8()) > 0;
        script.close();
        m_ok = m_ok && script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    bool ok() const { return m_ok; }
    const QString &path() const { return m_path; }

    // The arguments of the last run; empty when it has not run since the last clear().
    QStringList arguments() const
    {
        QFile f(m_args);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
        args.removeLast(); // after the last NUL
        return args;
    }
    void clear() const { QFile::remove(m_args); }

private:
    QString m_path;
    QString m_args;
    bool m_ok = false;
};

// The text of a PDF file as pdftotext reads it; `layout` keeps the columns in place.
inline QString PdfText(const QString &file, bool layout = false)
{
    QStringList args{file, QStringLiteral("-")};
    if (layout)
        args.prepend(QStringLiteral("-layout"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The size of every page of a PDF file in points, rounded, as pdfinfo reads them; empty when
// the file is not a PDF.
inline QList<QSize> PdfPageSizes(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("100000"), file});
    p.waitForFinished(30000);
    static const QRegularExpression size(
        QStringLiteral("^Page +\\d+ size: *([0-9.]+) x ([0-9.]+) pts"),
        QRegularExpression::MultilineOption);
    QList<QSize> sizes;
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes << QSize(qRound(m.captured(1).toDouble()), qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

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

namespace detail {
inline QString pdfToText(const QString &file, QStringList options)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options << file << QStringLiteral("-"));
    // No time limit of our own: under load the test runner's time-out is the one that counts.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("pdftotext %s failed: %s %s", qPrintable(file), qPrintable(p.errorString()),
                 p.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace detail

// The text of a PDF file as pdftotext reads it; `layout` keeps the columns in place. When
// pdftotext fails, the reason is logged and the text is empty.
inline QString PdfText(const QString &file, bool layout = false)
{
    return detail::pdfToText(file, layout ? QStringList{QStringLiteral("-layout")} : QStringList{});
}

// The text in the order it was drawn, with every space and line break taken out. Where a
// table cell or a justified line breaks depends on the metrics of the installed font that
// stands in for the one asked for; compare texts without their spaces to be independent of it.
inline QString PdfTextWithoutBreaks(const QString &file)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    return detail::pdfToText(file, {QStringLiteral("-raw")}).remove(space);
}

// Whether qpdf finds the PDF file sound.
inline bool PdfChecksOut(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The size of every page of a PDF file in points, rounded, as pdfinfo reads them; empty when
// the file is not a PDF.
inline QList<QSize> PdfPageSizes(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("100000"), file});
    // No time limit of our own: under load the test runner's time-out is the one that counts.
    p.waitForFinished(-1);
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

#pragma once

// What every fuzz target shares: an offscreen application made once before the first input,
// a private folder, and inputs as Qt's byte arrays and texts.

#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Called from LLVMFuzzerInitialize: the application lives until the process ends, its own
// folders (HOME, XDG) lie in a private folder, and any message box is answered at once.
inline void start(int *argc, char ***argv)
{
    static QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    new QApplication(*argc, *argv);
    Dialogs::setHook([](const Dialogs::Request &) { return Dialogs::Answer{}; });
}

inline QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder of this run, emptied for each input.
inline QString freshFolder()
{
    static QTemporaryDir root;
    QDir folder(root.path() + QStringLiteral("/input"));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    return folder.path() + QLatin1Char('/');
}

inline QString writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

// Runs a reader whose refusals are errors of ours; only crashes and sanitizer reports count.
template <typename Read> void tryRead(Read read)
{
    try {
        (void)read();
    } catch (const TecError &) {
    }
}

} // namespace fuzz

#define TEC_FUZZ_START                                                                             \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                   \
    {                                                                                              \
        fuzz::start(argc, argv);                                                                   \
        return 0;                                                                                  \
    }

// A program that updates itself: tst_UpdateFiles starts a copy of it with the waiting file as
// the first argument. Its new version, started by the update, finds nothing newer waiting and
// notes the arguments it was given beside that file.
#include "common/UpdateFiles.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString source = QString::fromLocal8Bit(argv[1]);
    const UpdateResult result =
        UpdateFile(source, QCoreApplication::applicationFilePath(), true, [&] {
            QFile released(source + QStringLiteral(".released"));
            released.open(QIODevice::WriteOnly);
        });
    if (result != UpdateResult::NotNeeded)
        return 3; // the update failed: it ends this process otherwise
    QFile started(source + QStringLiteral(".started"));
    if (!started.open(QIODevice::WriteOnly))
        return 4;
    for (int i = 1; i < argc; ++i)
        started.write(QByteArray(argv[i]) + '\n');
    return 0;
}

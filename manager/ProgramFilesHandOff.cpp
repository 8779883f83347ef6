#include "manager/ProgramFilesHandOff.h"

#include "common/VelmTools.h"

QList<WaitingProgramFile> WaitingProgramFiles(bool includeVelmora)
{
    const QString scripts = GetTecFolder() + QStringLiteral("mysql/bin/scripts/");
    QList<WaitingProgramFile> files;
    if (includeVelmora)
        files.append({scripts + QStringLiteral("Velmora"),
                      GetTecFolder() + QStringLiteral("Velmora"),
                      {},
                      false});
    // The PDF libraries of the original have no counterpart here: our PDF writer is built in.
    const bool askPellaro =
        ReadIni(QStringLiteral("ATUALIZACAO"), QStringLiteral("ConfirmarPellaro"),
                QStringLiteral("0")) != QLatin1String("0");
    files.append({scripts + QStringLiteral("Pellaro"), GetPellaroApp(),
                  QStringLiteral("ConfirmarPellaro"), !askPellaro});
    return files;
}

void MoveWaitingProgramFiles(const QList<WaitingProgramFile> &files)
{
    // The self-update unit of the common library (UpdateFile) is wired in here when it is
    // merged; until then prepared files stay in the scripts folder, where Velmora's start takes
    // them.
    (void)files;
}

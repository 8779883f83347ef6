#pragma once

#include <QList>
#include <QString>

// Moving prepared program files from mysql/bin/scripts/ into place after an update run.
struct WaitingProgramFile
{
    QString waiting;     // file name in the scripts folder
    QString installed;   // where it goes
    QString confirmKey;  // ATUALIZACAO key that asks before replacing; empty: always ask
    bool silent = false; // replaced without asking
};

// The files a scheduled run moves into place (Velmora included) or a forced run (Pellaro only).
QList<WaitingProgramFile> WaitingProgramFiles(bool includeVelmora);

// Hands the files to the common self-update unit (UpdateFile), which replaces each installed
// program keeping the old one as ".old" and replaces Pellaro itself through a restart.
void MoveWaitingProgramFiles(const QList<WaitingProgramFile> &files);

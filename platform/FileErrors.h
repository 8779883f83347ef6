#pragma once

#include <QString>

// Why a file could not be written, in the user's words: the system's own texts come in English
// (or in whatever language the session has), so the reasons the programs show are ours.

// The system's error number in the user's words.
QString SystemErrorText(int error);

// Why a folder takes no new file now: a scratch file is created and written there, and the
// system's answer is put in words. Empty when the folder takes one.
QString WhyFolderTakesNoFile(const QString &folder);

// Why `file` could not be written: what its folder says, or what stands in the file's place.
QString WhyFileNotWritten(const QString &file);

// Why `from` could not be moved to `to`: a move takes a file out of one folder and into
// another, and either may refuse it. The reason, then the folder that refused in brackets.
QString WhyFileNotMoved(const QString &from, const QString &to);

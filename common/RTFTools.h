#pragma once

// Text helpers of the tariff browser's windows and reports. Alltrim and Repl are the ones of
// unit Tools.
#include "common/Tools.h"

#include <QString>

// Folds the accented letters of Portuguese (à â ê ô û ã õ á é í ó ú ç ü and their capitals)
// into plain ones, then removes blanks and control characters at both ends. Other letters,
// such as è or ñ, stay.
void RemoveAcentos(QString &text);
// Line n (from 0) of a text whose lines end with CR LF. Past the last line break each further
// step drops one character, so line 2 of "ab\r\ncd" is "d".
QString Retira(const QString &text, int n);

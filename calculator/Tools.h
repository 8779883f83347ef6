#pragma once

#include <QString>

// The last `count` characters of `text`; the whole text when it is shorter or the count is
// negative. Pads worksheet numbers and codes and the spreadsheet's addition numbers.
QString Direita(const QString &text, int count);

/*
 * Cuts a string to its tail: "00012" with count 3 gives "012".
 */
#include "calculator/Tools.h"

QString Direita(const QString &text, int count)
{
    if (count < 0 || count >= text.size())
        return text;
    return text.right(count);
}

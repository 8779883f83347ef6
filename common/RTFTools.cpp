#include "common/RTFTools.h"

void RemoveAcentos(QString &text)
{
    static const QString from = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ ");
    static const QString to = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU ");
    for (QChar &c : text) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to.at(at);
    }
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    text = text.mid(start, end - start);
}

QString Retira(const QString &text, int n)
{
    QString rest = text;
    for (int i = 0; i < n && !rest.isEmpty(); ++i) {
        // Up to and including the CR and the LF after it; with no CR left, one character.
        const qsizetype cr = rest.indexOf(QLatin1Char('\r'));
        rest.remove(0, cr + 2);
    }
    const qsizetype cr = rest.indexOf(QLatin1Char('\r'));
    return cr < 0 ? rest : rest.left(cr);
}

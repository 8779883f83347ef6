// RTF read speed into a QTextDocument: tables of 1,000 to 8,000 rows next to the same cells as
// paragraphs, and a note of about 1 MB built from a note-like body (accents, bold, colours,
// indents, a table and a link) repeated; and a text naming its code page before every word.
#include "platform/richtext/RtfReader.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray note(int number)
{
    const QByteArray n = QByteArray::number(number);
    return "\\pard\\qc\\sb120\\sa60\\b\\f0\\fs24 NOTA " + n +
           "\\b0\\par\n"
           "\\pard\\qj\\li567\\fi-283\\f1\\fs20 Importa\\'e7\\'e3o de {\\i animais vivos} da "
           "esp\\'e9cie cavalar, {\\cf1 exceto} reprodutores de ra\\'e7a pura; a al\\'edquota "
           "aplica-se \\'e0s opera\\'e7\\'f5es registradas ap\\'f3s a data de publica\\'e7\\'e3o "
           "no D.O.U., conforme {\\ul Resolu\\'e7\\'e3o GECEX n\\'ba " +
           n +
           "}.\\par\n"
           "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx2000\\clbrdrt\\brdrs\\cellx6000"
           "\\clbrdrt\\brdrs\\cellx8000\n"
           "\\pard\\intbl\\b C\\'f3digo\\b0\\cell\\pard\\intbl Descri\\'e7\\'e3o\\cell"
           "\\pard\\intbl\\qr Al\\'edquota\\cell\\row\n"
           "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx2000\\clbrdrt\\brdrs\\cellx6000"
           "\\clbrdrt\\brdrs\\cellx8000\n"
           "\\pard\\intbl 0101.21.00\\cell\\pard\\intbl Reprodutores de ra\\'e7a pura\\cell"
           "\\pard\\intbl\\qr 0%\\cell\\row\n"
           "\\pard\\ql Veja {\\field{\\*\\fldinst{HYPERLINK \"https://www.gov.br/receita\"}}"
           "{\\fldrslt{\\ul\\cf2 o s\\'edtio da Receita}}} e a {\\highlight3 nota anterior}."
           "\\par\n";
}

QByteArray largeNote(int targetBytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}"
                     "{\\f1\\froman Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;"
                     "\\red0\\green0\\blue255;\\red255\\green255\\blue0;}\\uc1\n";
    for (int i = 1; rtf.size() < targetBytes; ++i)
        rtf += note(i);
    return rtf + "}";
}

// A note holding one table of `rows` rows of three cells, as the publisher's tables of rates
// are written; with `asTable` false the same cells are plain paragraphs (the yardstick).
QByteArray tableNote(int rows, bool asTable)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    const QByteArray row = asTable ? "\\trowd\\trgaph70\\cellx1500\\cellx6000\\cellx7500\n"
                                     "\\pard\\intbl "
                                   : "\\pard ";
    const QByteArray cell = asTable ? "\\cell\\pard\\intbl " : "\\par\\pard ";
    const QByteArray end = asTable ? "\\cell\\row\n" : "\\par\n";
    for (int i = 0; i < rows; ++i) {
        rtf += row + "0101." + QByteArray::number(10 + i % 90) + ".00" + cell +
               "Reprodutores de ra\\'e7a pura, linha " + QByteArray::number(i) + cell + "2,5" + end;
    }
    return rtf + "\\pard Fim.\\par}";
}

// Median time of five reads of `rtf`, in seconds.
double medianRead(const QByteArray &rtf)
{
    std::vector<double> seconds;
    for (int run = 0; run < 5; ++run) {
        QTextDocument document;
        QElapsedTimer timer;
        timer.start();
        RtfReader::read(rtf, &document);
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

void tables()
{
    std::printf("RTF tables (median of 5 reads; yardstick: the same cells as paragraphs)\n");
    for (int rows : {1000, 2000, 4000, 8000}) {
        const double table = medianRead(tableNote(rows, true));
        const double paragraphs = medianRead(tableNote(rows, false));
        std::printf("  %5d rows: table %8.1f ms, %9.0f rows/s; paragraphs %7.1f ms, %9.0f rows/s\n",
                    rows, table * 1000, rows / table, paragraphs * 1000, rows / paragraphs);
    }
}

// A text that names its code page before every word, as some converters write, against the
// same words without the code page (the yardstick).
void codePages()
{
    std::printf("RTF code pages (median of 5 reads; yardstick: the same words without them)\n");
    for (int words : {2000, 8000}) {
        QByteArray named = "{\\rtf1 ", plain = "{\\rtf1 ";
        for (int i = 0; i < words; ++i) {
            named += (i % 2 ? "\\ansicpg1251 " : "\\ansicpg1252 ") + QByteArray("\\'e0 ");
            plain += "\\'e0 ";
        }
        const double withPages = medianRead(named + "}");
        const double without = medianRead(plain + "}");
        std::printf("  %5d words: code pages named %7.1f ms; not named %7.1f ms\n", words,
                    withPages * 1000, without * 1000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    tables();
    codePages();
    const QByteArray rtf = largeNote(1024 * 1024);
    const double megabytes = rtf.size() / (1024.0 * 1024.0);
    std::vector<double> seconds;
    int blocks = 0;
    for (int run = 0; run < 7; ++run) {
        QTextDocument document;
        QElapsedTimer timer;
        timer.start();
        RtfReader::read(rtf, &document);
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        blocks = document.blockCount();
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf(
        "RTF read: %.2f MB, %d blocks; median %.3f s (%.2f MB/s), best %.3f s (%.2f MB/s)\n",
        megabytes, blocks, seconds[seconds.size() / 2], megabytes / seconds[seconds.size() / 2],
        seconds.front(), megabytes / seconds.front());
    return 0;
}

#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>
#include <optional>

// How the main grid shows a tariff line, by its kind (`tipo`) and columns.

// Kinds whose position cell stays empty (chapter titles, Ex lines, NALADI lines).
bool PosicaoVisivel(int tipo);

struct FonteLinha
{
    bool negrito = false;
    QColor cor;
};
// The description's font by kind; nothing for kinds that keep the column's font.
std::optional<FonteLinha> FonteDescricao(int tipo);

// The choosers of a position's lines paint them by kind: 0 bold red, 1 bold maroon, 2, 3 and 43
// regular black, `azul` bold blue; any other kind keeps the grid's font.
void FonteDaEscolha(int tipo, int azul, QFont &fonte, QColor &cor);

// The kind of Ex a line is: 30 "OUTROS", 40 "GATT", 41 "IPI", 42 "II", else empty.
QString TipoEx(int tipo);

// The colour 10658385 of the GATT column and of GATT Ex lines (red 81, green 162, blue 162).
inline QColor CorGatt()
{
    return QColor(81, 162, 162);
}

// `naladi` as the grid shows it: a one- or two-character code follows the first seven
// characters of the position and a dot.
QString NaladiTexto(const QString &posicao, const QString &naladi);
// The same in the printed lists of the tariff, for a code of exactly two characters.
QString NaladiImpressa(const QString &posicao, const QString &naladi);

// The convergence column of a year: "x" + the year's last three digits (x026 in 2026).
QString ColunaAnoConv(const QDate &hoje);

// The II cell: the line's rate, or, for a line with a convergence code, that code's rate for
// the current year, or the line's Ex text when that rate is empty. `valorAno` is empty when
// the code has no row or the year has no column.
QString TextoII(const QString &ii, const QString &conv, const std::optional<QString> &valorAno,
                const QString &obsex);

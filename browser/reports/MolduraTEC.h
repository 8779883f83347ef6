#pragma once

#include <QString>

class Connection;
class QAbstractItemModel;
class QImage;
class QWidget;
namespace report {
class Band;
class Report;
} // namespace report

// The frame the browser's band reports share: the logo and the page number in the page header,
// a title band on the first page with the title, the date of issue and the date of the last
// D.O.U., and the installation's footer text under a line on every page. Sizes for A4 with
// margins of 10 mm at the sides.
namespace MolduraTEC {

// Width of the printed area, in millimetres.
constexpr double Largura = 190;

// The installation's logo.bmp, else the picture built into the program.
QImage Logo();
// The date of the last D.O.U. (`system` row 6), read once per run of the program.
QString DataDOU(Connection &db);

// Adds the page header ("Página n de N", or "Página n" with `comTotal` false), the title band
// and the page footer to `r`; returns the title band, under which a caller hangs its column
// headings as a child (printed on the first page only).
report::Band &Monta(report::Report &r, Connection &db, const QString &titulo, bool comTotal = true);

// The list of positions under the title band `titulo` of Monta: the column headings "NCM" and
// "DESCRIÇÃO" on the first page, then one line per row with its fields `posicao` and
// `descricao`, the description wrapping.
void ListaDePosicoes(report::Report &r, report::Band &titulo);

// Prepares the report and shows it in the print preview, maximized, on the whole page. With
// `linhas` (the report's rows as a table) the preview can also save them as files, named and
// titled `titulo`.
void Mostra(report::Report &r, QWidget *parent, const QAbstractItemModel *linhas = nullptr,
            const QString &titulo = {});
// Mail mode: no top or bottom margin and 10 mm at the left; prepares the report and hands it to
// the mail program as a PDF with `assunto` (none when empty). False when it did not get there.
bool EnviaEmail(report::Report &r, const QString &assunto);

} // namespace MolduraTEC

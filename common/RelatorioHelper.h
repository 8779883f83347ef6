#pragma once

#include <QDate>
#include <QTextCursor>
#include <functional>
#include <memory>

class Connection;
class Dataset;
class MemoryDataset;
class QTextDocument;
class QTextEdit;
class QTextTable;

// Builds the printed rich-text reports of the browser: the page header and footer all of them
// share, and tables whose cells the calling window fills. Holds no state.
namespace RelatorioHelper {

// A report's text and the page header and footer of all its pages; the preview window takes
// the same three (TWPPreviewDlg's EditBox, Header and Footer).
struct Editor
{
    QTextEdit *body = nullptr;
    QTextDocument *header = nullptr;
    QTextDocument *footer = nullptr;
};

// One cell as the callback sees it: the cursor stands in the cell's paragraph; `width` is the
// column's share of the table in hundredths of a percent, 0 for an equal share.
struct Cell
{
    QTextCursor cursor;
    int width = 0;
};

// Called per cell, row by row, columns 1 to the column count: first the header row (row -1),
// then rows 1 to the row count.
using CellCallback = std::function<void(int row, int column, Cell &cell)>;

// The installation's logo (logo.bmp of the installation folder) at the start of the cursor's
// paragraph; nothing when there is none.
void InserirImagem(QTextCursor cursor);

// Page header: the logo (logo.bmp of the installation folder, when present), "Página <page> de
// <pages>" (unless `pageNumbers` is false), the title, the date of the last official gazette
// read from `system` row 6 with the time of issue, and an empty paragraph. Throws TecError when
// the query fails.
void InserirCabecalho(Connection &connection, const QString &title, Editor &editor,
                      bool pageNumbers = true);

// Page footer: a centred line of 70 underscores and the installation's footer text (`system`
// row 2). Throws TecError when the query fails.
void InserirRodape(Connection &connection, Editor &editor);

// Adds a bordered table at the body's caret with a header row and `rowCount` rows, filled by
// `cellCallback`; returns it, or nullptr when `rowCount` is 0 (no table at all).
QTextTable *InserirTabela(Connection &connection, Editor &editor, int rowCount, int columnCount,
                          const CellCallback &cellCallback);

// The classification chain of the current row of `qtec` (a tariff dataset), for the table
// above a printed note: the rows of table `tec` whose position is the first 4, 5... characters
// of the current position (heading, subheadings, item), then the current row itself when it is
// an Ex line (tipo above 4). Fields POSICAO, DESCRICO, II, IPI, ICMS, TIPO, DUMPING, GATT, SGPC,
// SECEX, NVE, ALADI, MERCOSUL, PIS, COFINS, NALADI, on the first record. A row with a
// convergence code takes its II from the column of `today`'s year in `convergencia`; empty
// when the code or that year's column is missing. Throws TecError when a query fails.
std::unique_ptr<MemoryDataset> ObterClassificacao(Connection &connection, const Dataset &qtec,
                                                  const QDate &today = QDate::currentDate());

} // namespace RelatorioHelper

#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

class QAbstractItemModel;

namespace report {

// The files a band report's rows can be saved as, beside the PDF of its pages.
enum class TableFormat
{
    Excel,
    Csv,
    Html,
    Text,
    Rtf
};

struct TableFilter
{
    TableFormat format;
    QString filter; // as the save dialog lists it
    QString suffix; // without the dot
};

// In the order the save dialog lists them.
const QList<TableFilter> &tableFilters();
// The filter with that dialog text, or whose suffix is `suffix`; nullptr for none.
const TableFilter *tableFilterNamed(const QString &filter);
const TableFilter *tableFilterForSuffix(const QString &suffix);

// Writes the rows of `rows`, its horizontal headings first, to `path` as `format`: Excel
// (.xlsx), CSV (separator ",", fields quoted where needed, UTF-8), an HTML table, plain text in
// aligned columns or an RTF table. `title` heads the documents that have a title (HTML, text,
// RTF). The file under that name is either the whole export or as it was: it is written beside
// it and then put in place. Throws TecError with the reason for the user.
void exportTable(const QAbstractItemModel &rows, TableFormat format, const QString &path,
                 const QString &title);

// One column of a report's rows as a table: the row field it shows, under its heading.
struct TableColumn
{
    QString field;
    QString heading;
};
// A report's rows (as its row source holds them) as the table exportTable writes: a column per
// entry of `columns`, in that order, each cell the field's value as text.
std::unique_ptr<QAbstractItemModel> tableOfRows(const QList<QVariantMap> &rows,
                                                const QList<TableColumn> &columns);

} // namespace report

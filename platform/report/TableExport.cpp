#include "platform/report/TableExport.h"

#include "platform/Error.h"
#include "platform/sheet/SheetModel.h"

#include <QAbstractItemModel>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QStringList>
#include <algorithm>

namespace report {

namespace {

// The headings, then every row, as the model shows them.
QList<QStringList> cells(const QAbstractItemModel &rows)
{
    QList<QStringList> out;
    QStringList headings;
    for (int c = 0; c < rows.columnCount(); ++c)
        headings << rows.headerData(c, Qt::Horizontal).toString();
    out << headings;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < rows.columnCount(); ++c)
            line << rows.index(r, c).data().toString();
        out << line;
    }
    return out;
}

// Quotes a field that holds a comma, a quote or a line break, or that has a space at either end,
// which some readers would trim. Quotes inside are doubled: 5" pipe becomes "5"" pipe".
QString csvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    const bool quote =
        std::any_of(text.begin(), text.end(), [](QChar ch) { return special.contains(ch); }) ||
        text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray csv(const QList<QStringList> &table)
{
    // The byte-order mark lets spreadsheet programs read the accents as UTF-8.
    QString out = QChar(0xFEFF);
    for (const QStringList &line : table) {
        QStringList fields;
        for (const QString &text : line)
            fields << csvField(text);
        out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray html(const QList<QStringList> &table, const QString &title)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                 "<title>%1</title>\n</head>\n<body>\n<h1>%1</h1>\n"
                                 "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n")
                      .arg(title.toHtmlEscaped());
    for (qsizetype r = 0; r < table.size(); ++r) {
        const QString tag = r == 0 ? QStringLiteral("th") : QStringLiteral("td");
        out += QStringLiteral("<tr>");
        // Both values go into one arg() call, which substitutes in a single pass; with chained
        // calls a cell text containing %1 or %2 would itself be filled in.
        for (const QString &text : table[r])
            out += QStringLiteral("<%1>%2</%1>").arg(tag, text.toHtmlEscaped());
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray text(const QList<QStringList> &table, const QString &title)
{
    // The widest text of each column, in UTF-16 units. A first pass over the whole table is needed
    // because the padding of the first line depends on the last.
    QList<qsizetype> widths;
    for (const QStringList &line : table)
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (widths.size() <= c)
                widths << 0;
            widths[c] = std::max(widths[c], line[c].size());
        }
    QString out = title + QStringLiteral("\n\n");
    for (const QStringList &line : table) {
        QString row;
        for (qsizetype c = 0; c < line.size(); ++c) {
            QString field = line[c];
            // One character replaces one character, so the widths measured above still hold.
            field.replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Columns are padded to their widest text plus two spaces: a widest text of 6 gives 8.
            // The last column needs no padding.
            row += c + 1 < line.size() ? field.leftJustified(widths[c] + 2) : field;
        }
        out += row.trimmed() + QLatin1Char('\n');
    }
    return out.toUtf8();
}

// RTF is 7-bit: every other character goes as \uN? (N the signed UTF-16 unit).
QString rtfEscaped(const QString &text)
{
    QString out;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + ch;
        else if (u == '\n')
            out += QStringLiteral("\\line ");
        else if (u == '\r')
            continue;
        else if (u < 0x80)
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

QByteArray rtf(const QList<QStringList> &table, const QString &title)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\\fs20\n"
                                 "{\\pard\\b\\fs28 %1\\par}\n")
                      .arg(rtfEscaped(title));
    const qsizetype columns = table.value(0).size();
    const int width = columns ? int(9600 / columns) : 9600; // twips across the page
    for (qsizetype r = 0; r < table.size(); ++r) {
        out += QStringLiteral("\\trowd\\trgaph60");
        // \cellx takes the right edge of a cell measured from the left, not its width, hence c +
        // 1: three columns end at 3200, 6400 and 9600.
        for (qsizetype c = 0; c < columns; ++c)
            out += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs"
                                  "\\cellx%1")
                       .arg(width * (c + 1));
        out += QLatin1Char('\n');
        for (const QString &field : table[r])
            out += (r == 0 ? QStringLiteral("\\pard\\intbl{\\b %1}\\cell ")
                           : QStringLiteral("\\pard\\intbl %1\\cell "))
                       .arg(rtfEscaped(field));
        out += QStringLiteral("\\row\n");
    }
    out += QStringLiteral("\\pard\\par\n}\n");
    // Loses nothing, since rtfEscaped() has left only 7-bit characters in the title and the cells.
    return out.toLatin1();
}

void excel(const QList<QStringList> &table, const QString &path)
{
    sheet::SheetModel planilha;
    // The sheet counts rows and columns from 1, so table[0][0] goes to row 1, column 1.
    for (qsizetype r = 0; r < table.size(); ++r)
        for (qsizetype c = 0; c < table[r].size(); ++c)
            planilha.setText(int(r) + 1, int(c) + 1, table[r][c]);
    const qsizetype columns = table.value(0).size();
    // With no columns there is no heading range to format, but the empty workbook is still saved.
    if (columns == 0) {
        planilha.save(path);
        return;
    }
    sheet::CellFormat titulo;
    titulo.bold = true;
    planilha.setFormat({1, 1, 1, int(columns)}, titulo);
    for (qsizetype c = 0; c < columns; ++c) {
        qsizetype width = 0;
        for (const QStringList &line : table)
            width = std::max(width, line.value(c).size());
        // The longest text plus 2, with the text capped at 80 so that one long cell does not
        // stretch the column: 12 characters give 14, 200 give 82.
        planilha.setColumnWidth(int(c) + 1, int(c) + 1, double(std::min<qsizetype>(width, 80) + 2));
    }
    planilha.save(path);
}

void write(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The
    // conditions run in order, so a failed open or a short write throws before commit() and leaves
    // the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TecError(QString::fromUtf8("Não foi possível gravar o arquivo %1: %2")
                           .arg(path, file.errorString()));
}

} // namespace

const QList<TableFilter> &tableFilters()
{
    // Built on the first call and kept until the program ends, so the pointers the two lookups
    // return stay valid.
    static const QList<TableFilter> filters{
        {TableFormat::Excel, QStringLiteral("Planilha do Excel (*.xlsx)"), QStringLiteral("xlsx")},
        {TableFormat::Csv, QString::fromUtf8("Texto separado por vírgulas (*.csv)"),
         QStringLiteral("csv")},
        {TableFormat::Html, QString::fromUtf8("Página HTML (*.html)"), QStringLiteral("html")},
        {TableFormat::Text, QStringLiteral("Texto simples (*.txt)"), QStringLiteral("txt")},
        {TableFormat::Rtf, QStringLiteral("Documento RTF (*.rtf)"), QStringLiteral("rtf")}};
    return filters;
}

const TableFilter *tableFilterNamed(const QString &filter)
{
    for (const TableFilter &f : tableFilters())
        if (f.filter == filter)
            return &f;
    return nullptr;
}

const TableFilter *tableFilterForSuffix(const QString &suffix)
{
    // "XLSX" matches as well as "xlsx", but a suffix passed with its dot does not.
    for (const TableFilter &f : tableFilters())
        if (f.suffix.compare(suffix, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

void exportTable(const QAbstractItemModel &rows, TableFormat format, const QString &path,
                 const QString &title)
{
    // Every format starts from this copy; the title is passed on only to HTML, text and RTF.
    const QList<QStringList> table = cells(rows);
    switch (format) {
    case TableFormat::Excel:
        excel(table, path);
        return;
    case TableFormat::Csv:
        write(path, csv(table));
        return;
    case TableFormat::Html:
        write(path, html(table, title));
        return;
    case TableFormat::Text:
        write(path, text(table, title));
        return;
    case TableFormat::Rtf:
        write(path, rtf(table, title));
        return;
    }
}

std::unique_ptr<QAbstractItemModel> tableOfRows(const QList<QVariantMap> &rows,
                                                const QList<TableColumn> &columns)
{
    // The columns must exist before their headings can be set, and they keep the headings in place
    // when there are no rows.
    auto table = std::make_unique<QStandardItemModel>(0, int(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        table->setHeaderData(c, Qt::Horizontal, columns[c].heading);
    for (const QVariantMap &row : rows) {
        QList<QStandardItem *> cells;
        // The lookup is case-sensitive, so column.field must be spelled as the row's key. A
        // missing field gives an empty cell, which keeps later cells under their own headings.
        for (const TableColumn &column : columns)
            cells << new QStandardItem(row.value(column.field).toString()); // owned by the table
        table->appendRow(cells);
    }
    return table;
}

} // namespace report

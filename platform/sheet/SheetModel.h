#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <map>
#include <optional>

namespace sheet {

// A rectangle of cells, rows and columns counted from 1 (A is column 1).
struct Range
{
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    // From two cell names such as "B15" and "L15"; an invalid range (row 0) for a name that is
    // not a column letter followed by a row number.
    static Range fromNames(const QString &first, const QString &last);
    static Range cell(int row, int column) { return {row, column, row, column}; }

    bool isValid() const;
    bool contains(int row, int column) const;
    bool contains(const Range &other) const;
    bool intersects(const Range &other) const;
    // "C1:L1", or "B5" for one cell.
    QString name() const;
    bool operator==(const Range &) const = default;
};

// A cell name ("B15") from its row and column.
QString cellName(int row, int column);

// How one cell looks. A cell without a format has the workbook's default.
struct CellFormat
{
    QString fontName;    // empty: the default font
    double fontSize = 0; // points; 0: the default size
    bool bold = false;
    // Thin lines on the four sides, in this colour; none when invalid.
    QColor borderColor;
    bool text = false; // the number format "@": what is typed stays text
    Qt::Alignment alignment;
    bool wrap = false;

    bool operator==(const CellFormat &) const = default;
};

// Page set-up as it prints.
struct PageSetup
{
    bool landscape = false;
    bool a4 = true; // A4, else the spreadsheet program's default paper
    int scale = 100;
    // Margins in inches.
    double left = 0.7, right = 0.7, top = 0.75, bottom = 0.75;
    bool printGridlines = false;
};

// One worksheet held in memory: text cells, merged ranges, cell formats, column widths and
// the page set-up, saved as an .xlsx workbook with libxlsxwriter. It offers what the exports
// do to a template: write texts, merge, clear a rectangle, draw borders, save under a name.
class SheetModel
{
public:
    explicit SheetModel(const QString &name = QStringLiteral("Plan1"));

    const QString &name() const { return m_name; }

    void setText(int row, int column, const QString &text);
    // Empty for a cell without text.
    QString text(int row, int column) const;

    // Merges the rectangle into one cell that shows the text of its top left cell. Merging a
    // range again changes nothing; an earlier merge that overlaps the new one gives way to it,
    // so no two merged ranges ever share a cell (a workbook with such ranges is damaged).
    void merge(const Range &range);
    // In the order they were made.
    QList<Range> merges() const;

    void setFormat(const Range &range, const CellFormat &format);
    std::optional<CellFormat> format(int row, int column) const;
    // Texts, formats and merged ranges of the rectangle are gone; a merged range that reaches
    // into it is split up.
    void clear(const Range &range);
    // Thin lines of that colour around every cell of the rectangle.
    void setBorders(const Range &range, const QColor &color);

    // Width in characters of the default font.
    void setColumnWidth(int firstColumn, int lastColumn, double width);
    // The format of the columns' cells that have none of their own, as a spreadsheet program
    // gives a value typed into a formatted column.
    void setColumnFormat(int firstColumn, int lastColumn, const CellFormat &format);
    void setColumnHidden(int column, bool hidden);
    PageSetup &pageSetup() { return m_page; }
    const PageSetup &pageSetup() const { return m_page; }

    // Writes the workbook to a new file beside `path` and then puts it in place, so that a
    // failure never leaves a half-written file under that name. Throws TecError with the
    // reason for the user.
    void save(const QString &path) const;

private:
    struct Column
    {
        int first;
        int last;
        double width;
    };
    struct ColumnFormat
    {
        int first;
        int last;
        CellFormat format;
    };
    const CellFormat *formatAt(int row, int column) const;
    static quint64 key(int row, int column) { return (quint64(row) << 32) | quint32(column); }

    QString m_name;
    QMap<quint64, QString> m_texts; // by row, then column
    QMap<quint64, CellFormat> m_formats;
    void unmerge(const Range &range);  // the merges that reach into the range
    std::map<int, Range> m_merges;     // by the order they were made
    QHash<quint64, int> m_mergedCells; // cell -> its merge
    int m_nextMerge = 0;
    QList<Column> m_widths;
    QList<ColumnFormat> m_columnFormats;
    QList<int> m_hidden;
    PageSetup m_page;
};

} // namespace sheet

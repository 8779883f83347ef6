/*
 * Keeps a sheet in memory as sparse texts, formats, merged ranges and column settings, with rows
 * and columns counted from 1, and writes it as an xlsx workbook on demand. The setters touch only
 * the model; save() reads it without changing it, so it can be called again after further edits.
 * Saving fills a temporary workbook with columns, then single cells, then merged ranges and the
 * page setup, and finally renames it over the target. A failure reported on the way is thrown as a
 * TecError before the target is replaced.
 */
#include "platform/sheet/SheetModel.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <xlsxwriter.h>

namespace sheet {

namespace {

// Letters are digits from 1 to 26 without a zero, so "AB" is 1 * 26 + 2 = 28. The caller must pass
// letters only.
int columnNumber(const QString &letters)
{
    int column = 0;
    for (const QChar c : letters)
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    return column;
}

// Inverse of columnNumber(). Taking 1 off before each division makes up for the missing zero: 28
// gives 27 % 26 = 1, "B", then 27 / 26 = 1 gives "A", hence "AB". Without it 26 would not come out
// as "Z". Zero or less gives an empty string.
QString columnLetters(int column)
{
    QString letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar('A' + (column - 1) % 26));
    return letters;
}

// Checks the form only, not the size limits of a sheet. Row 0 and names with "$" are refused, and
// seven digits at most keep toInt() from overflowing. On failure row and column are left as they
// were.
bool parseCell(const QString &name, int &row, int &column)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z]{1,3})([1-9][0-9]{0,6})$"));
    const QRegularExpressionMatch m = pattern.match(name.trimmed());
    if (!m.hasMatch())
        return false;
    column = columnNumber(m.captured(1));
    row = m.captured(2).toInt();
    return true;
}

// The mask drops alpha, as the library expects plain 0xRRGGBB.
lxw_color_t toLxw(const QColor &color)
{
    const lxw_color_t rgb = color.rgb() & 0xFFFFFF;
    // 0 means "automatic" to the library; black has a code of its own.
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

// The permissions a new file of the user gets (0666 less the umask), or those of the file it
// replaces.
QFile::Permissions permissionsFor(const QString &path)
{
    if (QFileInfo::exists(path))
        return QFile::permissions(path);
    // umask() tells the old mask only while setting a new one, so it is set to 0 and put back at
    // once. A mask of 022 gives 0666 & ~022 = 0644: the owner reads and writes, the others read.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions p;
    const std::pair<mode_t, QFile::Permissions> bits[] = {
        {S_IRUSR, QFile::ReadOwner | QFile::ReadUser},
        {S_IWUSR, QFile::WriteOwner | QFile::WriteUser},
        {S_IRGRP, QFile::ReadGroup},
        {S_IWGRP, QFile::WriteGroup},
        {S_IROTH, QFile::ReadOther},
        {S_IWOTH, QFile::WriteOther}};
    for (const auto &[bit, flags] : bits) {
        if (mode & bit)
            p |= flags;
    }
    return p;
}

// Comes into play when save() leaves by an exception; on the normal path save() releases the
// workbook and closes it itself to see the result.
struct WorkbookCloser
{
    void operator()(lxw_workbook *wb) const
    {
        if (wb)
            workbook_close(wb);
    }
};

} // namespace

// The corners may come in any order: "C5" and "A2" give A2:C5, because rows and columns are
// swapped independently. If either name cannot be read, the result is all zeros, which isValid()
// refuses.
Range Range::fromNames(const QString &first, const QString &last)
{
    Range r;
    if (!parseCell(first, r.firstRow, r.firstColumn) || !parseCell(last, r.lastRow, r.lastColumn))
        return Range{0, 0, 0, 0};
    if (r.firstRow > r.lastRow)
        std::swap(r.firstRow, r.lastRow);
    if (r.firstColumn > r.lastColumn)
        std::swap(r.firstColumn, r.lastColumn);
    return r;
}

bool Range::isValid() const
{
    return firstRow >= 1 && firstColumn >= 1 && lastRow >= firstRow && lastColumn >= firstColumn;
}

bool Range::contains(int row, int column) const
{
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
}

// For rectangles it is enough that two opposite corners lie inside.
bool Range::contains(const Range &o) const
{
    return contains(o.firstRow, o.firstColumn) && contains(o.lastRow, o.lastColumn);
}

// Both ends are inclusive, so ranges that share a single cell intersect, while A1:B2 and C1:D2,
// which only lie side by side, do not.
bool Range::intersects(const Range &o) const
{
    return firstRow <= o.lastRow && o.firstRow <= lastRow && firstColumn <= o.lastColumn &&
           o.firstColumn <= lastColumn;
}

QString Range::name() const
{
    const QString first = cellName(firstRow, firstColumn);
    if (firstRow == lastRow && firstColumn == lastColumn)
        return first;
    return first + QLatin1Char(':') + cellName(lastRow, lastColumn);
}

QString cellName(int row, int column)
{
    return columnLetters(column) + QString::number(row);
}

SheetModel::SheetModel(const QString &name) : m_name(name) {}

void SheetModel::setText(int row, int column, const QString &text)
{
    if (row < 1 || column < 1)
        throw TecError(QStringLiteral("Célula inválida: linha %1, coluna %2").arg(row).arg(column));
    // An empty text removes the entry, so m_texts holds only cells that have something to show,
    // and save() can treat the rest as blank.
    if (text.isEmpty())
        m_texts.remove(key(row, column));
    else
        m_texts.insert(key(row, column), text);
}

QString SheetModel::text(int row, int column) const
{
    return m_texts.value(key(row, column));
}

// Keeps two structures in step: m_merges maps an id to its range, and m_mergedCells maps each
// covered cell to that id. Merged ranges never overlap, since those in the way are dissolved
// first: merging B2:C3 over an existing A1:B2 leaves B2:C3 alone. Repeating an existing merge
// changes nothing.
void SheetModel::merge(const Range &range)
{
    if (!range.isValid())
        throw TecError(QStringLiteral("Intervalo inválido para mesclar"));
    const auto known = m_mergedCells.constFind(key(range.firstRow, range.firstColumn));
    if (known != m_mergedCells.cend() && m_merges.at(*known) == range)
        return;
    unmerge(range);
    const int id = m_nextMerge++;
    m_merges.emplace(id, range);
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            m_mergedCells.insert(key(row, column), id);
    }
}

// Dissolves each merged range that the given one touches, in full, even where it reaches outside.
// Texts and formats stay.
void SheetModel::unmerge(const Range &range)
{
    QList<int> gone;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            const auto it = m_mergedCells.constFind(key(row, column));
            // A merged range is met once per shared cell but may be listed only once, because at()
            // below would throw for an id already erased.
            if (it != m_mergedCells.cend() && !gone.contains(*it))
                gone << *it;
        }
    }
    for (const int id : std::as_const(gone)) {
        const Range r = m_merges.at(id);
        for (int row = r.firstRow; row <= r.lastRow; ++row) {
            for (int column = r.firstColumn; column <= r.lastColumn; ++column)
                m_mergedCells.remove(key(row, column));
        }
        m_merges.erase(id);
    }
}

QList<Range> SheetModel::merges() const
{
    QList<Range> out;
    out.reserve(qsizetype(m_merges.size()));
    for (const auto &[id, range] : m_merges)
        out << range;
    return out;
}

void SheetModel::setFormat(const Range &range, const CellFormat &format)
{
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            m_formats.insert(key(row, column), format);
    }
}

// Gives only a format set on the cell itself. Formats inherited from the column are found by
// formatAt().
std::optional<CellFormat> SheetModel::format(int row, int column) const
{
    const auto it = m_formats.constFind(key(row, column));
    if (it == m_formats.cend())
        return std::nullopt;
    return *it;
}

// Column widths and column formats stay. A merged range that is only partly inside is dissolved as
// a whole.
void SheetModel::clear(const Range &range)
{
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            m_texts.remove(key(row, column));
            m_formats.remove(key(row, column));
        }
    }
    unmerge(range);
}

void SheetModel::setBorders(const Range &range, const QColor &color)
{
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        // operator[] creates a default format where the cell has none, so an empty cell gets its
        // border too and save() writes it as a formatted blank. Existing fonts and alignments are
        // kept.
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            m_formats[key(row, column)].borderColor = color;
    }
}

// Spans are collected as given. Where they overlap, save() lets the later one win.
void SheetModel::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    m_widths << Column{firstColumn, lastColumn, width};
}

void SheetModel::setColumnFormat(int firstColumn, int lastColumn, const CellFormat &format)
{
    m_columnFormats << ColumnFormat{firstColumn, lastColumn, format};
}

// The cell's own format replaces that of the column entirely; the two are not mixed. The pointer
// leads into the model's containers and must not be kept across a change of the formats.
const CellFormat *SheetModel::formatAt(int row, int column) const
{
    const auto it = m_formats.constFind(key(row, column));
    if (it != m_formats.cend())
        return &*it;
    for (const ColumnFormat &c : m_columnFormats) {
        if (column >= c.first && column <= c.last)
            return &c.format;
    }
    return nullptr;
}

void SheetModel::setColumnHidden(int column, bool hidden)
{
    // Removing first keeps a column from being listed twice when it is hidden repeatedly.
    m_hidden.removeAll(column);
    if (hidden)
        m_hidden << column;
}

void SheetModel::save(const QString &path) const
{
    const QFileInfo target(path);
    // Builds the error for the caller to throw. Both texts go into one arg() call, so a "%2"
    // within the path is not taken for a placeholder.
    const auto failure = [&path](const QString &reason) {
        return TecError(QStringLiteral("Não foi possível gravar o arquivo\n%1\n\n%2")
                            .arg(QDir::toNativeSeparators(path), reason));
    };
    if (target.isDir())
        throw failure(QStringLiteral("Já existe uma pasta com esse nome."));
    if (target.exists() && !target.isWritable())
        throw failure(QStringLiteral("O arquivo existente não pode ser alterado."));

    // The workbook goes to a file of its own in the same folder and replaces the target only
    // when it is complete.
    QTemporaryFile temporary(
        target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporary.open())
        throw failure(temporary.errorString());
    // Only the unique name is needed from here on, as the library opens the file by itself.
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

    // Declared after the temporary file and so destroyed before it: when an exception is thrown,
    // closing the workbook may still write the file, and the temporary's destructor then removes
    // it.
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new(temporaryName.constData()));
    if (!workbook)
        throw failure(QStringLiteral("Memória insuficiente."));
    lxw_worksheet *ws = workbook_add_worksheet(workbook.get(), m_name.toUtf8().constData());
    if (!ws)
        throw failure(QStringLiteral("Nome de planilha inválido."));

    // Equal formats share one library object, found by value, so a thousand bordered cells do not
    // create a thousand formats. The objects belong to the workbook and go with it. No format
    // gives a null pointer, which the library reads as its default.
    QList<std::pair<CellFormat, lxw_format *>> formats;
    const auto lxwFormat = [&](const CellFormat *f) -> lxw_format * {
        if (!f)
            return nullptr;
        for (const auto &[known, made] : std::as_const(formats)) {
            if (known == *f)
                return made;
        }
        lxw_format *made = workbook_add_format(workbook.get());
        if (!f->fontName.isEmpty())
            format_set_font_name(made, f->fontName.toUtf8().constData());
        if (f->fontSize > 0)
            format_set_font_size(made, f->fontSize);
        if (f->bold)
            format_set_bold(made);
        if (f->borderColor.isValid()) {
            format_set_border(made, LXW_BORDER_THIN);
            format_set_border_color(made, toLxw(f->borderColor));
        }
        // "@" is the text number format, with which Excel leaves digits typed into the cell as
        // text.
        if (f->text)
            format_set_num_format(made, "@");
        if (f->alignment & Qt::AlignLeft)
            format_set_align(made, LXW_ALIGN_LEFT);
        else if (f->alignment & Qt::AlignHCenter)
            format_set_align(made, LXW_ALIGN_CENTER);
        else if (f->alignment & Qt::AlignRight)
            format_set_align(made, LXW_ALIGN_RIGHT);
        if (f->alignment & Qt::AlignTop)
            format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
        else if (f->alignment & Qt::AlignVCenter)
            format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        else if (f->alignment & Qt::AlignBottom)
            format_set_align(made, LXW_ALIGN_VERTICAL_BOTTOM);
        if (f->wrap)
            format_set_text_wrap(made);
        formats << std::pair{*f, made};
        return made;
    };
    const auto formatAt = [&](int row, int column) {
        return lxwFormat(this->formatAt(row, column));
    };
    const auto check = [&](lxw_error error) {
        if (error != LXW_NO_ERROR)
            throw failure(QString::fromUtf8(lxw_strerror(error)));
    };

    // Widths and column formats go out per run of columns that share both.
    QList<int> edges;
    // Each span adds its first column and the one after its last. Widths for 1 to 3 and a format
    // for 2 to 5 give 1, 2, 4 and 6, hence the runs 1 to 1, 2 to 3 and 4 to 5. Within a run no
    // setting changes, so testing its first column is enough.
    for (const Column &c : m_widths)
        edges << c.first << c.last + 1;
    for (const ColumnFormat &c : m_columnFormats)
        edges << c.first << c.last + 1;
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (int i = 0; i + 1 < edges.size(); ++i) {
        const int first = edges[i];
        const int last = edges[i + 1] - 1;
        // The library wants a width with each call, so a run that has only a format passes the
        // default.
        double width = LXW_DEF_COL_WIDTH;
        bool sized = false;
        for (const Column &c : m_widths) {
            if (first >= c.first && first <= c.last) {
                width = c.width;
                sized = true;
            }
        }
        const CellFormat *format = nullptr;
        for (const ColumnFormat &c : m_columnFormats) {
            if (first >= c.first && first <= c.last)
                format = &c.format;
        }
        if (sized || format)
            check(worksheet_set_column(ws, lxw_col_t(first - 1), lxw_col_t(last - 1), width,
                                       lxwFormat(format)));
    }
    for (const int column : m_hidden) {
        lxw_row_col_options hidden{};
        hidden.hidden = 1;
        double width = LXW_DEF_COL_WIDTH;
        for (const Column &c : m_widths) {
            if (column >= c.first && column <= c.last)
                width = c.width;
        }
        check(worksheet_set_column_opt(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), width,
                                       formatAt(1, column), &hidden));
    }

    // Merged cells are left to the last loop. A text stored under a merged range but not in its
    // top left cell stays in the model and is not written.
    const auto inMerge = [this](int row, int column) {
        return m_mergedCells.contains(key(row, column));
    };
    // Cells outside the merged ranges: texts with their formats, then formatted empty cells.
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        // The key holds the row in its upper 32 bits and the column in the lower ones. The library
        // counts from 0, hence the - 1 on both.
        const int row = int(it.key() >> 32);
        const int column = int(it.key() & 0xFFFFFFFF);
        if (!inMerge(row, column))
            check(worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                         it.value().toUtf8().constData(), formatAt(row, column)));
    }
    for (auto it = m_formats.cbegin(); it != m_formats.cend(); ++it) {
        const int row = int(it.key() >> 32);
        const int column = int(it.key() & 0xFFFFFFFF);
        if (!m_texts.contains(it.key()) && !inMerge(row, column))
            check(worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                        formatAt(row, column)));
    }
    // Each merged range shows its top left text; its other cells keep their own formats.
    for (const auto &[id, r] : m_merges) {
        check(worksheet_merge_range(ws, lxw_row_t(r.firstRow - 1), lxw_col_t(r.firstColumn - 1),
                                    lxw_row_t(r.lastRow - 1), lxw_col_t(r.lastColumn - 1),
                                    text(r.firstRow, r.firstColumn).toUtf8().constData(),
                                    formatAt(r.firstRow, r.firstColumn)));
        // worksheet_merge_range() fills the whole range with the top left format, so the other
        // cells' formats must be written after it. The top left cell is skipped because a blank
        // would wipe out its text.
        for (int row = r.firstRow; row <= r.lastRow; ++row) {
            for (int column = r.firstColumn; column <= r.lastColumn; ++column) {
                lxw_format *f = formatAt(row, column);
                if (f && (row != r.firstRow || column != r.firstColumn))
                    check(worksheet_write_blank(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), f));
            }
        }
    }

    if (m_page.landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    if (m_page.a4)
        worksheet_set_paper(ws, 9);
    worksheet_set_print_scale(ws, uint16_t(m_page.scale));
    // The library takes the margins in inches.
    worksheet_set_margins(ws, m_page.left, m_page.right, m_page.top, m_page.bottom);
    worksheet_gridlines(ws,
                        m_page.printGridlines ? LXW_SHOW_ALL_GRIDLINES : LXW_SHOW_SCREEN_GRIDLINES);

    // This call writes the file, so its result decides whether the target may be replaced. It
    // frees the workbook even on failure, so the pointer must give it up first or it would be
    // closed twice.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw failure(QString::fromUtf8(lxw_strerror(closed)));
    // Temporary files are created for the owner alone. This must come before the rename, so that
    // the target's permissions can still be read from the old file.
    QFile::setPermissions(temporary.fileName(), permissionsFor(path));
    // Both names are in the same folder, so the rename replaces an existing target in one step and
    // needs no copying.
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0)
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    temporary.setAutoRemove(false); // it is the target now
}

} // namespace sheet

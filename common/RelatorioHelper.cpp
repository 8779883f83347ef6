/*
 * Fills the parts of a printed report: logo, header, footer and tables go into the documents of an
 * Editor, and ObterClassificacao gathers the tariff rows to be shown. The header and footer are
 * built paragraph by paragraph through Paragraphs, whose cursors are passed by value to the small
 * insert functions. Fixed texts are read from table system at each call. Tables get their content
 * from a callback, which can also choose the column widths.
 */
#include "common/RelatorioHelper.h"

#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/MemoryDataset.h"
#include "platform/richtext/PageFields.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QUrl>
#include <vector>

namespace RelatorioHelper {
namespace {

constexpr int FullWidth = 10000; // hundredths of a percent

QString systemText(Connection &connection, int cod)
{
    return connection.value(QStringLiteral("SELECT conteudo FROM system WHERE cod = ?"), {cod})
        .toString();
}

QTextCharFormat FormatarFonte(qreal points, bool bold = false)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// Adds paragraphs after a document's last one; the first of them takes an empty document's own
// paragraph.
class Paragraphs
{
public:
    // Emptiness is tested once, here. If it were tested at each append, a first paragraph left
    // empty, such as the logo's when there is no logo, would be taken again by the next one.
    explicit Paragraphs(QTextDocument *document)
        : m_document(document), m_reuseFirst(document->isEmpty())
    {}

    // Returns a cursor inside the new paragraph. The empty character format keeps the font of the
    // paragraph before from carrying over.
    QTextCursor append(Qt::Alignment alignment)
    {
        QTextCursor cursor(m_document);
        cursor.movePosition(QTextCursor::End);
        QTextBlockFormat paragraph;
        paragraph.setAlignment(alignment);
        if (std::exchange(m_reuseFirst, false))
            cursor.setBlockFormat(paragraph);
        else
            cursor.insertBlock(paragraph, QTextCharFormat());
        return cursor;
    }

private:
    QTextDocument *m_document;
    bool m_reuseFirst;
};

void InserirNuremoPagina(QTextCursor cursor, const QTextCharFormat &format)
{
    cursor.insertText(QString::fromUtf8("Página "), format);
    // Number and count go in as fields, not as digits, because one header document serves pages
    // with different numbers.
    PageFields::insert(cursor, PageFields::Kind::PageNumber, format);
    cursor.insertText(QStringLiteral(" de "), format);
    PageFields::insert(cursor, PageFields::Kind::PageCount, format);
}

void InserirTitulo(const QString &text, QTextCursor cursor, const QTextCharFormat &format)
{
    cursor.insertText(text, format);
}

// `count` characters inserted at `position` of the cursor's paragraph, or at its end when the
// paragraph is shorter.
void insertAt(QTextCursor cursor, int position, const QString &text, const QTextCharFormat &f)
{
    const QTextBlock block = cursor.block();
    // length() counts the paragraph's end mark too, so length() - 1 is the place behind the last
    // character. With 34 characters and position 40, min(40, 34) inserts at 34.
    cursor.setPosition(block.position() + std::min(position, block.length() - 1));
    cursor.insertText(text, f);
}

void InserirSepardor(QTextCursor cursor, int position, int count)
{
    insertAt(cursor, position, QString(count, QLatin1Char(' ')), QTextCharFormat());
}

void InserirAtualizadoAte(Connection &connection, QTextCursor cursor, const QTextCharFormat &format)
{
    cursor.insertText(QString::fromUtf8("Atualizado até o D.O.U. ") + systemText(connection, 6),
                      format);
    // The fixed words take 24 characters. With a text of ten the line is 34 long, so the 30 blanks
    // go in at 34 and the time of issue follows at 64, each at the end of the line as it then
    // stands. The order of the two calls matters: the blanks have to be there first.
    InserirSepardor(cursor, 40, 30);
    const QDateTime now = QDateTime::currentDateTime();
    insertAt(cursor, 70,
             QStringLiteral("Emitido em  %1   %2")
                 .arg(now.toString(QStringLiteral("dd/MM/yyyy")),
                      now.toString(QStringLiteral("HH:mm:ss"))),
             format);
}

void InserirTexto(const QString &text, QTextCursor cursor, const QTextCharFormat &format)
{
    cursor.insertText(text, format);
}

// Columns the callback left alone share the table equally; the last one takes what is left.
QList<QTextLength> columnWidths(const std::vector<int> &chosen)
{
    const int columns = int(chosen.size());
    QList<QTextLength> widths;
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        int width = chosen[c];
        // Three columns left alone get 3333, 3333 and 3334, so the rounding loss goes to the last.
        // With 5000 chosen for the first, the others get 3333 and 1667. When the earlier columns
        // already use up the full width, a last column left alone gets 0.
        if (width <= 0)
            width = c == columns - 1 ? std::max(0, FullWidth - used) : FullWidth / columns;
        used += width;
        widths << QTextLength(QTextLength::PercentageLength, width / 100.0);
    }
    return widths;
}

// A tariff row's field by name; invalid when the row has no such field.
using RowValue = std::function<QVariant(const QString &field)>;

QString convergenceRate(Connection &connection, const QString &code, const QString &yearColumn)
{
    // All columns are selected and the year's column is looked for in the result, since naming a
    // column the table lacks would make the statement fail.
    QSqlQuery query =
        connection.select(QStringLiteral("SELECT * FROM convergencia WHERE cod = ?"), {code});
    // A year the table has no column for yet counts as empty, like a missing code.
    const int column = query.record().indexOf(yearColumn);
    return column >= 0 && query.next() ? query.value(column).toString() : QString();
}

// The values are matched by position with the 16 field names in ObterClassificacao, so both lists
// must change together. A row with a code in conv takes its II from convergencia, even when that
// comes back empty; its own ii is used only when conv is blank.
QVariantList classificationRecord(Connection &connection, const RowValue &value,
                                  const QString &yearColumn)
{
    const QString conv = value(QStringLiteral("conv")).toString().trimmed();
    const QVariant ii = conv.isEmpty() ? value(QStringLiteral("ii"))
                                       : QVariant(convergenceRate(connection, conv, yearColumn));
    QVariantList record{value(QStringLiteral("posicao")), value(QStringLiteral("descricao")), ii};
    for (const char *field : {"ipi", "icms", "tipo", "dumping", "gatt", "sgpc", "secex", "nve",
                              "aladi", "mercosul", "pis", "confins", "naladi"})
        record << value(QLatin1String(field));
    return record;
}

} // namespace

void InserirImagem(QTextCursor cursor)
{
    // The file name is appended directly, so GetTecFolder() has to end with a slash. A logo that
    // is missing or cannot be read inserts nothing.
    const QString path = GetTecFolder() + QStringLiteral("logo.bmp");
    const QImage logo(path);
    if (!QFileInfo::exists(path) || logo.isNull())
        return;
    // Kept in the document itself, so every copy made for printing still shows it.
    const QUrl name(QStringLiteral("tec-logo"));
    // The image is found again by this name, so the resource and the image format must use the
    // same one.
    cursor.document()->addResource(QTextDocument::ImageResource, name, logo);
    QTextImageFormat image;
    image.setName(name.toString());
    image.setWidth(logo.width());
    image.setHeight(logo.height());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.insertImage(image);
}

// Each append starts a new paragraph, so the order of the calls is the order on the page: logo,
// page number if asked for, title, dates. The last paragraph stays empty and keeps a gap below the
// header.
void InserirCabecalho(Connection &connection, const QString &title, Editor &editor,
                      bool pageNumbers)
{
    Paragraphs header(editor.header);
    const QTextCharFormat arial10 = FormatarFonte(10);
    InserirImagem(header.append(Qt::AlignLeft));
    if (pageNumbers)
        InserirNuremoPagina(header.append(Qt::AlignRight), arial10);
    InserirTitulo(title, header.append(Qt::AlignHCenter), FormatarFonte(12, true));
    InserirAtualizadoAte(connection, header.append(Qt::AlignHCenter), arial10);
    header.append(Qt::AlignLeft);
}

void InserirRodape(Connection &connection, Editor &editor)
{
    Paragraphs footer(editor.footer);
    // The row of underscores is the rule above the footer text, in the document's default font.
    footer.append(Qt::AlignHCenter).insertText(QString(70, QLatin1Char('_')));
    InserirTexto(systemText(connection, 2), footer.append(Qt::AlignHCenter), FormatarFonte(8));
}

QTextTable *InserirTabela(Connection &, Editor &editor, int rowCount, int columnCount,
                          const CellCallback &cellCallback)
{
    // Without data rows there is no table at all, not even its heading, so callers must expect a
    // null result.
    if (rowCount <= 0 || columnCount <= 0)
        return nullptr;
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));

    QTextCursor caret = editor.body->textCursor();
    // One row more than asked for holds the headings.
    QTextTable *table = caret.insertTable(rowCount + 1, columnCount, format);
    std::vector<int> widths(columnCount, 0);
    for (int row = 0; row <= rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            Cell cell{table->cellAt(row, column).firstCursorPosition()};
            // The callback gets -1 as the row of the headings, then 1 to rowCount, with columns
            // counted from 1. For two rows and three columns it runs nine times, row by row.
            cellCallback(row == 0 ? -1 : row, column + 1, cell);
            // The first positive width given for a column holds, so a width set in the heading
            // cell is not changed by the rows below. It is capped at the full width.
            if (cell.width > 0 && widths[column] == 0)
                widths[column] = std::min(cell.width, FullWidth);
        }
    }
    // The widths are known only after the callback has seen every cell, so the format is set a
    // second time.
    format.setColumnWidthConstraints(columnWidths(widths));
    table->setFormat(format);
    // Moves the editor's cursor behind the table; otherwise what is inserted next could land
    // inside it.
    caret.setPosition(table->lastPosition() + 1);
    editor.body->setTextCursor(caret);
    return table;
}

// Returns the chain of tariff rows above the current one, from the shortest code to the full one.
// The result is open but has no records when the caller's dataset is closed or has no current row.
std::unique_ptr<MemoryDataset> ObterClassificacao(Connection &connection, const Dataset &qtec,
                                                  const QDate &today)
{
    auto auxrep = std::make_unique<MemoryDataset>(
        QStringList{"POSICAO", "DESCRICO", "II", "IPI", "ICMS", "TIPO", "DUMPING", "GATT", "SGPC",
                    "SECEX", "NVE", "ALADI", "MERCOSUL", "PIS", "COFINS", "NALADI"});
    auxrep->open();
    if (!qtec.isActive() || qtec.recNo() == 0)
        return auxrep;

    // The last three digits of the year, filled with zeros: 2011 gives "x011".
    const QString yearColumn =
        QStringLiteral("x%1").arg(today.year() % 1000, 3, 10, QLatin1Char('0'));
    const RowValue current = [&qtec](const QString &field) {
        return qtec.fieldIndex(field) >= 0 ? qtec.field(field).value() : QVariant();
    };
    // Looked up on the table itself, so the caller's dataset keeps its current row.
    const QString position = current(QStringLiteral("posicao")).toString();
    QSqlQuery chain = connection.prepare(
        QStringLiteral("SELECT * FROM tec WHERE posicao = ? ORDER BY c LIMIT 1"));
    // Looks up each beginning of the code from four characters on, so a code of eight takes five
    // lookups, the last for the full code. A beginning without a row is passed over, and a code
    // shorter than four adds nothing.
    for (int n = 4; n <= position.size(); ++n) {
        chain.addBindValue(position.left(n));
        connection.exec(chain);
        if (!chain.next())
            continue;
        const QSqlRecord row = chain.record();
        auxrep->appendRecord(classificationRecord(
            connection, [&row](const QString &field) { return row.value(field); }, yearColumn));
    }
    // The lookup takes one row for each code, the first by c. Here the caller's current row is
    // added from its own fields, behind the chain. A tipo that is empty or missing counts as 0 and
    // adds nothing.
    if (current(QStringLiteral("tipo")).toInt() > 4)
        auxrep->appendRecord(classificationRecord(connection, current, yearColumn));
    // Appending leaves the position to the dataset, so the caller is put on the first record.
    auxrep->first();
    return auxrep;
}

} // namespace RelatorioHelper

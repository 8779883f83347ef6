#include "common/RelatorioHelper.h"

#include "common/VelmTools.h"
#include "platform/Error.h"
#include "platform/richtext/PageFields.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QUrl>
#include <vector>

namespace RelatorioHelper {
namespace {

constexpr int FullWidth = 10000; // hundredths of a percent

QString systemText(const QSqlDatabase &connection, int cod)
{
    QSqlQuery query(connection);
    query.prepare(QStringLiteral("SELECT conteudo FROM system WHERE cod = ?"));
    query.addBindValue(cod);
    if (!query.exec())
        throw TecError(query.lastError().text());
    return query.next() ? query.value(0).toString() : QString();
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
    explicit Paragraphs(QTextDocument *document)
        : m_document(document), m_reuseFirst(document->isEmpty())
    {}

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
    cursor.setPosition(block.position() + std::min(position, block.length() - 1));
    cursor.insertText(text, f);
}

void InserirSepardor(QTextCursor cursor, int position, int count)
{
    insertAt(cursor, position, QString(count, QLatin1Char(' ')), QTextCharFormat());
}

void InserirAtualizadoAte(const QSqlDatabase &connection, QTextCursor cursor,
                          const QTextCharFormat &format)
{
    cursor.insertText(QString::fromUtf8("Atualizado até o D.O.U. ") + systemText(connection, 6),
                      format);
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
        if (width <= 0)
            width = c == columns - 1 ? std::max(0, FullWidth - used) : FullWidth / columns;
        used += width;
        widths << QTextLength(QTextLength::PercentageLength, width / 100.0);
    }
    return widths;
}

} // namespace

void InserirImagem(QTextCursor cursor)
{
    const QString path = GetTecFolder() + QStringLiteral("logo.bmp");
    const QImage logo(path);
    if (!QFileInfo::exists(path) || logo.isNull())
        return;
    // Kept in the document itself, so every copy made for printing still shows it.
    const QUrl name(QStringLiteral("tec-logo"));
    cursor.document()->addResource(QTextDocument::ImageResource, name, logo);
    QTextImageFormat image;
    image.setName(name.toString());
    image.setWidth(logo.width());
    image.setHeight(logo.height());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.insertImage(image);
}

void InserirCabecalho(const QSqlDatabase &connection, const QString &title, Editor &editor)
{
    Paragraphs header(editor.header);
    const QTextCharFormat arial10 = FormatarFonte(10);
    InserirImagem(header.append(Qt::AlignLeft));
    InserirNuremoPagina(header.append(Qt::AlignRight), arial10);
    InserirTitulo(title, header.append(Qt::AlignHCenter), FormatarFonte(12, true));
    InserirAtualizadoAte(connection, header.append(Qt::AlignHCenter), arial10);
    header.append(Qt::AlignLeft);
}

void InserirRodape(const QSqlDatabase &connection, Editor &editor)
{
    Paragraphs footer(editor.footer);
    footer.append(Qt::AlignHCenter).insertText(QString(70, QLatin1Char('_')));
    InserirTexto(systemText(connection, 2), footer.append(Qt::AlignHCenter), FormatarFonte(8));
}

QTextTable *InserirTabela(const QSqlDatabase &, Editor &editor, quint16 rowCount,
                          quint16 columnCount, const CellCallback &cellCallback)
{
    if (rowCount == 0 || columnCount == 0)
        return nullptr;
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));

    QTextCursor caret = editor.body->textCursor();
    QTextTable *table = caret.insertTable(rowCount + 1, columnCount, format);
    std::vector<int> widths(columnCount, 0);
    for (int row = 0; row <= rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            Cell cell{table->cellAt(row, column).firstCursorPosition()};
            cellCallback(row == 0 ? -1 : row, column + 1, cell);
            if (cell.width > 0 && widths[column] == 0)
                widths[column] = std::min(cell.width, FullWidth);
        }
    }
    format.setColumnWidthConstraints(columnWidths(widths));
    table->setFormat(format);
    caret.setPosition(table->lastPosition() + 1);
    editor.body->setTextCursor(caret);
    return table;
}

} // namespace RelatorioHelper

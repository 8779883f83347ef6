#include "platform/richtext/PagedDocument.h"

#include "platform/Error.h"
#include "platform/richtext/PageFields.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QTextTable>
#include <cmath>

namespace {

constexpr qreal MmPerInch = 25.4;
constexpr qreal MinAreaMm = 20; // the smallest text area left by any margins
// A header or footer never takes more than this share of the height between the margins.
constexpr qreal MaxBandShare = 1.0 / 3.0;

qreal fromMm(qreal mm)
{
    return mm / MmPerInch * PagedDocument::Dpi;
}

// Laying every copy out against the same 96 dpi device, with design metrics, keeps the line
// and page breaks independent of the screen or printer the pages go to.
QPaintDevice *layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(PagedDocument::Dpi / MmPerInch * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

std::unique_ptr<QTextDocument> layoutCopy(const QTextDocument &source, qreal width)
{
    std::unique_ptr<QTextDocument> copy(source.clone());
    // Paper breaks lines between words only: an editor may split a word that does not fit
    // (a table cell's "COFINS"), a printed page widens the column to the word instead.
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    copy->setDefaultTextOption(option);
    copy->documentLayout()->setPaintDevice(layoutDevice());
    copy->setUseDesignMetrics(true);
    copy->setDocumentMargin(0);
    copy->setTextWidth(width);
    return copy;
}

// The edge of a page's clip: a line that starts exactly on the next page's edge would be drawn
// (and clipped away) here too; in a PDF its hidden text would be found twice by searches and
// copies.
constexpr qreal Edge = 0.5;

// Printed text is black on white whatever the desktop's colour scheme.
void drawDocument(QPainter &painter, QTextDocument &document, const QRectF &clip)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = clip.adjusted(0, Edge, 0, -Edge);
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

// Where a block's layout starts in the document, and the tops and bottoms of its lines.
struct BlockLines
{
    QPointF origin;
    QList<std::pair<qreal, qreal>> lines;
};

BlockLines blockLines(const QTextBlock &block)
{
    BlockLines b;
    const QTextLayout *layout = block.layout();
    if (!layout || !block.isVisible())
        return b;
    b.origin = block.document()->documentLayout()->blockBoundingRect(block).topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        b.lines.append({b.origin.y() + line.y(), b.origin.y() + line.y() + line.height()});
    }
    return b;
}

} // namespace

// A block whose lines continue from an earlier page: the layout would draw the last of its
// lines above the page (under the header, hidden by the clip but present in a PDF), so the page
// draws the block's lines itself.
struct PagedDocument::Continued
{
    int block; // block number
    QPointF origin;
};

struct PagedDocument::Band
{
    std::unique_ptr<QTextDocument> document;
    qreal height = 0;
};

PagedDocument::PagedDocument(const QTextDocument &body, const QTextDocument *header,
                             const QTextDocument *footer, const PageSetup &setup)
    : m_setup(setup), m_page(setup.pageSize.size(QPageSize::Millimeter) / MmPerInch * Dpi)
{
    // Margins that leave no room for text are narrowed; a zero-width body would never end.
    const qreal minArea = fromMm(MinAreaMm);
    const auto fit = [](qreal a, qreal b, qreal room) {
        a = std::max<qreal>(a, 0);
        b = std::max<qreal>(b, 0);
        const qreal excess = a + b - room;
        return excess > 0 && a + b > 0
                   ? std::pair{a - excess * a / (a + b), b - excess * b / (a + b)}
                   : std::pair{a, b};
    };
    const auto [left, right] = fit(fromMm(setup.marginsMm.left()), fromMm(setup.marginsMm.right()),
                                   m_page.width() - minArea);
    const auto [top, bottom] = fit(fromMm(setup.marginsMm.top()), fromMm(setup.marginsMm.bottom()),
                                   m_page.height() - minArea);
    m_margins = QMarginsF(left, top, right, bottom);

    const qreal width = m_page.width() - left - right;
    const qreal height = m_page.height() - top - bottom;
    const auto band = [&](const QTextDocument *source) {
        auto b = std::make_unique<Band>();
        if (source && !source->isEmpty()) {
            b->document = layoutCopy(*source, width);
            b->height = std::min(b->document->size().height(), height * MaxBandShare);
        }
        return b;
    };
    m_header = band(header);
    m_footer = band(footer);
    // Whole pixels: the layout keeps positions in 1/64 pixel, and a fractional page height would
    // move each page's edge by that rounding.
    m_bodyHeight = std::floor(height - m_header->height - m_footer->height);

    m_body = layoutCopy(body, width);
    m_body->setPageSize(QSizeF(width, m_bodyHeight));
    keepHeadingsWithNext();
    findContinuedBlocks();
}

int PagedDocument::pageAt(qreal y) const
{
    return int(std::floor((y + Edge) / m_bodyHeight));
}

// A heading (a block with a heading level) starts a new page when what follows it would begin
// on the next one: it is not left alone at the foot of a page, nor split from what it heads.
// Headings of empty parts before it on its page go along, so they are not left alone instead.
void PagedDocument::keepHeadingsWithNext()
{
    const auto isHeading = [](const QTextBlock &b) { return b.blockFormat().headingLevel() > 0; };
    const auto isEmpty = [](const QTextBlock &b) { return b.text().trimmed().isEmpty(); };
    for (QTextBlock heading = m_body->begin(); heading.isValid(); heading = heading.next()) {
        if (!isHeading(heading))
            continue;
        QTextBlock next = heading.next();
        while (next.isValid() && isEmpty(next))
            next = next.next();
        const BlockLines head = blockLines(heading);
        const BlockLines after = blockLines(next);
        if (head.lines.isEmpty() || after.lines.isEmpty())
            continue;
        const int page = pageAt(head.lines.first().first);
        if (pageAt(after.lines.first().first) == page)
            continue;
        QTextBlock first = heading;
        for (QTextBlock b = heading.previous(); b.isValid() && (isHeading(b) || isEmpty(b));
             b = b.previous()) {
            const BlockLines before = blockLines(b);
            if (isHeading(b) && !before.lines.isEmpty() &&
                pageAt(before.lines.first().first) == page)
                first = b;
        }
        const qreal top = blockLines(first).lines.first().first;
        if (top - page * m_bodyHeight <= Edge)
            continue; // already at the top of the page
        QTextBlockFormat format;
        format.setPageBreakPolicy(first.blockFormat().pageBreakPolicy() |
                                  QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(first).mergeBlockFormat(format);
        // Laid out again from the start: a layout resumed at the heading would break to the
        // page after the one it had reached before.
        m_body->markContentsDirty(0, m_body->characterCount());
    }
}

void PagedDocument::findContinuedBlocks()
{
    m_continued.assign(size_t(pageCount()), {});
    for (QTextBlock block = m_body->begin(); block.isValid(); block = block.next()) {
        const BlockLines b = blockLines(block);
        if (b.lines.size() < 2)
            continue;
        const int first = pageAt(b.lines.first().first);
        const int last = std::min(pageAt(b.lines.last().first), pageCount() - 1);
        for (int page = first + 1; page <= last; ++page)
            m_continued[size_t(page)].push_back({block.blockNumber(), b.origin});
    }
}

PagedDocument::~PagedDocument() = default;

int PagedDocument::pageCount() const
{
    return std::max(1, m_body->pageCount());
}

QPageLayout PagedDocument::pageLayout() const
{
    return QPageLayout(m_setup.pageSize, QPageLayout::Portrait, QMarginsF());
}

QSizeF PagedDocument::pageSize() const
{
    return m_page;
}

void PagedDocument::paintPage(QPainter &painter, int index) const
{
    painter.save();
    painter.translate(m_margins.left(), m_margins.top());
    drawBand(painter, *m_header, 0, index);

    painter.save();
    painter.translate(0, m_header->height - index * m_bodyHeight);
    // Only the sides of the sheet limit what is wider than the text area, such as a table.
    const QRectF area(-m_margins.left(), index * m_bodyHeight, m_page.width(), m_bodyHeight);
    const std::vector<Continued> &continued = m_continued.at(size_t(index));
    for (const Continued &c : continued)
        m_body->findBlockByNumber(c.block).setVisible(false);
    drawDocument(painter, *m_body, area);
    for (const Continued &c : continued)
        m_body->findBlockByNumber(c.block).setVisible(true);
    drawContinued(painter, continued, area);
    closeCutTables(painter, index * m_bodyHeight, (index + 1) * m_bodyHeight);
    painter.restore();

    drawBand(painter, *m_footer, m_header->height + m_bodyHeight, index);
    painter.restore();
}

// The lines of the continued blocks that lie on this page.
void PagedDocument::drawContinued(QPainter &painter, const std::vector<Continued> &continued,
                                  const QRectF &area) const
{
    if (continued.empty())
        return;
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setPen(Qt::black);
    for (const Continued &c : continued) {
        const QTextLayout *layout = m_body->findBlockByNumber(c.block).layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = c.origin.y() + line.y();
            if (top >= area.top() - Edge && top < area.bottom() - Edge)
                line.draw(&painter, c.origin);
        }
    }
    painter.restore();
}

// A table row that a page break cuts gets a closing border at the foot of the page and an
// opening one at the head of the next, as a ruled table would have on paper.
void PagedDocument::closeCutTables(QPainter &painter, qreal top, qreal bottom) const
{
    QAbstractTextDocumentLayout *layout = m_body->documentLayout();
    QList<QTextFrame *> frames{m_body->rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeFirst();
        frames += frame->childFrames();
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || table->format().border() <= 0)
            continue;
        const QRectF box = layout->frameBoundingRect(table);
        const bool cutAtFoot = box.top() < bottom && box.bottom() > bottom;
        const bool cutAtHead = box.top() < top && box.bottom() > top;
        if (!cutAtFoot && !cutAtHead)
            continue;
        // From the outer border of the first column to that of the last: the text of their
        // cells, widened by the cells' padding and the border.
        const QTextTableFormat format = table->format();
        const qreal border = format.border();
        const qreal outside = format.cellPadding() + border / 2;
        const QRectF first =
            layout->blockBoundingRect(table->cellAt(0, 0).firstCursorPosition().block());
        const QRectF last = layout->blockBoundingRect(
            table->cellAt(0, table->columns() - 1).firstCursorPosition().block());
        const qreal left = first.left() - outside;
        const qreal right = last.right() + outside;
        QBrush brush = format.borderBrush();
        if (brush.style() == Qt::NoBrush)
            brush = QBrush(Qt::black);
        painter.save();
        painter.setPen(QPen(brush, border, Qt::SolidLine, Qt::FlatCap));
        if (cutAtFoot)
            painter.drawLine(QLineF(left, bottom - border / 2, right, bottom - border / 2));
        if (cutAtHead)
            painter.drawLine(QLineF(left, top + border / 2, right, top + border / 2));
        painter.restore();
    }
}

void PagedDocument::drawBand(QPainter &painter, const Band &band, qreal top, int index) const
{
    if (!band.document)
        return;
    // Each page gets its own copy, so that its fields show its own numbers.
    std::unique_ptr<QTextDocument> page = layoutCopy(*band.document, band.document->textWidth());
    PageFields::substitute(page.get(), index + 1, pageCount());
    painter.save();
    painter.translate(0, top);
    drawDocument(painter, *page, QRectF(0, 0, page->textWidth(), band.height));
    painter.restore();
}

void PagedDocument::print(QPagedPaintDevice *device, int first, int last) const
{
    const int count = pageCount();
    first = std::clamp(first, 1, count);
    last = last <= 0 ? count : std::clamp(last, first, count);

    device->setPageSize(m_setup.pageSize);
    device->setPageOrientation(QPageLayout::Portrait);
    device->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (auto *printer = dynamic_cast<QPrinter *>(device))
        printer->setFullPage(true); // our margins are painted; the origin is the sheet's corner

    QPainter painter;
    if (!painter.begin(device))
        throw TecError(QStringLiteral("Não foi possível imprimir o documento."));
    const qreal scaleX = device->logicalDpiX() / Dpi;
    const qreal scaleY = device->logicalDpiY() / Dpi;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device->newPage();
        painter.save();
        painter.scale(scaleX, scaleY);
        paintPage(painter, page - 1);
        painter.restore();
    }
    painter.end();
}

void PagedDocument::print(QPrinter *printer) const
{
    if (printer->printRange() == QPrinter::PageRange)
        print(static_cast<QPagedPaintDevice *>(printer), printer->fromPage(), printer->toPage());
    else
        print(static_cast<QPagedPaintDevice *>(printer));
}

void PagedDocument::writePdf(const QString &fileName) const
{
    // Written beside the target and renamed at the end, so a failure never leaves half a file
    // in place of a good one.
    QSaveFile file(fileName);
    const auto failed = [&] {
        return TecError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QCoreApplication::applicationName());
        print(&writer);
    }
    if (!file.commit())
        throw failed();
}

QImage PagedDocument::pageImage(int index, qreal dpi) const
{
    const QSize size = (m_page * dpi / Dpi).toSize();
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / MmPerInch * 1000);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(dpi / Dpi, dpi / Dpi);
    paintPage(painter, index);
    return image;
}

#pragma once

#include "platform/PrintableDocument.h"

#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <memory>
#include <vector>

class QImage;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QRectF;
class QString;
class QTextDocument;

// Page size and margins of a printed rich text; margins in millimetres.
struct PageSetup
{
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QMarginsF marginsMm = QMarginsF(20, 20, 20, 20);
};

// A rich text laid out on pages, with a header above and a footer below the body on every
// page. Page-number and page-count fields (PageFields) in the header and footer show each
// page's own numbers. A heading (a block with a heading level) is kept on one page with the text
// it heads. Every output (screen, printer, PDF, images) uses this one layout, so the
// pages break at the same places everywhere.
class PagedDocument : public PrintableDocument
{
public:
    // The documents are copied: later changes to them are not seen.
    explicit PagedDocument(const QTextDocument &body, const QTextDocument *header = nullptr,
                           const QTextDocument *footer = nullptr, const PageSetup &setup = {});
    ~PagedDocument() override;
    PagedDocument(const PagedDocument &) = delete;
    PagedDocument &operator=(const PagedDocument &) = delete;

    // The layout's unit: pixels of 96 dpi.
    static constexpr qreal Dpi = 96.0;

    int pageCount() const override;
    QPageLayout pageLayout() const override;
    const PageSetup &setup() const { return m_setup; }
    QSizeF pageSize() const; // in layout units

    // Paints page `index` (from 0) with its top-left corner at the painter's origin, in layout
    // units; the caller scales the painter to its device.
    void paintPage(QPainter &painter, int index) const;

    // Pages `first` to `last` (from 1; 0 means the last page). Throws TecError when the device
    // cannot be painted on, such as a PDF file that cannot be written.
    void print(QPagedPaintDevice *device, int first = 1, int last = 0) const;
    // Honours the page range the user chose in the print dialog.
    void print(QPrinter *printer) const override;
    void writePdf(const QString &fileName) const override;

    QImage pageImage(int index, qreal dpi = Dpi) const;

private:
    struct Band;
    struct Continued;
    int pageAt(qreal y) const;
    void keepHeadingsWithNext();
    void findContinuedBlocks();
    void drawContinued(QPainter &painter, const std::vector<Continued> &continued,
                       const QRectF &area) const;
    void drawBand(QPainter &painter, const Band &band, qreal top, int index) const;
    void closeCutTables(QPainter &painter, qreal top, qreal bottom) const;

    PageSetup m_setup;
    QSizeF m_page;
    QMarginsF m_margins; // layout units
    std::unique_ptr<QTextDocument> m_body;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
    qreal m_bodyHeight = 0;
    std::vector<std::vector<Continued>> m_continued; // by page
};

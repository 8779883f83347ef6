#pragma once

#include "platform/PrintableDocument.h"

#include <QList>
#include <QPicture>
#include <QSizeF>

class QImage;
class QPagedPaintDevice;
class QPainter;
class QPageLayout;
class QPrinter;
class QRectF;

namespace report {

// The generated pages of a report, each recorded once as a picture in tenths of a millimetre
// and replayed to the screen, a printer or page images.
class PageStore : public PrintableDocument
{
public:
    static constexpr qreal UnitsPerMm = 10;

    // Page size in millimetres, as the page stands (wider than high in landscape).
    QSizeF pageSize() const { return m_pageSize; }
    void setPageSize(const QSizeF &millimetres) { m_pageSize = millimetres; }
    bool isLandscape() const { return m_pageSize.width() > m_pageSize.height(); }
    QPageLayout pageLayout() const override;

    void clear() { m_pages.clear(); }
    void append(const QPicture &page) { m_pages << page; }
    int pageCount() const override { return int(m_pages.size()); }
    const QPicture &page(int index) const { return m_pages.at(index); }

    // Draws page index (from 0) scaled into target, in the painter's coordinates.
    void paintPage(QPainter &painter, int index, const QRectF &target) const;
    // The page on white at the given pixels per inch.
    QImage pageImage(int index, qreal dpi) const;
    // Prints on the whole sheet every page, or the range chosen in the print dialog; throws
    // TecError when the printer cannot start.
    void print(QPrinter *printer) const override;
    void writePdf(const QString &fileName) const override;

private:
    void print(QPagedPaintDevice *device, int first, int last) const;

    QSizeF m_pageSize{210, 297};
    QList<QPicture> m_pages;
};

} // namespace report

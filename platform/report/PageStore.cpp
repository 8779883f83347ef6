#include "platform/report/PageStore.h"

#include "platform/Error.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace report {

QPageLayout PageStore::pageLayout() const
{
    const QSizeF portrait(qMin(m_pageSize.width(), m_pageSize.height()),
                          qMax(m_pageSize.width(), m_pageSize.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void PageStore::paintPage(QPainter &painter, int index, const QRectF &target) const
{
    const QPicture &page = m_pages.at(index);
    // A picture replays scaled by the device's resolution over its own; undo that, the target
    // rectangle alone sets the scale.
    const QPaintDevice *device = painter.device();
    const qreal dpiX = qreal(page.logicalDpiX()) / device->logicalDpiX();
    const qreal dpiY = qreal(page.logicalDpiY()) / device->logicalDpiY();
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / (m_pageSize.width() * UnitsPerMm) * dpiX,
                  target.height() / (m_pageSize.height() * UnitsPerMm) * dpiY);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

QImage PageStore::pageImage(int index, qreal dpi) const
{
    const QSize size(int(std::lround(m_pageSize.width() / 25.4 * dpi)),
                     int(std::lround(m_pageSize.height() / 25.4 * dpi)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPage(painter, index, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void PageStore::print(QPrinter *printer) const
{
    printer->setFullPage(true);
    printer->setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(printer))
        throw TecError(QStringLiteral("Não foi possível iniciar a impressão."));
    const QRectF sheet(QPointF(0, 0), printer->paperRect(QPrinter::DevicePixel).size());
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            printer->newPage();
        paintPage(painter, i, sheet);
    }
    painter.end();
}

} // namespace report

/*
 * Replays the recorded pages at the size each output needs. Page images and paged devices both go
 * through paintPage, which fits one page to a target rectangle. Printing and PDF writing meet in
 * the private print, whose page range counts from 1 while paintPage counts from 0.
 */
#include "platform/report/PageStore.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace report {

QPageLayout PageStore::pageLayout() const
{
    // QPageLayout turns the size itself for Landscape, so the short side goes in as the width: 297
    // x 210 is passed as 210 x 297, or it would be turned back to portrait.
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
    // A 210 mm page is 2100 units wide, so a 4200 pixel target gives a scale of 2 before the
    // resolution correction.
    painter.scale(target.width() / (m_pageSize.width() * UnitsPerMm) * dpiX,
                  target.height() / (m_pageSize.height() * UnitsPerMm) * dpiY);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

QImage PageStore::pageImage(int index, qreal dpi) const
{
    // A4 at 96 dpi gives 794 x 1123 pixels.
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

void PageStore::print(QPagedPaintDevice *device, int first, int last) const
{
    // Set before begin(), which opens the first page with this layout.
    device->setPageLayout(pageLayout());
    if (auto *printer = dynamic_cast<QPrinter *>(device))
        printer->setFullPage(true); // the pages carry their margins; the origin is the corner
    QPainter painter;
    if (!painter.begin(device))
        throw TecError(QStringLiteral("Não foi possível iniciar a impressão."));
    const QRectF sheet(0, 0, device->width(), device->height());
    const int count = pageCount();
    // With 5 pages, 0 to 0 becomes 1 to 5 and 4 to 9 becomes 4 to 5. An empty store keeps the
    // clamp's bounds in order and gives last 0, so the loop paints nothing.
    first = std::clamp(first, 1, std::max(1, count));
    last = last <= 0 ? count : std::min(last, count);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device->newPage();
        paintPage(painter, page - 1, sheet);
    }
    painter.end();
}

void PageStore::print(QPrinter *printer) const
{
    if (printer->printRange() == QPrinter::PageRange)
        print(printer, printer->fromPage(), printer->toPage());
    else
        print(printer, 1, 0);
}

void PageStore::writePdf(const QString &fileName) const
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
        // The scope destroys the writer before commit() closes and renames the file it writes to.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QCoreApplication::applicationName());
        print(&writer, 1, 0);
    }
    // QSaveFile remembers earlier write errors, so one met while painting also makes commit()
    // fail.
    if (!file.commit())
        throw failed();
}

} // namespace report

#include "browser/ArquivosTEC.h"

#include "common/VelmTools.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

QImage ImgLogo()
{
    // 42 x 21 mm at the 96 dpi of the screen and of the report layouts.
    QImage logo(160, 80, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(2, 2, 156, 76), 10, 10);
    QLinearGradient gradient(0, 0, 0, 80);
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    gradient.setColorAt(1, QColor(0x0b, 0x2a, 0x52));
    painter.fillPath(frame, gradient);
    painter.setPen(Qt::white);
    QFont mark(QStringLiteral("DejaVu Sans"));
    mark.setPixelSize(38);
    mark.setBold(true);
    painter.setFont(mark);
    painter.drawText(QRectF(0, 4, 160, 48), Qt::AlignCenter, QStringLiteral("ZEV"));
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(11);
    painter.setFont(name);
    painter.drawText(QRectF(0, 50, 160, 22), Qt::AlignCenter,
                     QStringLiteral("Ovudid Aruruze Varod"));
    return logo;
}

bool CriarDiretorioTecbase()
{
    return QDir().mkpath(GetTecFolder() + QStringLiteral("tecbase"));
}

bool CriarLogo()
{
    const QString path = GetTecFolder() + QStringLiteral("logo.bmp");
    if (QFileInfo::exists(path))
        return true;
    // Straight into place: no picture file of anyone else's is used on the way.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "bmp");
    return writer.write(ImgLogo()) && file.commit();
}

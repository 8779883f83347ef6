#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <zlib.h>

// Reads back what our PDF writer produced: the cross-reference table, objects by number and
// the data of their streams. Only as much PDF as the writer emits.
struct PdfFile
{
    QByteArray bytes;
    QList<qint64> offsets; // by object number; entry 0 unused
    qint64 xrefOffset = -1;
    int size = 0;

    static PdfFile load(const QString &path)
    {
        QFile f(path);
        PdfFile pdf;
        if (!f.open(QIODevice::ReadOnly))
            return pdf;
        pdf.bytes = f.readAll();
        const qsizetype sx = pdf.bytes.lastIndexOf("startxref\r\n");
        pdf.xrefOffset = pdf.bytes.mid(sx + 11).split('\r').first().toLongLong();
        const qsizetype head = pdf.xrefOffset + 6; // "xref\r\n"
        const QList<QByteArray> counts = pdf.bytes.mid(head).split('\r').first().split(' ');
        pdf.size = counts.value(1).toInt();
        const qsizetype first = pdf.bytes.indexOf("\r\n", head) + 2;
        for (int i = 0; i < pdf.size; ++i)
            pdf.offsets << pdf.bytes.mid(first + 20 * i, 10).toLongLong();
        return pdf;
    }

    // The object's text from its number line to the end of "endobj".
    QByteArray object(int number) const
    {
        const qint64 at = offsets.value(number, -1);
        if (at < 0)
            return {};
        const qsizetype end = bytes.indexOf("endobj\r\n", at);
        return bytes.mid(at, end + 8 - at);
    }

    QByteArray streamData(int number) const
    {
        const QByteArray obj = object(number);
        const qsizetype start = obj.indexOf("stream\r\n") + 8;
        const qsizetype end = obj.lastIndexOf("endstream");
        return obj.mid(start, end - start);
    }

    QByteArray trailer() const { return bytes.mid(bytes.lastIndexOf("trailer")); }

    static QByteArray inflate(const QByteArray &data)
    {
        QByteArray out(1 << 20, Qt::Uninitialized);
        uLongf size = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                       reinterpret_cast<const Bytef *>(data.constData()),
                       uLong(data.size())) != Z_OK)
            return {};
        out.resize(qsizetype(size));
        return out;
    }
};

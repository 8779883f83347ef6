#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <zlib.h>

// The bytes of a forged ZIP archive: one stored, unencrypted entry holding `data` whose headers
// declare `declared` bytes (in the 64-bit form, so any size can be claimed), as a hostile sender
// would write it.
inline QByteArray ForgedZip(const QByteArray &name, qint64 declared, const QByteArray &data)
{
    const auto put = [](QByteArray &out, auto value) {
        for (std::size_t i = 0; i < sizeof(value); ++i)
            out += char((quint64(value) >> (8 * i)) & 0xff);
    };
    const auto crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    QByteArray extra;
    put(extra, quint16(0x0001));
    put(extra, quint16(16));
    put(extra, quint64(declared));
    put(extra, quint64(data.size()));
    const auto common = [&](QByteArray &h) {
        put(h, quint16(45));   // version needed: 64-bit sizes
        put(h, quint16(0));    // flags
        put(h, quint16(0));    // stored
        put(h, quint16(0));    // time
        put(h, quint16(0x21)); // date
        put(h, crc);
        put(h, quint32(0xffffffff));
        put(h, quint32(0xffffffff));
        put(h, quint16(name.size()));
        put(h, quint16(extra.size()));
    };
    QByteArray bytes;
    put(bytes, quint32(0x04034b50));
    common(bytes);
    bytes += name + extra + data;
    const auto directory = quint32(bytes.size());
    put(bytes, quint32(0x02014b50));
    put(bytes, quint16(45)); // made by
    common(bytes);
    put(bytes, quint16(0)); // comment
    put(bytes, quint16(0)); // disk
    put(bytes, quint16(0)); // internal attributes
    put(bytes, quint32(0)); // external attributes
    put(bytes, quint32(0)); // local header offset
    bytes += name + extra;
    const auto directorySize = quint32(bytes.size()) - directory;
    put(bytes, quint32(0x06054b50));
    put(bytes, quint16(0));
    put(bytes, quint16(0));
    put(bytes, quint16(1));
    put(bytes, quint16(1));
    put(bytes, directorySize);
    put(bytes, directory);
    put(bytes, quint16(0));
    return bytes;
}

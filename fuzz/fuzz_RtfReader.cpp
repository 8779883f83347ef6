// Rich texts the publisher's tables carry (notes, NESH, help, bulletins) and texts typed into
// the database: read, laid out on A4 pages and printed (first and last page), written back and
// read again.
#include "FuzzSupport.h"
#include "common/RTFTools.h"
#include "platform/richtext/PagedDocument.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QImage>
#include <QTextDocument>
#include <QVariant>

TEC_FUZZ_START

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    QTextDocument document;
    RtfReader::read(input, &document);
    document.setPageSize(QSizeF(794, 1123));
    (void)document.pageCount();

    QTextDocument again;
    RtfReader::read(RtfWriter::write(&document), &again);

    const PagedDocument paged(document);
    (void)paged.pageImage(0, 12);
    (void)paged.pageImage(paged.pageCount() - 1, 12);

    QTextDocument typed; // a text column holding the same characters
    LeRTF(QVariant(QString::fromUtf8(input)), &typed);
    return 0;
}

/*
 * Writes a PDF 1.4 file whose pages carry JPEG pictures. BeginDoc opens a document, DrawJPEG and
 * NewPage fill it, and EndDoc adds the shared objects and saves the result. Objects are built one
 * at a time in m_objectBuffer and appended to m_fileBuffer, with m_offsets noting where each ends
 * for the cross-reference table. Several references name objects by computed numbers before those
 * exist, so the order of the calls in BeginDoc and EndDoc must be kept. Drawing commands gather in
 * m_pageBuffer, and pictures wait in a temporary folder until the page streams are done.
 */
#include "common/tnpdf.h"

#include "platform/Error.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>
#include <zlib.h>

namespace {

constexpr const char *kFontNames[] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

// Bytes of "stream", "endstream" and "endobj" with their line ends around a stream's data.
constexpr int kStreamFrame = 27;

constexpr double PointsPerInch = 72;

void line(QByteArray &buffer, const QByteArray &text)
{
    buffer += text;
    buffer += "\r\n";
}

QByteArray num(qint64 n)
{
    return QByteArray::number(n);
}

QByteArray ref(int object)
{
    return num(object) + " 0 R";
}

// Literal strings: parentheses and backslashes would end or corrupt the string.
QByteArray literal(const QString &value)
{
    QByteArray out;
    for (const char c : value.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

QByteArray deflate(const QByteArray &data)
{
    // compressBound gives the largest size the result can have, so the buffer cannot be too small;
    // compress2 then sets size to the bytes used, and the array is cut to that.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                             reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw TecError(
            QStringLiteral("Falha ao comprimir o conteúdo da página (zlib %1).").arg(rc));
    out.resize(qsizetype(size));
    return out;
}

} // namespace

TPrintPDF::TPrintPDF(QObject *owner) : QObject(owner)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setScreenDpi(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());
}

TPrintPDF::~TPrintPDF() = default;

void TPrintPDF::setScreenDpi(qreal dpiX, qreal dpiY)
{
    m_dpiX = dpiX;
    m_dpiY = dpiY;
}

void TPrintPDF::BeginDoc()
{
    m_pageNumber = 1;
    m_objectCount = 0;
    m_offset = 0;
    m_imageCount = 0;
    m_fontCount = 0;
    m_pageObjectCount = 0;
    m_offsets.clear();
    m_contents.clear();
    m_fonts.clear();
    m_fileBuffer.clear();
    m_objectBuffer.clear();
    m_pageBuffer.clear();
    // An open document is recognised by m_stage alone: requireDocument tests it and EndDoc clears
    // it. Replacing it also deletes the folder of an earlier document.
    m_stage = std::make_unique<QTemporaryDir>();
    if (!m_stage->isValid())
        throw TecError(QStringLiteral("Não foi possível criar a pasta temporária: %1")
                           .arg(m_stage->errorString()));
    // The information dictionary must be object 1 and the first page stream object 2: SetXref and
    // SetPages count on those numbers.
    SetPDFHeader();
    SetDocInfo();
    StartStream();
}

TPrintPDF::Placement TPrintPDF::placementOf(int X, int Y, int bitmapWidth, int bitmapHeight) const
{
    // At its own size: a pixel is a pixel of the screen the picture was made for, the same
    // across and down, whatever the page.
    Placement p;
    p.w = int(std::trunc(bitmapWidth * PointsPerInch / m_dpiX));
    p.h = int(std::trunc(bitmapHeight * PointsPerInch / m_dpiY));
    p.x = X;
    // PDF measures y upwards from the bottom edge. At 96 dpi a picture of 200 by 100 pixels
    // becomes 150 by 75 points; with Y 50 on a page 842 high its lower edge lies at 842 - 50 - 75
    // = 717.
    p.y = m_pageHeight - Y - p.h;
    return p;
}

QByteArray TPrintPDF::jpegOf(const QImage &bitmap)
{
    // Always three components, as the image dictionary declares /DeviceRGB; Qt would write an
    // 8-bit grey palette as a one-component JPEG.
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(rgb))
        throw TecError(QStringLiteral("Não foi possível codificar a imagem JPEG: %1")
                           .arg(writer.errorString()));
    return bytes;
}

void TPrintPDF::DrawJPEG(int X, int Y, const QImage &bitmap)
{
    requireDocument();
    const int k = ++m_imageCount;
    const Placement p = placementOf(X, Y, bitmap.width(), bitmap.height());
    // An image fills a unit square, which the matrix stretches to p.w by p.h and moves to p.x,
    // p.y. The q and Q pair confines the matrix to this picture; without it the matrix would act
    // on whatever is drawn next.
    line(m_pageBuffer, "q");
    line(m_pageBuffer, num(p.w) + " 0 0 " + num(p.h) + ' ' + num(p.x) + ' ' + num(p.y) + " cm");
    line(m_pageBuffer, "/Im" + num(k) + " Do");
    line(m_pageBuffer, "Q");

    // The page's own stream object is still open in m_objectBuffer, so the picture cannot become
    // an object yet. It is staged up to the end of its data; WriteBitmap adds the object number
    // and the closing lines.
    const QByteArray jpeg = jpegOf(bitmap);
    QByteArray staged;
    line(staged, "<< /Type /XObject");
    line(staged, "/Subtype /Image");
    line(staged, "/Width " + num(bitmap.width()));
    line(staged, "/Height " + num(bitmap.height()));
    line(staged, "/ColorSpace /DeviceRGB");
    line(staged, "/BitsPerComponent 8");
    line(staged, "/Length " + num(jpeg.size()));
    line(staged, "/Name /Im" + num(k));
    line(staged, "/Filter [/DCTDecode]");
    line(staged, ">>");
    line(staged, "stream");
    staged += jpeg;

    QFile file(stagedImagePath(k));
    if (!file.open(QIODevice::WriteOnly) || file.write(staged) != staged.size())
        throw TecError(QStringLiteral("Não foi possível gravar a imagem temporária %1: %2")
                           .arg(file.fileName(), file.errorString()));
}

void TPrintPDF::NewPage()
{
    requireDocument();
    EndStream();
    ++m_pageNumber;
    StartStream();
}

void TPrintPDF::EndDoc()
{
    requireDocument();
    EndStream();
    SetOutLine();
    SetFontType();
    // From here the order is fixed: SetPages and SetArray compute the numbers of the objects that
    // WriteBitmap and SetPageObject add, and SetXref takes the catalog as the last object.
    SetPages();
    SetArray();
    WriteBitmap();
    SetPageObject();
    SetCatalog();
    SetXref();
    line(m_fileBuffer, "%%EOF");

    QSaveFile out(m_fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_fileBuffer) != m_fileBuffer.size() ||
        !out.commit())
        throw TecError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(m_fileName, out.errorString()));
    m_stage.reset();
    m_fileBuffer.clear();
}

void TPrintPDF::requireDocument() const
{
    if (!m_stage)
        throw TecError(QStringLiteral("O documento PDF não foi iniciado."));
}

QString TPrintPDF::stagedImagePath(int image) const
{
    return m_stage->filePath(QStringLiteral("~tmpim%1").arg(image));
}

void TPrintPDF::beginObject()
{
    ++m_objectCount;
    m_objectBuffer.clear();
    line(m_objectBuffer, num(m_objectCount) + " 0 obj");
}

void TPrintPDF::appendObject()
{
    m_fileBuffer += m_objectBuffer;
    m_offset += m_objectBuffer.size();
    // Stored after adding the size, so entry n is the end of object n and the start of object n +
    // 1. The header stands in for object 0 and gives entry 0: 10 bytes for "%PDF-1.4" and its line
    // end.
    m_offsets << m_offset;
    m_objectBuffer.clear();
}

void TPrintPDF::SetPDFHeader()
{
    m_objectCount = 0;
    m_objectBuffer.clear();
    line(m_objectBuffer, "%PDF-1.4");
    appendObject();
}

void TPrintPDF::SetDocInfo()
{
    const QDateTime now = m_creationTime.isValid() ? m_creationTime : QDateTime::currentDateTime();
    beginObject();
    line(m_objectBuffer, "<<");
    line(m_objectBuffer, "/Producer (" + literal(m_producer) + ')');
    line(m_objectBuffer, "/Author (" + literal(m_author) + ')');
    line(m_objectBuffer,
         "/CreationDate (D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ')');
    line(m_objectBuffer, "/Creator (" + literal(m_creator) + ')');
    line(m_objectBuffer, "/Keywords (" + literal(m_keywords) + ')');
    line(m_objectBuffer, "/Subject (" + literal(m_subject) + ')');
    line(m_objectBuffer, "/Title (" + literal(m_title) + ')');
    line(m_objectBuffer, "/ModDate ()");
    line(m_objectBuffer, ">>");
    line(m_objectBuffer, "endobj");
    appendObject();
}

void TPrintPDF::StartStream()
{
    beginObject();
    // The length is not known until the page is finished, so it is a reference to the next object,
    // which EndStream writes right after this one.
    line(m_objectBuffer, "<< /Length " + ref(m_objectCount + 1));
    // m_compress is read again in EndStream and must not change in between, or the declared filter
    // would not match the data.
    if (m_compress)
        line(m_objectBuffer, "/Filter [/FlateDecode]");
    line(m_objectBuffer, " >>");
    m_streamHeadLength = m_objectBuffer.size();
    line(m_objectBuffer, "stream");
    m_pageBuffer.clear();
}

void TPrintPDF::EndStream()
{
    m_objectBuffer += m_compress ? deflate(m_pageBuffer) : m_pageBuffer;
    line(m_objectBuffer, "endstream");
    line(m_objectBuffer, "endobj");
    // The frame is 8 bytes for "stream", 11 for "endstream" and 8 for "endobj", line ends
    // included. A head of 50 bytes in a buffer of 1077 leaves 1000 bytes of data.
    const qsizetype dataLength = m_objectBuffer.size() - m_streamHeadLength - kStreamFrame;
    appendObject();

    beginObject();
    line(m_objectBuffer, num(dataLength));
    line(m_objectBuffer, "endobj");
    appendObject();
}

void TPrintPDF::SetOutLine()
{
    beginObject();
    m_outlinesObject = m_objectCount;
    line(m_objectBuffer, "<< /Type /Outlines");
    line(m_objectBuffer, "/Count 0");
    line(m_objectBuffer, ">>");
    line(m_objectBuffer, "endobj");
    appendObject();
}

void TPrintPDF::SetFontType()
{
    int position = 0;
    for (const char *name : kFontNames)
        CreateFont(name, ++position);
}

void TPrintPDF::CreateFont(const char *name, int position)
{
    beginObject();
    line(m_objectBuffer, "<< /Type /Font");
    line(m_objectBuffer, QByteArray("/Subtype /") + "Type1");
    line(m_objectBuffer, "/Name /F" + num(position));
    line(m_objectBuffer, QByteArray("/BaseFont /") + name);
    line(m_objectBuffer, QByteArray("/Encoding /") + "WinAnsiEncoding");
    line(m_objectBuffer, ">>");
    line(m_objectBuffer, "endobj");
    appendObject();
    m_fonts << m_objectCount;
    ++m_fontCount;
}

void TPrintPDF::SetPages()
{
    beginObject();
    m_pagesObject = m_objectCount;
    line(m_objectBuffer, "<< /Type /Pages");
    line(m_objectBuffer, "/Kids [");
    m_contents.clear();
    for (int i = 0; i < m_pageNumber; ++i) {
        // The page objects come after this one, the resources and the images. With one page and
        // two images this is object 19, the resources 20, the images 21 and 22, and the page 19 +
        // 0 + 2 + 2 = 23.
        line(m_objectBuffer, ref(m_pagesObject + i + m_imageCount + 2));
        // Page streams have the even numbers from 2 on and their lengths the odd ones that follow:
        // pages 1, 2 and 3 are in objects 2, 4 and 6.
        m_contents << 2 * (i + 1);
    }
    line(m_objectBuffer, "]");
    line(m_objectBuffer, "/Count " + num(m_pageNumber));
    line(m_objectBuffer, ">>");
    line(m_objectBuffer, "endobj");
    appendObject();
}

void TPrintPDF::SetArray()
{
    beginObject();
    m_resourcesObject = m_objectCount;
    line(m_objectBuffer, "<< /ProcSet [ /PDF /Text /ImageC]");
    line(m_objectBuffer, "/XObject << ");
    for (int j = 1; j <= m_imageCount; ++j)
        line(m_objectBuffer, "/Im" + num(j) + ' ' + ref(m_resourcesObject + j));
    line(m_objectBuffer, ">>");
    line(m_objectBuffer, "/Font << ");
    for (int j = 1; j <= m_fonts.size(); ++j)
        line(m_objectBuffer, "/F" + num(j) + ' ' + ref(m_fonts[j - 1]) + ' ');
    line(m_objectBuffer, ">>");
    line(m_objectBuffer, ">>");
    line(m_objectBuffer, "endobj");
    appendObject();
}

void TPrintPDF::WriteBitmap()
{
    for (int j = 1; j <= m_imageCount; ++j) {
        QFile file(stagedImagePath(j));
        if (!file.open(QIODevice::ReadOnly))
            throw TecError(QStringLiteral("Não foi possível ler a imagem temporária %1: %2")
                               .arg(file.fileName(), file.errorString()));
        beginObject();
        // The staged bytes already hold the dictionary and the "stream" line. The line end before
        // "endstream" is not part of the data, and /Length leaves it out.
        m_objectBuffer += file.readAll();
        line(m_objectBuffer, "\r\nendstream");
        line(m_objectBuffer, "endobj");
        appendObject();
    }
}

void TPrintPDF::SetPageObject()
{
    for (int i = 0; i < m_pageNumber; ++i) {
        beginObject();
        line(m_objectBuffer, "<< /Type /Page");
        line(m_objectBuffer, "/Parent " + ref(m_pagesObject));
        line(m_objectBuffer, "/MediaBox [ 0 0 " + num(m_pageWidth) + ' ' + num(m_pageHeight) + ']');
        line(m_objectBuffer, "/Contents " + ref(m_contents[i]));
        line(m_objectBuffer, "/Resources " + ref(m_resourcesObject));
        line(m_objectBuffer, ">>");
        line(m_objectBuffer, "endobj");
        appendObject();
        ++m_pageObjectCount;
    }
}

void TPrintPDF::SetCatalog()
{
    beginObject();
    m_catalogObject = m_objectCount;
    line(m_objectBuffer, "<< /Type /Catalog");
    line(m_objectBuffer, "/Pages " + ref(m_pagesObject));
    line(m_objectBuffer, "/Outlines " + ref(m_outlinesObject));
    line(m_objectBuffer, ">>");
    line(m_objectBuffer, "endobj");
    appendObject();
}

QByteArray TPrintPDF::GetOffsetNumber(qint64 offset)
{
    return num(offset).rightJustified(10, '0');
}

void TPrintPDF::SetXref()
{
    const int size = m_catalogObject + 1;
    line(m_fileBuffer, "xref");
    line(m_fileBuffer, "0 " + num(size));
    // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, a letter and
    // the two-byte line end. Readers find an object's entry by that width.
    line(m_fileBuffer, "0000000000 65535 f");
    for (int object = 1; object <= m_catalogObject; ++object)
        line(m_fileBuffer, GetOffsetNumber(m_offsets[object - 1]) + " 00000 n");
    line(m_fileBuffer, "trailer");
    line(m_fileBuffer, "<< /Size " + num(size));
    line(m_fileBuffer, "/Root " + ref(m_catalogObject));
    line(m_fileBuffer, "/Info 1 0 R");
    line(m_fileBuffer, ">>");
    line(m_fileBuffer, "startxref");
    // The table went straight into m_fileBuffer without moving m_offset, so the last entry, the
    // end of the catalog, is still where "xref" begins.
    line(m_fileBuffer, num(m_offsets.last()));
}

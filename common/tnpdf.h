#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QImage;
class QTemporaryDir;

// Font setting of the writer. Kept for the callers that set it; no output uses it.
class TPDFFont
{
public:
    int Number = 4;
    int Size = 12;
};

// Writes a PDF 1.4 file whose pages carry JPEG pictures. The whole file is built in memory and
// written under FileName only by EndDoc, through a temporary file that is renamed into place, so
// a failure never leaves a half-written file. Failures throw TecError.
//
// Use: set FileName (and the page size), BeginDoc, DrawJPEG on the first page, NewPage before
// each further page, EndDoc once.
class TPrintPDF : public QObject
{
    Q_OBJECT

public:
    explicit TPrintPDF(QObject *owner = nullptr);
    ~TPrintPDF() override;

    QString FileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString TITLE() const { return m_title; }
    void setTITLE(const QString &title) { m_title = title; }
    int PageNumber() const { return m_pageNumber; }
    int PageWidth() const { return m_pageWidth; }
    void setPageWidth(int points) { m_pageWidth = points; }
    int PageHeight() const { return m_pageHeight; }
    void setPageHeight(int points) { m_pageHeight = points; }
    int LineWidth() const { return m_lineWidth; }
    void setLineWidth(int width) { m_lineWidth = width; }
    QString Author() const { return m_author; }
    void setAuthor(const QString &value) { m_author = value; }
    QString Creator() const { return m_creator; }
    void setCreator(const QString &value) { m_creator = value; }
    QString Keywords() const { return m_keywords; }
    void setKeywords(const QString &value) { m_keywords = value; }
    QString Subject() const { return m_subject; }
    void setSubject(const QString &value) { m_subject = value; }
    QString Producer() const { return m_producer; }
    void setProducer(const QString &value) { m_producer = value; }
    TPDFFont &Font() { return m_font; }
    bool Compress() const { return m_compress; }
    void setCompress(bool compress) { m_compress = compress; }

    // Pixels per logical inch of the pictures: DrawJPEG places them at that size. The primary
    // screen's by default (96 when there is no screen).
    void setScreenDpi(qreal dpiX, qreal dpiY);
    // Fixes the /CreationDate; the current local time when not set.
    void setCreationTime(const QDateTime &time) { m_creationTime = time; }

    void BeginDoc();
    // Places the bitmap at X points from the left and Y points from the top edge, at its own
    // size at the screen's resolution.
    void DrawJPEG(int X, int Y, const QImage &bitmap);
    void NewPage();
    void EndDoc();

    // The placement matrix DrawJPEG writes: width, height and the lower-left corner in points.
    struct Placement
    {
        int w = 0;
        int h = 0;
        int x = 0;
        int y = 0;
    };
    Placement placementOf(int X, int Y, int bitmapWidth, int bitmapHeight) const;

    // The bitmap as a baseline colour JPEG of quality 90, as DrawJPEG embeds it.
    static QByteArray jpegOf(const QImage &bitmap);

private:
    void SetPDFHeader();
    void SetDocInfo();
    void StartStream();
    void EndStream();
    void SetOutLine();
    void SetFontType();
    void CreateFont(const char *name, int position);
    void SetPages();
    void SetArray();
    void WriteBitmap();
    void SetPageObject();
    void SetCatalog();
    void SetXref();
    static QByteArray GetOffsetNumber(qint64 offset);

    void beginObject();
    void appendObject();
    QString stagedImagePath(int image) const;
    void requireDocument() const;

    QString m_fileName;
    QString m_title;
    int m_pageNumber = 0;
    int m_pageWidth = 612;
    int m_pageHeight = 792;
    int m_lineWidth = 1;
    QString m_author;
    QString m_creator;
    QString m_keywords;
    QString m_subject;
    QString m_producer;
    TPDFFont m_font;
    bool m_compress = true;
    qreal m_dpiX = 96;
    qreal m_dpiY = 96;
    QDateTime m_creationTime;

    QByteArray m_fileBuffer;
    QByteArray m_objectBuffer;
    QByteArray m_pageBuffer;
    int m_objectCount = 0;
    qint64 m_offset = 0;
    QList<qint64> m_offsets;
    QList<int> m_contents;
    QList<int> m_fonts;
    int m_imageCount = 0;
    int m_fontCount = 0;
    int m_pageObjectCount = 0;
    int m_outlinesObject = 0;
    int m_pagesObject = 0;
    int m_resourcesObject = 0;
    int m_catalogObject = 0;
    qsizetype m_streamHeadLength = 0;
    // Staged image objects wait here, private to this document, until EndDoc copies them in.
    std::unique_ptr<QTemporaryDir> m_stage;
};

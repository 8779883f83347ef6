#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QImage;
class TFPrgrs;
namespace report {
class PageStore;
}

// Turns the pages of a prepared report into one PDF file (a JPEG picture per page) or into
// numbered JPG files, showing the progress window meanwhile. A failure shows the error message
// and returns false, so that callers never mail or open a file that was not written.
class TExportQR : public QObject
{
    Q_OBJECT

public:
    explicit TExportQR(QObject *owner = nullptr);
    ~TExportQR() override;

    // The pages to export; the report must have been prepared.
    void setReport(std::shared_ptr<const report::PageStore> pages) { m_pages = std::move(pages); }
    const report::PageStore *Report() const { return m_pages.get(); }
    // Full names of the files the last JPG export wrote.
    const QStringList &JPGFileNames() const { return m_jpgFileNames; }
    // The exact name the last PDF export wrote (base + ".PDF").
    QString PDFFileName() const { return m_pdfFileName; }

    // Pixels per logical inch of the page pictures; the primary screen's by default.
    void setScreenDpi(qreal dpi) { m_dpi = dpi; }

    bool ExportQRPDF(const QString &base);
    bool ExportQRJPG(const QString &base);

    static QString PadL(const QString &text, int n, const QString &fill);
    static QString JPGFileName(const QString &base, int page);

signals:
    // Before each page is made, once the progress window shows it.
    void pageStarted(int page, int count);

private:
    class PageSink;
    class PdfSink;
    class JpgSink;
    bool exportPages(PageSink &sink);
    QImage pagePicture(int index) const;

    std::shared_ptr<const report::PageStore> m_pages;
    QStringList m_jpgFileNames;
    QString m_pdfFileName;
    qreal m_dpi = 96;
};

/*
 * Renders the pages of a prepared report as pictures and hands them, in page order, to a sink that
 * writes a PDF or separate JPG files. The two export methods pick the sink and share one loop,
 * which calls begin, then add with page numbers from 1, then end. An exception thrown within that
 * sequence stops the export, closes the progress window and becomes an error message and a false
 * result.
 */
#include "common/ExportPack.h"

#include "common/Prgrs.h"
#include "common/tnpdf.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/report/PageStore.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QSaveFile>
#include <QScreen>

namespace {

const char *const kExportError = "Ocorreu um Erro Ao Exportar o Relatório";

// Each picture is a whole page of the report, margins included, at its own size on a PDF page
// of the report's paper.
constexpr int kPictureX = 0;
constexpr int kPictureY = 0;

} // namespace

// Where the pictures of the pages go.
class TExportQR::PageSink
{
public:
    virtual ~PageSink() = default;
    // begin and end do nothing by default, which suits a sink such as JpgSink that finishes a
    // whole file inside add.
    virtual void begin() {}
    virtual void add(int page, const QImage &picture) = 0;
    virtual void end() {}
};

class TExportQR::PdfSink : public PageSink
{
public:
    PdfSink(const QString &fileName, qreal dpi, const QSize &pagePoints) : m_page(pagePoints)
    {
        m_pdf.setFileName(fileName);
        m_pdf.setScreenDpi(dpi, dpi);
    }
    void begin() override
    {
        m_pdf.BeginDoc();
        m_pdf.setPageWidth(m_page.width());
        m_pdf.setPageHeight(m_page.height());
    }
    void add(int page, const QImage &picture) override
    {
        // Page 1 uses the page already there after begin; asking for a new one here would put a
        // blank page in front of the report.
        if (page > 1)
            m_pdf.NewPage();
        m_pdf.DrawJPEG(kPictureX, kPictureY, picture);
    }
    void end() override { m_pdf.EndDoc(); }

private:
    TPrintPDF m_pdf;
    QSize m_page;
};

class TExportQR::JpgSink : public PageSink
{
public:
    JpgSink(const QString &base, QStringList &names) : m_base(base), m_names(names) {}
    void add(int page, const QImage &picture) override
    {
        const QString name = JPGFileName(m_base, page);
        const QByteArray jpeg = TPrintPDF::jpegOf(picture);
        QSaveFile file(name);
        // QSaveFile writes to a temporary file and gives it the final name in commit, so a short
        // write or a full disk leaves no half-written JPG under that name. The conditions run in
        // order and stop at the first that fails.
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
            throw TecError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(name, file.errorString()));
        // Added after the commit, so the list holds just the files that exist, even when a later
        // page fails.
        m_names << name;
    }

private:
    QString m_base;
    // Refers to the exporter's own list, which must outlive the sink.
    QStringList &m_names;
};

TExportQR::TExportQR(QObject *owner) : QObject(owner)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_dpi = screen->logicalDotsPerInchX();
}

TExportQR::~TExportQR() = default;

QString TExportQR::PadL(const QString &text, int n, const QString &fill)
{
    // Text of n characters or more comes back whole, never cut: page 12 gives "00012", page 123456
    // stays "123456".
    return fill.repeated(qMax(0, n - int(text.size()))) + text;
}

QString TExportQR::JPGFileName(const QString &base, int page)
{
    return base + PadL(QString::number(page), 5, QStringLiteral("0")) + QStringLiteral(".JPG");
}

QImage TExportQR::pagePicture(int index) const
{
    // Reduced to 256 colours before the JPEG encoding, as the pictures always were; nearest
    // colours rather than dithering keep the text sharp.
    return m_pages->pageImage(index, m_dpi)
        .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

bool TExportQR::exportPages(PageSink &sink)
{
    // A missing report counts as zero pages here, so the progress window can start; the throw
    // inside the try then reports it like any other failure.
    const int count = m_pages ? m_pages->pageCount() : 0;
    auto progress = std::make_unique<TFPrgrs>();
    progress->start(count);
    try {
        if (!m_pages)
            throw TecError(QStringLiteral("Nenhum relatório foi preparado."));
        sink.begin();
        for (int page = 1; page <= count; ++page) {
            progress->showPage(page, count);
            emit pageStarted(page, count);
            sink.add(page, pagePicture(page - 1));
            progress->step();
        }
        sink.end();
        return true;
    } catch (const std::exception &e) {
        // The progress window goes away before the message box opens, so it does not stay up
        // behind the error.
        progress.reset();
        const auto *tec = dynamic_cast<const TecError *>(&e);
        const QString reason = tec ? tec->message() : QString::fromLocal8Bit(e.what());
        Dialogs::critical(nullptr, QStringLiteral("Erro"),
                          QString::fromUtf8(kExportError) + QStringLiteral("\n\n") + reason);
        return false;
    }
}

bool TExportQR::ExportQRPDF(const QString &base)
{
    m_pdfFileName = base + QStringLiteral(".PDF");
    // A4 portrait when there is no report, as for an empty one.
    const QSize page = (m_pages ? m_pages->pageLayout() : report::PageStore().pageLayout())
                           .fullRectPoints()
                           .size();
    PdfSink sink(m_pdfFileName, m_dpi, page);
    return exportPages(sink);
}

bool TExportQR::ExportQRJPG(const QString &base)
{
    // Emptied first so that names from an earlier export do not mix with the new ones.
    m_jpgFileNames.clear();
    JpgSink sink(base, m_jpgFileNames);
    return exportPages(sink);
}

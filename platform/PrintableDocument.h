#pragma once

class QPageLayout;
class QPrinter;
class QString;

// Pages that the print preview shows, prints and saves as PDF: a rich text laid out on pages
// or the pages of a band report.
class PrintableDocument
{
public:
    virtual ~PrintableDocument() = default;

    virtual int pageCount() const = 0;
    // The sheet and its orientation; the pages carry their own margins.
    virtual QPageLayout pageLayout() const = 0;
    // Every page, or the range the user chose in the print dialog. Throws TecError when the
    // printer cannot start, such as when no printer is set up.
    virtual void print(QPrinter *printer) const = 0;
    // Replaces the file only when the whole PDF was written; throws TecError.
    virtual void writePdf(const QString &fileName) const = 0;

protected:
    PrintableDocument() = default;
    PrintableDocument(const PrintableDocument &) = default;
    PrintableDocument &operator=(const PrintableDocument &) = default;
};

#pragma once

#include <QWidget>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace report {

class PageStore;

// Shows the pages of a prepared report, fitted to the window; the window that holds it adds
// its own buttons and prints through printer().
class ReportPreview : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPreview(std::shared_ptr<const PageStore> pages, QWidget *parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget *view() const { return m_view; }
    QPrinter *printer() const { return m_printer.get(); }
    // Prints every page on the given printer (the preview's own when none).
    void print(QPrinter *printer = nullptr);

private:
    std::shared_ptr<const PageStore> m_pages;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view = nullptr;
};

} // namespace report

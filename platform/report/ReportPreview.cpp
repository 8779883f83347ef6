/*
 * Shows a stored report on screen and prints it. The page store paints itself onto whatever
 * printer it is handed, so the preview widget and print() share one drawing path.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PageStore.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace report {

ReportPreview::ReportPreview(std::shared_ptr<const PageStore> pages, QWidget *parent)
    : QWidget(parent), m_pages(std::move(pages)), m_printer(std::make_unique<QPrinter>())
{
    m_printer->setFullPage(true);
    m_printer->setPageLayout(m_pages->pageLayout());
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    m_view->setZoomMode(QPrintPreviewWidget::FitInView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The widget emits this when it needs its pages drawn, so the store must live as long as the
    // view; the shared pointer sees to that.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { m_pages->print(printer); });
}

// Defined here because deleting the QPrinter needs its full type, which the header only declares.
ReportPreview::~ReportPreview() = default;

void ReportPreview::print(QPrinter *printer)
{
    m_pages->print(printer ? printer : m_printer.get());
}

} // namespace report

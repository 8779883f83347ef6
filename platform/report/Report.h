#pragma once

#include "platform/report/Band.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

namespace report {

class Group;
class PageStore;
class Report;
class RowSource;

// What a before-print hook sees of the report being generated.
class BandContext
{
public:
    BandContext(Report &report, Band &band, const RowSource *row, int pageNumber, int pageCount)
        : m_report(report), m_band(band), m_row(row), m_pageNumber(pageNumber),
          m_pageCount(pageCount)
    {}

    Report &report() const { return m_report; }
    Band &band() const { return m_band; }
    // The current row; none before the first detail, after the last one and in group footers.
    const RowSource *row() const { return m_row; }
    QVariant value(const QString &field) const;
    int pageNumber() const { return m_pageNumber; }
    // The page count of the whole document when the report prints it (a "%2" page number);
    // 0 otherwise.
    int pageCount() const { return m_pageCount; }
    double total(const QString &name) const;
    Element *element(const QString &name) const { return m_band.element(name); }

private:
    Report &m_report;
    Band &m_band;
    const RowSource *m_row;
    int m_pageNumber;
    int m_pageCount;
};

// Rows that share a field value, between a header and a footer band.
class Group
{
public:
    explicit Group(const QString &field) : m_field(field) {}
    QString field() const { return m_field; }
    Band &header();
    Band &footer();
    Band *headerBand() const { return m_header.get(); }
    Band *footerBand() const { return m_footer.get(); }

private:
    QString m_field;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
};

// A band report: bands over a row source, generated page by page into a page store.
// Sizes in millimetres; A4 portrait with 10 mm margins unless set.
class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    void setLandscape(bool landscape) { m_landscape = landscape; }
    bool isLandscape() const { return m_landscape; }
    // The page as it stands (wider than high in landscape).
    QSizeF pageSize() const;
    QMarginsF margins() const { return m_margins; }
    void setMargins(const QMarginsF &millimetres) { m_margins = millimetres; }
    // Not owned; no source means no detail rows.
    void setRowSource(RowSource *source) { m_source = source; }
    RowSource *rowSource() const { return m_source; }

    // Creates the band of that kind, or gives the existing one a new height. Not for group and
    // child bands (see addGroup and Band::addChild).
    Band &addBand(BandType type, qreal height);
    Band *band(BandType type) const;
    // Groups nest in the order they are added, the first outermost.
    Group &addGroup(const QString &field);
    const std::deque<Group> &groups() const { return m_groups; }

    // A running sum of a numeric field over the detail rows, started again at each header of
    // resetAt (or only at the start of the report).
    void addTotal(const QString &name, const QString &field, const Group *resetAt = nullptr);
    double total(const QString &name) const;

    // Runs at the start of every generation pass, before any band; callers reset here what
    // their hooks accumulate, since counting the pages takes a pass of its own.
    void setBeforeGenerate(std::function<void()> hook) { m_beforeGenerate = std::move(hook); }

    // Generates every page into the page store. Hooks' exceptions pass through.
    void prepare();
    int pageCount() const;
    const PageStore &pages() const { return *m_store; }
    std::shared_ptr<const PageStore> sharedPages() const { return m_store; }

private:
    friend class Generator;
    friend class CompositeReport;

    struct Total
    {
        QString name;
        QString field;
        const Group *resetAt;
        double value = 0;
    };

    bool printsPageCount() const;
    void resetTotals(const Group *group);
    void accumulateTotals();

    bool m_landscape = false;
    QMarginsF m_margins{10, 10, 10, 10};
    RowSource *m_source = nullptr;
    std::map<BandType, std::unique_ptr<Band>> m_bands;
    std::deque<Group> m_groups;
    QList<Total> m_totals;
    std::function<void()> m_beforeGenerate;
    std::shared_ptr<PageStore> m_store;
};

// Several reports generated in order into one page store, each starting on a new page, page
// numbers running on. Every member's pages() then holds the whole document.
class CompositeReport
{
public:
    CompositeReport();
    // Not owned; the page size comes from the first member.
    void addReport(Report &report) { m_reports << &report; }
    void clear() { m_reports.clear(); }
    void prepare();
    const PageStore &pages() const { return *m_store; }
    std::shared_ptr<const PageStore> sharedPages() const { return m_store; }

private:
    QList<Report *> m_reports;
    std::shared_ptr<PageStore> m_store;
};

} // namespace report

#include "platform/report/Report.h"

#include "platform/report/PageStore.h"
#include "platform/report/RowSource.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QTextDocument>
#include <algorithm>
#include <optional>

namespace report {
namespace {

constexpr qreal kUnits = PageStore::UnitsPerMm;

QRectF toUnits(const QRectF &mm)
{
    return QRectF(mm.topLeft() * kUnits, mm.size() * kUnits);
}

// Sizes by pixels of a tenth of a millimetre, so the recorded pages replay alike on any device;
// unhinted, so that text measures the same at every scale.
QFont toFont(const ElementFont &f)
{
    QFont font(f.family);
    font.setPixelSize(qMax(1, qRound(f.pointSize * 25.4 / 72 * kUnits)));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool isText(const Element &e)
{
    switch (e.kind) {
    case Element::Kind::Label:
    case Element::Kind::Field:
    case Element::Kind::PageNumber:
    case Element::Kind::Total:
        return true;
    default:
        return false;
    }
}

int textFlags(const Element &e)
{
    return int(e.alignment) | (e.wordWrap ? Qt::TextWordWrap : 0);
}

// The height a wrapping text needs at its width, in millimetres.
qreal wrappedHeight(const Element &e, const QString &text)
{
    const QFontMetricsF metrics(toFont(e.font));
    const QRectF room(0, 0, e.rect.width() * kUnits, 1e7);
    return metrics.boundingRect(room, textFlags(e), text).height() / kUnits;
}

// Rich text lays out in pixels of the pictures' own resolution, as it would on the screen; this
// many units make one such pixel.
qreal unitsPerTextPixel()
{
    static const qreal units = 25.4 * kUnits / QPicture().logicalDpiY();
    return units;
}

// Lays the document out at the element's width; its height in millimetres.
qreal richTextHeight(const Element &e)
{
    if (!e.document)
        return 0;
    e.document->setTextWidth(e.rect.width() * kUnits / unitsPerTextPixel());
    return e.document->size().height() * unitsPerTextPixel() / kUnits;
}

} // namespace

QVariant BandContext::value(const QString &field) const
{
    return m_row ? m_row->value(field) : QVariant();
}

double BandContext::total(const QString &name) const
{
    return m_report.total(name);
}

Band &Group::header()
{
    if (!m_header)
        m_header = std::make_unique<Band>(BandType::GroupHeader, 0);
    return *m_header;
}

Band &Group::footer()
{
    if (!m_footer)
        m_footer = std::make_unique<Band>(BandType::GroupFooter, 0);
    return *m_footer;
}

// One generation pass over one or more reports into one page store.
class Generator
{
public:
    Generator(PageStore &store, int pageCount) : m_store(store), m_pageCount(pageCount) {}

    static void generate(const QList<Report *> &reports, PageStore &store);

    void run(Report &report);
    void finish()
    {
        if (m_painter)
            finishPage();
    }

private:
    void startPage(bool columnHeader);
    void finishPage();
    // Prints the band and its children; false when it was left out.
    bool printBand(Band &band, bool body);
    void printChildren(const Band &band, bool body);
    void printAt(const Band &band, qreal top, qreal height);
    qreal heightOf(const Band &band) const;
    QString textOf(const Element &e) const;
    void draw(const Element &e, qreal top, qreal height);
    qreal bodyBottom() const;
    bool hook(Band &band);
    void printRows();
    int changedLevel(const QVariantList &before) const;
    QVariantList groupKeys() const;

    PageStore &m_store;
    const int m_pageCount;
    Report *m_report = nullptr;
    const RowSource *m_row = nullptr;
    QPicture m_picture;
    std::optional<QPainter> m_painter;
    int m_pageNumber = 0;
    qreal m_y = 0;
    bool m_bodyStarted = false;
};

void Generator::run(Report &report)
{
    finish(); // each report of a composite starts on a page of its own
    m_report = &report;
    m_row = nullptr;
    report.resetTotals(nullptr);
    if (report.m_beforeGenerate)
        report.m_beforeGenerate();

    startPage(false);
    if (Band *title = report.band(BandType::Title))
        printBand(*title, true);
    if (Band *columns = report.band(BandType::ColumnHeader))
        printBand(*columns, false);
    printRows();
    if (Band *summary = report.band(BandType::Summary))
        printBand(*summary, true);
}

void Generator::printRows()
{
    RowSource *source = m_report->rowSource();
    if (!source || !source->first())
        return;
    const std::deque<Group> &groups = m_report->groups();
    int level = 0; // the outermost group whose header is due
    bool more = true;
    while (more) {
        m_row = source;
        for (int l = level; l < int(groups.size()); ++l) {
            m_report->resetTotals(&groups[size_t(l)]);
            if (Band *header = groups[size_t(l)].headerBand())
                printBand(*header, true);
        }
        m_report->accumulateTotals();
        if (Band *detail = m_report->band(BandType::Detail))
            printBand(*detail, true);

        const QVariantList keys = groupKeys();
        more = source->next();
        level = more ? changedLevel(keys) : 0;
        // The source has moved on; footers see the totals, not a row.
        m_row = nullptr;
        for (int l = int(groups.size()) - 1; l >= level; --l) {
            if (Band *footer = groups[size_t(l)].footerBand())
                printBand(*footer, true);
        }
    }
}

QVariantList Generator::groupKeys() const
{
    QVariantList keys;
    for (const Group &g : m_report->groups())
        keys << m_report->rowSource()->value(g.field());
    return keys;
}

int Generator::changedLevel(const QVariantList &before) const
{
    const QVariantList now = groupKeys();
    for (int l = 0; l < now.size(); ++l) {
        if (now[l] != before[l])
            return l;
    }
    return int(now.size());
}

void Generator::startPage(bool columnHeader)
{
    ++m_pageNumber;
    m_picture = QPicture();
    m_painter.emplace(&m_picture);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_y = m_report->margins().top();
    m_bodyStarted = false;
    if (Band *header = m_report->band(BandType::PageHeader))
        printBand(*header, false);
    if (Band *columns = m_report->band(BandType::ColumnHeader); columns && columnHeader)
        printBand(*columns, false);
}

void Generator::finishPage()
{
    if (Band *footer = m_report->band(BandType::PageFooter); footer && hook(*footer)) {
        const qreal height = heightOf(*footer);
        printAt(*footer, m_store.pageSize().height() - m_report->margins().bottom() - height,
                height);
    }
    m_painter->end();
    m_painter.reset();
    m_store.append(m_picture);
}

qreal Generator::bodyBottom() const
{
    qreal bottom = m_store.pageSize().height() - m_report->margins().bottom();
    if (const Band *footer = m_report->band(BandType::PageFooter); footer && footer->isEnabled())
        bottom -= footer->height();
    return bottom;
}

bool Generator::hook(Band &band)
{
    if (!band.isEnabled())
        return false;
    BandContext context(*m_report, band, m_row, m_pageNumber, m_pageCount);
    return !band.beforePrint() || band.beforePrint()(context);
}

bool Generator::printBand(Band &band, bool body)
{
    if (!band.isEnabled())
        return false;
    if (body && band.startsNewPage() && m_bodyStarted) {
        finishPage();
        startPage(true);
    }
    if (!hook(band))
        return false;
    const qreal height = heightOf(band);
    // A band that does not fit moves to the next page, unless nothing else is on this one.
    if (body && m_bodyStarted && m_y + height > bodyBottom()) {
        finishPage();
        startPage(true);
    }
    printAt(band, m_y, height);
    m_y += height;
    m_bodyStarted = m_bodyStarted || body;
    printChildren(band, body);
    return true;
}

void Generator::printChildren(const Band &band, bool body)
{
    if (Band *child = band.child())
        printBand(*child, body);
}

void Generator::printAt(const Band &band, qreal top, qreal height)
{
    for (const Element &e : band.elements()) {
        if (!e.visible)
            continue;
        const qreal grown = e.followsBottom ? qMax<qreal>(0, height - band.height()) : 0;
        draw(e, top + grown, height - grown);
    }
}

qreal Generator::heightOf(const Band &band) const
{
    qreal height = band.height();
    for (const Element &e : band.elements()) {
        if (!e.visible)
            continue;
        if (e.wordWrap && isText(e))
            height = qMax(height, e.rect.top() + wrappedHeight(e, textOf(e)));
        else if (e.kind == Element::Kind::RichText)
            height = qMax(height, e.rect.top() + richTextHeight(e));
    }
    return height;
}

QString Generator::textOf(const Element &e) const
{
    switch (e.kind) {
    case Element::Kind::Field: {
        const QVariant value = m_row ? m_row->value(e.field) : QVariant();
        return e.format ? e.format(value) : value.toString();
    }
    case Element::Kind::Total: {
        const double value = m_report->total(e.field);
        return e.format ? e.format(value)
                        : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 2);
    }
    case Element::Kind::PageNumber:
        return QString(e.text)
            .replace(QLatin1String("%1"), QString::number(m_pageNumber))
            .replace(QLatin1String("%2"), QString::number(m_pageCount));
    default:
        return e.text;
    }
}

void Generator::draw(const Element &e, qreal top, qreal bandHeight)
{
    QPainter &p = *m_painter;
    const QPointF origin(m_report->margins().left(), top);
    QRectF rect = e.rect.translated(origin);
    p.setPen(QPen(e.color, e.penWidth * kUnits));
    p.setBrush(e.fill.isValid() ? QBrush(e.fill) : QBrush(Qt::NoBrush));
    switch (e.kind) {
    case Element::Kind::Image: {
        if (!e.stretch)
            rect.setSize(QSizeF(e.image.size()) * 25.4 / 96);
        p.drawImage(toUnits(rect), e.image);
        break;
    }
    case Element::Kind::Line:
        p.drawLine(rect.topLeft() * kUnits, rect.bottomRight() * kUnits);
        break;
    case Element::Kind::Rectangle:
        p.drawRect(toUnits(rect));
        break;
    case Element::Kind::Ellipse:
        p.drawEllipse(toUnits(rect));
        break;
    case Element::Kind::RichText:
        if (e.document) {
            richTextHeight(e);
            p.save();
            p.translate(rect.topLeft() * kUnits);
            p.scale(unitsPerTextPixel(), unitsPerTextPixel());
            e.document->drawContents(&p);
            p.restore();
        }
        break;
    default:
        if (e.wordWrap)
            rect.setBottom(qMax(rect.bottom(), origin.y() + bandHeight));
        p.setFont(toFont(e.font));
        p.drawText(toUnits(rect), textFlags(e), textOf(e));
        break;
    }
}

Report::Report() : m_store(std::make_shared<PageStore>()) {}

Report::~Report() = default;

QSizeF Report::pageSize() const
{
    return m_landscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

Band &Report::addBand(BandType type, qreal height)
{
    std::unique_ptr<Band> &band = m_bands[type];
    if (!band)
        band = std::make_unique<Band>(type, height);
    band->setHeight(height);
    return *band;
}

Band *Report::band(BandType type) const
{
    const auto it = m_bands.find(type);
    return it == m_bands.end() ? nullptr : it->second.get();
}

Group &Report::addGroup(const QString &field)
{
    return m_groups.emplace_back(field);
}

void Report::addTotal(const QString &name, const QString &field, const Group *resetAt)
{
    m_totals << Total{name, field, resetAt};
}

double Report::total(const QString &name) const
{
    for (const Total &t : m_totals) {
        if (t.name == name)
            return t.value;
    }
    return 0;
}

void Report::resetTotals(const Group *group)
{
    for (Total &t : m_totals) {
        if (!group || t.resetAt == group)
            t.value = 0;
    }
}

void Report::accumulateTotals()
{
    for (Total &t : m_totals)
        t.value += m_source->value(t.field).toDouble();
}

bool Report::printsPageCount() const
{
    const auto counts = [](const Band *band) {
        for (; band; band = band->child()) {
            for (const Element &e : band->elements()) {
                if (e.kind == Element::Kind::PageNumber && e.text.contains(QLatin1String("%2")))
                    return true;
            }
        }
        return false;
    };
    for (const auto &[type, band] : m_bands) {
        if (counts(band.get()))
            return true;
    }
    for (const Group &g : m_groups) {
        if (counts(g.headerBand()) || counts(g.footerBand()))
            return true;
    }
    return false;
}

// Generates the reports into store; when one prints the page count, a first pass counts the
// pages. Every pass starts the page numbers, totals and callers' state afresh.
void Generator::generate(const QList<Report *> &reports, PageStore &store)
{
    const auto pass = [&](int pageCount) {
        store.clear();
        Generator generator(store, pageCount);
        for (Report *report : reports)
            generator.run(*report);
        generator.finish();
    };
    const bool counts = std::any_of(reports.cbegin(), reports.cend(),
                                    [](const Report *r) { return r->printsPageCount(); });
    if (counts)
        pass(0);
    pass(counts ? store.pageCount() : 0);
}

void Report::prepare()
{
    m_store = std::make_shared<PageStore>();
    m_store->setPageSize(pageSize());
    Generator::generate({this}, *m_store);
}

int Report::pageCount() const
{
    return m_store->pageCount();
}

CompositeReport::CompositeReport() : m_store(std::make_shared<PageStore>()) {}

void CompositeReport::prepare()
{
    m_store = std::make_shared<PageStore>();
    if (!m_reports.isEmpty())
        m_store->setPageSize(m_reports.first()->pageSize());
    Generator::generate(m_reports, *m_store);
    for (Report *report : m_reports)
        report->m_store = m_store;
}

} // namespace report

#include "platform/report/Report.h"

#include "platform/report/PageStore.h"
#include "platform/report/RowSource.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>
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

// A stretch of a band, in millimetres from its top: a line of text, or a thing that must not be
// cut in two.
struct Span
{
    qreal top;
    qreal bottom;
};

// Lays a wrapping text out as drawText lays it out in its rectangle, which reaches the bottom
// of a band `bandHeight` high, and hands each line to `use` with its top and bottom in
// millimetres from the band's top.
void layOutLines(const Element &e, const QString &text, qreal bandHeight,
                 const std::function<void(const QTextLine &, qreal, qreal)> &use)
{
    // Line feeds break lines, as drawText breaks them.
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, toFont(e.font));
    QTextOption option(e.alignment);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // Positioned as drawText positions them: the font's leading before each line, each line on
    // a whole pixel.
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(e.rect.width() * kUnits);
        y = qCeil(y + leading);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // A text taller than its room starts at the top, so that every line can be printed.
    const qreal spare =
        qMax<qreal>(0, qMax(e.rect.height(), bandHeight - e.rect.top()) - y / kUnits);
    qreal shift = e.rect.top();
    if (e.alignment & Qt::AlignVCenter)
        shift += spare / 2;
    else if (e.alignment & Qt::AlignBottom)
        shift += spare;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal next = i + 1 < layout.lineCount() ? layout.lineAt(i + 1).y() : y;
        use(line, shift + line.y() / kUnits, shift + next / kUnits);
    }
}

// The height a wrapping text needs: as drawText measures it, and no less than its lines take
// when the band prints in slices.
qreal wrappedTextHeight(const Element &e, const QString &text)
{
    qreal lines = 0;
    layOutLines(e, text, 0, [&lines, &e](const QTextLine &, qreal, qreal bottom) {
        lines = bottom - e.rect.top();
    });
    return qMax(wrappedHeight(e, text), lines);
}

// The lines of a rich text, laid out as it prints.
void richTextLines(const Element &e, QList<Span> &lines)
{
    richTextHeight(e);
    QAbstractTextDocumentLayout *layout = e.document->documentLayout();
    const qreal scale = unitsPerTextPixel() / kUnits;
    for (QTextBlock block = e.document->begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout *text = block.layout();
        for (int i = 0; text && i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const qreal top = box.top() + line.y();
            lines << Span{e.rect.top() + top * scale, e.rect.top() + (top + line.height()) * scale};
        }
    }
}

// A band printed in slices draws only the lines of its slice, so that no line is drawn (hidden
// by the clip, yet present in the page) on two pages. A document with tables is left to its
// layout, which may draw a line next to the slice under the clip.
void drawRichSlice(QPainter &p, QTextDocument &document, const QRectF &clip)
{
    if (!document.rootFrame()->childFrames().isEmpty()) {
        document.drawContents(&p, clip);
        return;
    }
    constexpr qreal margin = 0.05; // pixels; positions are kept in 64ths of a pixel
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = layout->position().y() + line.y();
            if (top + line.height() > clip.top() + margin && top < clip.bottom() - margin)
                line.draw(&p, layout->position());
        }
    }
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
    void printAcrossPages(const Band &band, qreal height);
    qreal breakBefore(const Band &band, qreal height, qreal from, qreal limit) const;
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
    qreal m_bodyTop = 0; // where the body starts on the current page, below its headers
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
    m_bodyTop = m_y;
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
    if (body && m_y + height > bodyBottom()) {
        // A band that fits on a page moves to the next one, unless nothing else is on this
        // one; a longer band (a long comment or description) continues over the pages.
        if (height > bodyBottom() - m_bodyTop) {
            printAcrossPages(band, height);
            m_bodyStarted = true;
            printChildren(band, body);
            return true;
        }
        if (m_bodyStarted) {
            finishPage();
            startPage(true);
        }
    }
    printAt(band, m_y, height);
    m_y += height;
    m_bodyStarted = m_bodyStarted || body;
    printChildren(band, body);
    return true;
}

// Prints the band in slices, each as much as the page has room for, cut between lines of text.
void Generator::printAcrossPages(const Band &band, qreal height)
{
    qreal offset = 0; // the part of the band already printed
    while (true) {
        const qreal room = bodyBottom() - m_y;
        const bool rest = height - offset <= room;
        qreal cut = rest ? height : breakBefore(band, height, offset, offset + room);
        if (cut <= offset) {
            // Not even a line fits below what the page holds: go on on the next page, or cut
            // where the page ends when the page holds nothing else.
            if (m_bodyStarted || m_y > m_bodyTop) {
                finishPage();
                startPage(true);
                continue;
            }
            cut = offset + room;
        }
        m_painter->save();
        m_painter->setClipRect(toUnits(QRectF(0, m_y, m_store.pageSize().width(), cut - offset)));
        printAt(band, m_y - offset, height);
        m_painter->restore();
        m_y += cut - offset;
        offset = cut;
        if (rest)
            return;
        finishPage();
        startPage(true);
    }
}

// The lowest place above `limit` and below `from` where the band can be cut: not through a line
// of its wrapping or rich texts nor through any other text or picture. `from` when none.
qreal Generator::breakBefore(const Band &band, qreal height, qreal from, qreal limit) const
{
    QList<Span> whole; // neither may be cut
    QList<qreal> places{limit};
    for (const Element &e : band.elements()) {
        if (!e.visible)
            continue;
        if (e.kind == Element::Kind::RichText && e.document)
            richTextLines(e, whole);
        else if (e.wordWrap && isText(e))
            layOutLines(e, textOf(e), height, [&whole](const QTextLine &, qreal top, qreal bottom) {
                whole << Span{top, bottom};
            });
        else if (isText(e) || e.kind == Element::Kind::Image)
            whole << Span{e.rect.top(), e.rect.bottom()};
    }
    for (const Span &s : std::as_const(whole))
        places << s.top << s.bottom;
    qreal best = from;
    for (const qreal y : std::as_const(places)) {
        if (y <= best || y > limit)
            continue;
        const bool cuts = std::any_of(whole.cbegin(), whole.cend(), [y](const Span &s) {
            return s.top < y - 0.01 && y + 0.01 < s.bottom;
        });
        if (!cuts)
            best = y;
    }
    return best;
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
            height = qMax(height, e.rect.top() + wrappedTextHeight(e, textOf(e)));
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
    // A slice of a band cut over the pages draws only the texts and pictures that lie in it: the
    // others, clipped away but still in a PDF, would be found under the next page's header by
    // searches and copies. (Wrapping and rich texts draw their own lines of the slice.)
    if (p.hasClipping() && ((isText(e) && !e.wordWrap) || e.kind == Element::Kind::Image)) {
        const QRectF clip = p.clipBoundingRect();
        const QRectF r = toUnits(rect).normalized();
        if (r.bottom() <= clip.top() + 0.1 || r.top() >= clip.bottom() - 0.1)
            return;
    }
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
            if (p.hasClipping())
                drawRichSlice(p, *e.document, p.clipBoundingRect());
            else
                e.document->drawContents(&p);
            p.restore();
        }
        break;
    default:
        p.setFont(toFont(e.font));
        if (e.wordWrap && p.hasClipping()) {
            const QRectF clip = p.clipBoundingRect();
            layOutLines(e, textOf(e), bandHeight,
                        [&](const QTextLine &line, qreal lineTop, qreal lineBottom) {
                            const qreal y = (origin.y() + lineTop) * kUnits;
                            const qreal bottom = (origin.y() + lineBottom) * kUnits;
                            if (bottom > clip.top() + 0.1 && y < clip.bottom() - 0.1)
                                line.draw(&p, QPointF(rect.left() * kUnits, y - line.y()));
                        });
            break;
        }
        if (e.wordWrap)
            rect.setBottom(qMax(rect.bottom(), origin.y() + bandHeight));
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

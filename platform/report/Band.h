#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>

class QTextDocument;

namespace report {

class BandContext;

enum class BandType
{
    PageHeader,
    Title,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

struct ElementFont
{
    QString family = QStringLiteral("Arial");
    qreal pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// One thing drawn on a band. Geometry in millimetres from the band's top left corner.
// Before-print hooks change these values; a change stays until changed again.
struct Element
{
    enum class Kind
    {
        Label,
        Field,
        PageNumber,
        Total,
        Image,
        Line,
        Rectangle,
        Ellipse,
        RichText
    };
    using Formatter = std::function<QString(const QVariant &)>;

    Kind kind = Kind::Label;
    QString name;
    QRectF rect;
    // Label: the text. PageNumber: a format where %1 is the page number and %2 the page count.
    QString text;
    // Field: the row's field. Total: the report total's name.
    QString field;
    // Field and Total: turns the value into text; the value's plain text when not set.
    Formatter format;
    ElementFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    // Texts: wrap at the width, and let the band grow so that every line shows.
    bool wordWrap = false;
    QImage image;
    // Image: fill the rectangle; otherwise the picture's own size at 96 pixels per inch.
    bool stretch = false;
    qreal penWidth = 0.2; // millimetres, lines and shapes
    QColor fill;          // shapes; no fill when invalid
    // Keeps its distance to the band's bottom edge when the band grows, such as a rule under a
    // row whose text wraps.
    bool followsBottom = false;
    // RichText: laid out at the element's width; the band grows to the document's height.
    std::shared_ptr<QTextDocument> document;
    bool visible = true;
};

class Band
{
public:
    Band(BandType type, qreal height);
    ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandType type() const { return m_type; }
    qreal height() const { return m_height; }
    void setHeight(qreal millimetres) { m_height = millimetres; }
    // A disabled band is skipped until enabled again, in this pass and the following ones.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool startsNewPage() const { return m_startsNewPage; }
    void setStartsNewPage(bool newPage) { m_startsNewPage = newPage; }

    // Runs before each printing of the band; returning false leaves this printing (and the
    // band's children) out.
    using Hook = std::function<bool(BandContext &)>;
    void setBeforePrint(Hook hook) { m_beforePrint = std::move(hook); }
    const Hook &beforePrint() const { return m_beforePrint; }

    Element &addLabel(const QString &name, const QRectF &rect, const QString &text);
    Element &addField(const QString &name, const QRectF &rect, const QString &field,
                      Element::Formatter format = {});
    Element &addPageNumber(const QString &name, const QRectF &rect, const QString &format);
    Element &addTotal(const QString &name, const QRectF &rect, const QString &total,
                      Element::Formatter format = {});
    Element &addImage(const QString &name, const QRectF &rect, const QImage &image, bool stretch);
    Element &addRichText(const QString &name, const QRectF &rect,
                         std::shared_ptr<QTextDocument> document);
    Element &addLine(const QString &name, const QPointF &from, const QPointF &to);
    Element &addShape(const QString &name, Element::Kind shape, const QRectF &rect);

    Element *element(const QString &name);
    const std::deque<Element> &elements() const { return m_elements; }

    // Children print right after their parent, in chain order.
    Band &addChild(qreal height);
    Band *child() const { return m_child.get(); }

private:
    Element &add(Element::Kind kind, const QString &name, const QRectF &rect);

    BandType m_type;
    qreal m_height;
    bool m_enabled = true;
    bool m_startsNewPage = false;
    Hook m_beforePrint;
    std::deque<Element> m_elements; // stable addresses for the references handed out
    std::unique_ptr<Band> m_child;
};

} // namespace report

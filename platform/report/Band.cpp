/*
 * Builds the content of a report band: its elements and the chain of child bands that follows it.
 * The public add functions all go through add(), which appends an element with kind, name and
 * rectangle, and then fill in what that kind needs. Each returns a reference, through which the
 * caller sets the remaining properties, such as font or alignment.
 */
#include "platform/report/Band.h"

#include <QTextDocument>

namespace report {

Band::Band(BandType type, qreal height) : m_type(type), m_height(height) {}

Band::~Band() = default;

Element &Band::add(Element::Kind kind, const QString &name, const QRectF &rect)
{
    Element &e = m_elements.emplace_back();
    e.kind = kind;
    e.name = name;
    e.rect = rect;
    return e;
}

Element &Band::addLabel(const QString &name, const QRectF &rect, const QString &text)
{
    Element &e = add(Element::Kind::Label, name, rect);
    e.text = text;
    return e;
}

Element &Band::addField(const QString &name, const QRectF &rect, const QString &field,
                        Element::Formatter format)
{
    Element &e = add(Element::Kind::Field, name, rect);
    e.field = field;
    e.format = std::move(format);
    return e;
}

Element &Band::addPageNumber(const QString &name, const QRectF &rect, const QString &format)
{
    Element &e = add(Element::Kind::PageNumber, name, rect);
    e.text = format;
    return e;
}

Element &Band::addTotal(const QString &name, const QRectF &rect, const QString &total,
                        Element::Formatter format)
{
    Element &e = add(Element::Kind::Total, name, rect);
    e.field = total;
    e.format = std::move(format);
    return e;
}

Element &Band::addImage(const QString &name, const QRectF &rect, const QImage &image, bool stretch)
{
    Element &e = add(Element::Kind::Image, name, rect);
    e.image = image;
    e.stretch = stretch;
    return e;
}

Element &Band::addRichText(const QString &name, const QRectF &rect,
                           std::shared_ptr<QTextDocument> document)
{
    Element &e = add(Element::Kind::RichText, name, rect);
    e.document = std::move(document);
    return e;
}

Element &Band::addLine(const QString &name, const QPointF &from, const QPointF &to)
{
    // The rectangle only carries the two end points and is not normalized: from (10, 5) to (40, 2)
    // gives a height of -3. Normalizing it would turn this rising line into a falling one.
    return add(Element::Kind::Line, name, QRectF(from, to));
}

Element &Band::addShape(const QString &name, Element::Kind shape, const QRectF &rect)
{
    return add(shape, name, rect);
}

// Searches this band only, not its children. The first element wins when several share a name;
// null when there is none.
Element *Band::element(const QString &name)
{
    for (Element &e : m_elements) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

Band &Band::addChild(qreal height)
{
    // Appends at the end of the chain: two calls on the same band give band, first, second, where
    // the first child owns the second.
    Band *last = this;
    while (last->m_child)
        last = last->m_child.get();
    last->m_child = std::make_unique<Band>(BandType::Child, height);
    return *last->m_child;
}

} // namespace report

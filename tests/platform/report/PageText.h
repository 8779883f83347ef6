/*
 * Replays one stored page through QPainter into an engine that keeps texts and drops the rest, so
 * that tests can check what a page says and where. The engine maps each text's origin through the
 * painter's current transform and turns the result from page units into millimetres. pageTexts()
 * runs this whole path for a page counted from zero, and pageStrings() keeps only the words, in
 * drawing order.
 */
#pragma once

#include "platform/report/PageStore.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

// The texts a page draws, with their baseline origin in millimetres, read back by replaying
// the page onto a device that only listens.
struct PlacedText
{
    QString text;
    QPointF at; // millimetres from the page's top left
};

class TextListener : public QPaintDevice
{
public:
    explicit TextListener(QSizeF pageMm) : m_pageMm(pageMm) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<PlacedText> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            // Width and height are in page units, the same units in which pageTexts() gives the
            // target rectangle.
            return int(m_pageMm.width() * PageStore::UnitsPerMm);
        case PdmHeight:
            return int(m_pageMm.height() * PageStore::UnitsPerMm);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 254; // one pixel a tenth of a millimetre
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    using PageStore = report::PageStore;

    struct Engine : QPaintEngine
    {
        QList<PlacedText> texts;
        QTransform transform;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            // The painter reports a state only when it changes, so the last transform is kept for
            // all texts that follow.
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            texts << PlacedText{item.text(), transform.map(p) / PageStore::UnitsPerMm};
        }
        Type type() const override { return User; }
    };
    QSizeF m_pageMm;
    // Mutable because paintEngine() is const but must hand out an engine that drawing changes.
    mutable Engine m_engine;
};

inline QList<PlacedText> pageTexts(const report::PageStore &store, int page)
{
    TextListener device(store.pageSize());
    {
        // The inner block ends the painter before the texts are read and the device goes.
        QPainter painter(&device);
        store.paintPage(painter, page,
                        QRectF(QPointF(0, 0), store.pageSize() * report::PageStore::UnitsPerMm));
    }
    return device.texts();
}

inline QStringList pageStrings(const report::PageStore &store, int page)
{
    QStringList out;
    for (const PlacedText &t : pageTexts(store, page))
        out << t.text;
    return out;
}

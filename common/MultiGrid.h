#pragma once

#include <QTableWidget>
#include <functional>

class QBrush;
class QFont;

// A grid of texts with one alignment for every cell (or per cell through a handler), optional
// word wrap, and per-cell colours. Rows shrink to the text of their second column when painted.
class TMultiGrid : public QTableWidget
{
    Q_OBJECT
public:
    enum TVerticalAlignment
    {
        vaTop,
        vaCenter,
        vaBottom
    };

    explicit TMultiGrid(QWidget *parent = nullptr);

    void setAlignment(Qt::Alignment horizontal);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setVerticalAlignment(TVerticalAlignment vertical);
    TVerticalAlignment VerticalAlignment() const { return m_vertical; }
    void setMultiLinea(bool on);
    bool MultiLinea() const { return m_multiLinea; }

    // Text of column c, row r; filled row first, as every form stores it.
    QString Cells(int row, int column) const;
    void setCells(int row, int column, const QString &text);

    using GetCellAlignment = std::function<void(int row, int column, Qt::Alignment &horizontal,
                                                TVerticalAlignment &vertical)>;
    void setOnGetCellAlignment(GetCellAlignment handler)
    {
        m_getCellAlignment = std::move(handler);
    }
    using GetCellColor =
        std::function<void(int row, int column, bool selected, QBrush &brush, QFont &font)>;
    void setOnGetCellColor(GetCellColor handler) { m_getCellColor = std::move(handler); }

    // Gives the row the height of its second column's text by the rule rows shrink by, growing
    // it when the text needs more.
    void FitRow(int row);

    // Used by the grid's delegate.
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitRows();
    int textHeight(int row) const; // of the second column's text
    int fittedHeight(int textHeight) const;

    Qt::Alignment m_alignment = Qt::AlignLeft;
    TVerticalAlignment m_vertical = vaCenter;
    bool m_multiLinea = false;
    bool m_fitQueued = false;
    GetCellAlignment m_getCellAlignment;
    GetCellColor m_getCellColor;
};

// The height a cell's text takes in a rectangle of that width (row fitting uses it).
int MultiGridTextHeight(const QFont &font, int width, const QString &text, bool wrap);

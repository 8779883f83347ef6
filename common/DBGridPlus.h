#pragma once

#include <QSet>
#include <QTableView>
#include <functional>
#include <vector>

class QStyleOptionViewItem;

// The data grid of the browser's and the calculator's windows: title clicks reported per mouse
// button, and word-wrapped memo columns whose rows take the height of their text.
class TDBGridPlus : public QTableView
{
    Q_OBJECT
public:
    enum TDrawMemo
    {
        gedmNo,
        gedmYes
    };

    explicit TDBGridPlus(QWidget *parent = nullptr);

    // The modifier keys under which a title click keeps the grid's ordinary behaviour.
    void setNativeClick(Qt::KeyboardModifiers keys) { m_nativeClick = keys; }
    Qt::KeyboardModifiers NativeClick() const { return m_nativeClick; }

    void setDrawMemo(TDrawMemo mode);
    TDrawMemo DrawMemo() const { return m_drawMemo; }
    // The columns whose fields are memos (drawn wrapped).
    void setMemoColumns(const QSet<int> &columns);
    // One more column drawn like a memo column; -1 for none.
    void setResizebleCol(int column);
    int ResizebleCol() const { return m_resizebleCol; }
    bool isWrapped(int column) const;

    // A column that takes the width the others leave in the viewport (at least `minimum`);
    // -1 for none.
    void setFillColumn(int column, int minimum = 100);

    // Height of data rows; 0 leaves it. The title row fits its font either way.
    void setDefaultRowHeight(int height);
    void setRowSizingAllowed(bool allowed);
    int CurrentColumn() const { return currentIndex().column(); }

    // Before a cell is drawn: whether it shows highlighted, starting from the grid's own
    // decision (selected while the grid has the focus).
    using ChangeDrawing = std::function<void(int column, int row, bool &highlighted)>;
    void setOnChangeDrawing(ChangeDrawing handler) { m_changeDrawing = std::move(handler); }
    // After the grid has prepared a cell: the form may change its text, font and colours.
    // `selectedNotHighlighted` tells a selected cell that is drawn without highlight.
    using DrawColumnCell = std::function<void(
        QStyleOptionViewItem &option, const QModelIndex &index, bool selectedNotHighlighted)>;
    void setOnDrawColumnCell(DrawColumnCell handler) { m_drawColumnCell = std::move(handler); }

    // Used by the grid's delegate.
    void prepareCell(QStyleOptionViewItem &option, const QModelIndex &index) const;

    void setModel(QAbstractItemModel *model) override;

    // Every move of the current row ends here: the rows that can share the viewport with the
    // target take their wrapped height first, so the row lands inside the viewport.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void ColumnClick(int index, Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint pos);
    void ColumnLeftClick(int index, Qt::KeyboardModifiers keys, QPoint pos);
    void ColumnRightClick(int index, Qt::KeyboardModifiers keys, QPoint pos);
    void ColumnMiddleClick(int index, Qt::KeyboardModifiers keys, QPoint pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void fillWidth();
    bool hasWrappedColumns() const;
    void fitRows(int first, int last);
    // Rows keep their measured height until their text, the columns or the font change.
    void forgetFits();
    void fitVisibleRows();
    int wrappedHeight(int row) const;
    bool rowFullyVisible(int row) const;

    struct PendingClick
    {
        int column = -1;
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers keys;
    };

    Qt::KeyboardModifiers m_nativeClick;
    TDrawMemo m_drawMemo = gedmYes;
    QSet<int> m_memoColumns;
    int m_resizebleCol = -1;
    int m_fillColumn = -1;
    int m_fillMinimum = 100;
    PendingClick m_pending;
    bool m_fitQueued = false;
    quint32 m_fitGeneration = 1;
    std::vector<quint32> m_fittedAt; // per row, the generation it was measured in
    QList<QMetaObject::Connection> m_modelConnections;
    ChangeDrawing m_changeDrawing;
    DrawColumnCell m_drawColumnCell;
};

#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out in rows, left to right, and starts a new row when the next one would not
// fit: a strip of buttons that takes one row on a wide screen and wraps on a narrow one.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int espacamento() const;
    // Places the items inside `rect` (only measures unless `aplica`); the height used.
    int arruma(const QRect &rect, bool aplica) const;

    QList<QLayoutItem *> m_itens;
};

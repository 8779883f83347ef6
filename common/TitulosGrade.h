#pragma once

#include <QFrame>
#include <QList>

class QTableView;

// The strip of caption buttons above a grid without titles: each caption lies exactly over its
// column and follows the column's width and the grid's horizontal scroll, so the strip lines up
// with the grid at any window width. A panel may sit at one end of a column's caption (the main
// window's current position), covering it, so that its changing text moves nothing.
class TTitulosGrade : public QFrame
{
    Q_OBJECT
public:
    explicit TTitulosGrade(QWidget *parent = nullptr);

    void setGrade(QTableView *grade);
    void setTitulo(int coluna, QWidget *titulo);
    void setPainel(int coluna, QWidget *painel, Qt::Alignment lado = Qt::AlignRight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void posiciona();
    int alturaTitulos() const;

    struct Item
    {
        int coluna;
        QWidget *widget;
        bool painel;
        Qt::Alignment lado;
    };
    QTableView *m_grade = nullptr;
    QList<Item> m_itens;
};

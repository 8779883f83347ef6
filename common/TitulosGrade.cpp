/*
 * Keeps a row of widgets aligned with the columns of a table view. Captions and panels are kept in
 * one list, and a single layout routine recomputes all their rectangles from the grid's present
 * state. It runs after a widget is added, a column is resized or moved, the grid scrolls, or the
 * grid, its viewport or the strip changes size. Widgets may be added before the grid is set; they
 * are placed once it is.
 */
#include "common/TitulosGrade.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

TTitulosGrade::TTitulosGrade(QWidget *parent) : QFrame(parent)
{
    // As wide as the window makes it: the grid, not the captions, decides the columns.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TTitulosGrade::setGrade(QTableView *grade)
{
    m_grade = grade;
    QHeaderView *colunas = grade->horizontalHeader();
    connect(colunas, &QHeaderView::sectionResized, this, &TTitulosGrade::posiciona);
    connect(colunas, &QHeaderView::sectionMoved, this, &TTitulosGrade::posiciona);
    connect(grade->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TTitulosGrade::posiciona);
    grade->installEventFilter(this);
    grade->viewport()->installEventFilter(this);
    posiciona();
}

void TTitulosGrade::setTitulo(int coluna, QWidget *titulo)
{
    // Changing a widget's parent hides it in Qt; posiciona shows it again when its column is in
    // view.
    titulo->setParent(this);
    m_itens.append({coluna, titulo, false, {}});
    posiciona();
}

void TTitulosGrade::setPainel(int coluna, QWidget *painel, Qt::Alignment lado)
{
    painel->setParent(this);
    m_itens.append({coluna, painel, true, lado});
    posiciona();
}

int TTitulosGrade::alturaTitulos() const
{
    int altura = 0;
    for (const Item &item : m_itens)
        altura = qMax(altura, item.widget->sizeHint().height());
    return altura;
}

QSize TTitulosGrade::sizeHint() const
{
    // The zero width goes with the Ignored horizontal policy; only the height matters to the
    // layout.
    return QSize(0, alturaTitulos() + 2 * frameWidth());
}

QSize TTitulosGrade::minimumSizeHint() const
{
    return sizeHint();
}

bool TTitulosGrade::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it still goes on to the grid through the base class's result.
    if (m_grade && (watched == m_grade || watched == m_grade->viewport()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        posiciona();
    return QFrame::eventFilter(watched, event);
}

void TTitulosGrade::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    posiciona();
}

void TTitulosGrade::posiciona()
{
    if (!m_grade)
        return;
    const QWidget *area = m_grade->viewport();
    // The viewport's left edge in the strip's coordinates: both share the window.
    const int origem = mapFrom(window(), area->mapTo(window(), QPoint(0, 0))).x();
    const int fimVisivel = origem + area->width();
    const int altura = height() - 2 * frameWidth();
    for (const Item &item : std::as_const(m_itens)) {
        if (m_grade->isColumnHidden(item.coluna) || !m_grade->model()) {
            item.widget->hide();
            continue;
        }
        // With origem 20, a column at 100 and a width of 80, the caption starts at 120. A
        // right-hand panel 30 wide starts at 120 + 80 - 30 = 170. Scrolling makes the column
        // position negative: at -80 the caption ends at 19, left of origem, and is hidden.
        const int x = origem + m_grade->columnViewportPosition(item.coluna);
        const int largura = m_grade->columnWidth(item.coluna);
        QRect r(x, frameWidth(), largura, altura);
        if (item.painel) {
            const QSize tamanho = item.widget->sizeHint().boundedTo(r.size());
            r = QRect(item.lado & Qt::AlignLeft ? x : x + largura - tamanho.width(),
                      frameWidth() + (altura - tamanho.height()) / 2, tamanho.width(),
                      tamanho.height());
        }
        item.widget->setGeometry(r);
        // A caption scrolled past the grid's visible part goes with it.
        item.widget->setVisible(r.right() >= origem && r.left() < fimVisivel);
        // The panel shares its column's rectangle with the caption, so it has to be stacked above
        // it.
        if (item.painel)
            item.widget->raise();
    }
}

#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTableView>

// A grid whose rows take their height when painted moves its rows after a move of the current
// row: these wait for that to end before a test looks at what the user sees.
namespace Grade {

// Paints until the rows in view keep their heights and the scroll stays put; false when the
// grid never settles.
inline bool Assenta(QTableView &grade)
{
    QList<int> antes;
    for (int i = 0; i < 100; ++i) {
        grade.viewport()->repaint();
        QCoreApplication::processEvents();
        QList<int> agora{grade.verticalScrollBar()->value()};
        const int ultima = grade.rowAt(grade.viewport()->height() - 1);
        for (int r = qMax(0, grade.rowAt(0)); r >= 0 && (ultima < 0 || r <= ultima); ++r) {
            agora << grade.rowHeight(r);
            if (r + 1 >= grade.model()->rowCount())
                break;
        }
        if (agora == antes)
            return true;
        antes = agora;
    }
    return false;
}

// The whole current row lies inside the viewport.
inline bool LinhaAtualVisivel(const QTableView &grade)
{
    const QRect linha = grade.visualRect(grade.currentIndex());
    return linha.isValid() && grade.viewport()->rect().contains(linha);
}

// The column titles that do not fit their columns, a bold title included.
inline QStringList TitulosCortados(const QTableView &grade)
{
    QStringList cortados;
    const QHeaderView *cabecalho = grade.horizontalHeader();
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    const int margem =
        2 * cabecalho->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecalho);
    for (int c = 0; c < grade.model()->columnCount(); ++c) {
        const QString titulo = grade.model()->headerData(c, Qt::Horizontal).toString();
        if (QFontMetrics(negrito).horizontalAdvance(titulo) + margem > cabecalho->sectionSize(c))
            cortados << titulo;
    }
    return cortados;
}

} // namespace Grade

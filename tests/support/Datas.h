#pragma once

#include <QDate>
#include <QString>

// The dates of the fixture's weekly rate periods, which run Monday to Sunday, the last one this
// week, and the way the windows show a date.
namespace Datas {

// The Monday `semanasAtras` weeks before this week's.
inline QDate segunda(int semanasAtras = 0)
{
    const QDate hoje = QDate::currentDate();
    return hoje.addDays(1 - hoje.dayOfWeek() - 7 * semanasAtras);
}

inline QString dma(const QDate &d)
{
    return d.toString("dd/MM/yyyy");
}

} // namespace Datas

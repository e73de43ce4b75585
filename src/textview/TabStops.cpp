/*
 * Works in whole 64ths and turns to pixels only for the finished stops.
 */
#include "textview/TabStops.h"

#include <algorithm>

namespace morwick::TabStops {

qint64 interval64(qreal interval)
{
    return qint64(std::max<qreal>(1, interval) * 64);
}

QList<QTextOption::Tab> gridFrom(qint64 origin, qint64 interval, qint64 limit)
{
    QList<QTextOption::Tab> stops;
    // With interval 64, origin 128 starts at 192: a stop at the origin is skipped.
    for (qint64 stop = (origin / interval + 1) * interval; stop <= limit; stop += interval)
        stops.append(QTextOption::Tab(qreal(stop - origin) / 64, QTextOption::LeftTab));
    return stops;
}

} // namespace morwick::TabStops

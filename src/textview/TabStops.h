#pragma once

#include <QList>
#include <QTextOption>

namespace morwick {

// Where the tabs of a row go when the row is laid out in pieces. Qt keeps
// tab stops in 64ths of a pixel; a piece laid out from x = 0 that starts at
// `origin` on its row takes the row's grid, shifted, as its own stops, so
// its tabs land where one layout of the whole row would put them.
namespace TabStops {

// The interval in 64ths of a pixel, as Qt truncates it (never below a pixel).
qint64 interval64(qreal interval);
// The stops of the row's grid right of `origin`, up to `limit`, relative to
// the origin.
QList<QTextOption::Tab> gridFrom(qint64 origin, qint64 interval, qint64 limit);

} // namespace TabStops

} // namespace morwick

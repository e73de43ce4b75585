#include "terminal/TerminalLine.h"

namespace morwick {

int TerminalLine::columnCount() const
{
    if (isPlain())
        return int(plain.size());
    int columns = 0;
    for (const Cell& cell : cells)
        columns += cell.width;
    return columns;
}

QString TerminalLine::toString() const
{
    if (isPlain())
        return QString::fromLatin1(plain.data(), qsizetype(plain.size()));
    QString result;
    result.reserve(text.size() + qsizetype(cells.size()));
    for (const Cell& cell : cells)
        result += cell.length == 0 ? QStringView(u" ") : QStringView(text).mid(cell.start, cell.length);
    return result;
}

} // namespace morwick

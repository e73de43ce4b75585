/*
 * Relates a row's stored form to its text and its grid columns, taking a plain row as one byte,
 * one character and one column throughout.
 */
#include "terminal/TerminalLine.h"

#include <algorithm>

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

int TerminalLine::columnAtOffset(int offset) const
{
    if (isPlain())
        return offset;
    int column = 0;
    int position = 0;
    // With a wide character of one unit followed by "b", offset 1 gives column 2, and offset 3,
    // one past the end, gives 3 + 1 = 4.
    for (const Cell& cell : cells) {
        if (position >= offset)
            return column;
        position += cell.length == 0 ? 1 : cell.length;
        column += cell.width;
    }
    return column + std::max(0, offset - position);
}

} // namespace morwick

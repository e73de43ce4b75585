/*
 * Maps each caret to its line through the text storage and drops repeats, keeping the lines in the
 * order in which the carets first reach them.
 */
#include "editor/CurrentLine.h"

#include "editor/TextLines.h"
#include "textmodel/TextStorage.h"
#include "base/LineTerminator.h"

#include <QSet>

#include <algorithm>

namespace morwick::CurrentLine {

QList<Range> lines(const QList<Range>& ranges, const TextStorage& text)
{
    QList<Range> result;
    QSet<int> seen; // line starts already listed: a set, for thousands of carets
    const int length = text.length();
    for (Range r : ranges) {
        const int p = std::clamp(r.loc, 0, length);
        Range line;
        if (length > 0 && p == length && isLineTerminator(text.characterAt(length - 1).unicode()))
            line = Range(length, 0);
        else
            line = TextLines::lineAt(text, p).range();
        // The start is enough as a key, since two different lines can't begin at the same offset.
        if (!seen.contains(line.loc)) {
            seen.insert(line.loc);
            result.append(line);
        }
    }
    return result;
}

} // namespace morwick::CurrentLine

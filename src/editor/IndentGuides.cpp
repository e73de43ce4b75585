/*
 * Works out, from the text alone and in columns rather than pixels, which guides a line gets. The
 * caller takes a line's own indentation width, or surroundingIndentWidth() when isBlankLine()
 * holds, and passes it to columns().
 */
#include "editor/IndentGuides.h"

#include "editor/Folding.h"
#include "editor/TextLines.h"
#include "base/LineTerminator.h"

#include <algorithm>
#include <optional>

namespace morwick::IndentGuides {

bool isBlankLine(int lineStart, const QString& text)
{
    // Only the leading blanks are read: what follows them decides.
    const int length = int(text.size());
    int i = TextLines::lineStart(text, lineStart);
    while (i < length && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    return i == length || isLineTerminator(text.at(i).unicode());
}

int surroundingIndentWidth(int lineStart, const QString& text, int tabWidth, int limit)
{
    if (limit <= 0)
        return 0;
    const int length = int(text.size());
    std::optional<int> above;
    int start = TextLines::lineAt(text, lineStart).start;
    for (int looked = 0; looked < limit && start > 0; ++looked) {
        // `start - 1` lies in the line break of the line above, so each round climbs one line.
        start = TextLines::lineAt(text, start - 1).start;
        if (!isBlankLine(start, text)) {
            above = Folding::indentationWidth(start, text, tabWidth);
            break;
        }
    }
    // With nothing above, the result is 0 whatever is below, so the downward search is skipped.
    if (!above)
        return 0;
    int next = TextLines::lineAt(text, lineStart).end;
    for (int looked = 0; looked < limit && next < length; ++looked) {
        const TextLines::Span line = TextLines::lineAt(text, next);
        if (!isBlankLine(line.start, text))
            return std::min(*above, Folding::indentationWidth(line.start, text, tabWidth));
        // A line that does not advance would repeat forever.
        if (line.end <= next)
            break;
        next = line.end;
    }
    return 0;
}

QList<int> columns(int width, int tabWidth)
{
    QList<int> result;
    if (width <= 0 || tabWidth <= 0)
        return result;
    // Width 8 with tabs of 4 gives 0 and 4; width 9 adds 8.
    for (int c = 0; c < width; c += tabWidth)
        result.append(c);
    return result;
}

} // namespace morwick::IndentGuides

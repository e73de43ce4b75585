/*
 * Computes new caret lists from ranges and text without touching a view; the caller sets the
 * result. adjacentCaret walks line by line from the outermost caret, splitIntoLines cuts
 * selections at line breaks, and expandedCarets grows empty carets to words. All three take line
 * or word bounds from shared helpers and work in offsets of the given text, so the ranges must
 * belong to that same text.
 */
#include "editor/CaretPlacement.h"

#include "editor/ColumnSelection.h"
#include "editor/TextLines.h"
#include "textmodel/CaretSet.h"
#include "editor/TextTransforms.h"
#include "base/LineTerminator.h"

#include <algorithm>

namespace morwick::CaretPlacement {

namespace {

// The start of the next line in `direction` from the line that starts at
// `p`, or none at the edge of the text.
std::optional<int> step(int p, const QString& text, Direction direction)
{
    const int length = int(text.size());
    if (direction == Direction::above) {
        if (p <= 0)
            return std::nullopt;
        // p - 1 is the last unit of the line above, so lineAt finds that line.
        return TextLines::lineAt(text, p - 1).start;
    }
    const int e = TextLines::lineAt(text, p).end;
    if (e <= p)
        return std::nullopt;
    if (e < length)
        return e;
    // The empty last line after a final break is a line of its own.
    if (length > 0 && isLineTerminator(text[length - 1].unicode()))
        return length;
    return std::nullopt;
}

} // namespace

std::optional<int> adjacentCaret(const QList<Range>& ranges, const QString& text, int tabWidth,
                                 const QList<Range>& folds, Direction direction)
{
    if (ranges.isEmpty())
        return std::nullopt;
    tabWidth = std::max(1, tabWidth);
    std::optional<int> edge;
    int column = 0;
    for (Range r : ranges) {
        const ColumnSelection::Point p = ColumnSelection::point(r.end(), text, tabWidth);
        // The largest column wins: carets at columns 2 and 7 make the new one aim for column 7.
        column = std::max(column, p.column);
        if (!edge || (direction == Direction::below ? p.lineStart > *edge : p.lineStart < *edge))
            edge = p.lineStart;
    }
    // Starts from the lowest line when going below and the highest when going above. With a fold
    // from 10 to 30, line starts 11 to 30 are skipped while one at 10 is kept.
    std::optional<int> line = step(std::clamp(*edge, 0, int(text.size())), text, direction);
    // Lines inside a fold are passed over.
    while (line && std::any_of(folds.begin(), folds.end(), [&line](Range f) { return f.loc < *line && *line <= f.end(); }))
        line = step(*line, text, direction);
    if (!line)
        return std::nullopt;
    return ColumnSelection::offset(column, *line, text, tabWidth);
}

QList<Range> splitIntoLines(const QList<Range>& ranges, const QString& text)
{
    QList<Range> pieces;
    for (Range r : ranges) {
        if (r.len == 0) {
            pieces.append(r);
            continue;
        }
        const int end = r.end();
        int q = r.loc;
        for (;;) {
            const TextLines::Span line = TextLines::lineAt(text, q);
            // For "ab\ncd" selected from 0 to 5 the pieces are 0 to 2 and 3 to 5, without the
            // break. The max keeps a piece from running backward when q lies past the line's
            // contents.
            pieces.append(Range::fromBounds(q, std::max(q, std::min(line.contentsEnd, end))));
            // A selection ending just after a break stops here, so it adds no empty piece for the
            // next line.
            if (line.end <= q || line.end >= end)
                break;
            q = line.end;
        }
    }
    return pieces;
}

QList<Range> expandedCarets(const QList<Range>& ranges, const QString& text)
{
    QList<Range> expanded;
    expanded.reserve(ranges.size());
    for (Range r : ranges) {
        if (r.len == 0) {
            if (const auto word = TextTransforms::wordRange(r.loc, text)) {
                expanded.append(*word);
                continue;
            }
        }
        expanded.append(r);
    }
    QList<CaretSet::Caret> carets;
    carets.reserve(expanded.size());
    // NotFound is passed on for both ends instead of computing an end from it.
    for (Range r : expanded)
        carets.append(r.isNotFound() ? CaretSet::Caret{Range::NotFound, Range::NotFound} : CaretSet::Caret{r.loc, r.end()});
    QList<Range> result;
    for (const CaretSet::Caret& c : CaretSet::normalized(carets, int(text.size())))
        result.append(c.range());
    return result;
}

} // namespace morwick::CaretPlacement

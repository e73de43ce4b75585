#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>

#include <optional>

namespace morwick {

// The fold rules: which block a line heads (a Markdown section under a
// heading, or the run of more deeply indented lines under any line), and the
// bookkeeping of a view's folds (sorted by location, nested or touching but
// never partly overlapping) with their running end ceilings. A fold runs from
// the contents end of its header line (the header's own line break is its
// first hidden character) to the contents end of the last line of its body.
// Offsets are UTF-16 offsets; the folds themselves belong to each view.
namespace Folding {

// The Markdown heading level (1…6) of the line that starts at `lineStart`:
// one to six "#" followed by a space, a tab or the end of the line.
std::optional<int> headingLevel(int lineStart, const QString& text);

// The section under the heading line that starts at `headerStart`: up to the
// next heading of the same or a higher rank (blank lines before it included).
std::optional<Range> markdownFoldRange(int headerStart, int level, const QString& text);

// The run of deeper-indented lines under the line that starts at
// `headerStart`; blank lines inside the run fold with it, blank lines after
// its last deeper line stay visible.
std::optional<Range> indentFoldRange(int headerStart, const QString& text, int tabWidth);

// Whether the line holding `offset` heads a non-empty fold.
bool isFoldable(int offset, const QString& text, int tabWidth, bool isMarkdown);

// The fold headed by the line holding `offset`: a heading's section in a
// Markdown document, the indentation block otherwise.
std::optional<Range> foldRange(int offset, const QString& text, int tabWidth, bool isMarkdown);

// The indentation width of the line that starts at `lineStart`: spaces count
// 1, a tab goes to the next multiple of `tabWidth`.
int indentationWidth(int lineStart, const QString& text, int tabWidth);

// ---- A view's folds

// Entry i is the largest end among folds 0…i.
QList<int> endCeilings(const QList<Range>& folds);
// Whether character `c` lies inside some fold.
bool isHidden(int c, const QList<Range>& folds, const QList<int>& ceilings);
// The folds that share a character with `range` (or, for an empty range,
// that hold its location), in order.
QList<Range> foldsMeeting(Range range, const QList<Range>& folds, const QList<int>& ceilings);
// Whether caret position `p` is hidden by `fold`: after its start, up to and
// including its end.
inline bool hidesCaret(Range fold, int p)
{
    return fold.loc < p && p <= fold.end();
}
// Of the folds that hide caret position `p`, the one with the smallest
// location.
std::optional<Range> outermostFold(int p, const QList<Range>& folds);
// Where `fold` goes into `folds`, or none when it would share a location
// with a fold or partly overlap one.
std::optional<qsizetype> insertionIndex(Range fold, const QList<Range>& folds);

// The folds after an edit of the text (`editedRange` in the new text,
// `changeInLength`): folds after the edit shift, folds before it stay, folds
// the edit touches are dropped.
struct Adjustment {
    QList<Range> folds;
    // The union of the dropped folds and the edit; NotFound when none dropped.
    Range dropped = Range::notFound();
    // Whether anything moved or was dropped.
    bool changed = false;
};
Adjustment adjusted(const QList<Range>& folds, Range editedRange, int changeInLength);

} // namespace Folding
} // namespace morwick

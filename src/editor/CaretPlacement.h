#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>

#include <optional>

namespace morwick {

// Where the caret commands put new carets: a caret on the line beyond the
// outermost caret (above or below, at the widest caret column, passing over
// folded lines), selections split at line boundaries, and empty carets grown
// to the word around them. Pure: the view applies the result.
namespace CaretPlacement {

enum class Direction { above, below };

// The offset of the caret to add on the line beyond the edge caret, or none
// when there is no such line. Every caret counts at its end.
std::optional<int> adjacentCaret(const QList<Range>& ranges, const QString& text, int tabWidth,
                                 const QList<Range>& folds, Direction direction);

// One piece per line each selection touches, without line breaks; empty
// carets stay as they are.
QList<Range> splitIntoLines(const QList<Range>& ranges, const QString& text);

// Each empty caret inside or beside a word becomes that word; the result is
// sorted and merged.
QList<Range> expandedCarets(const QList<Range>& ranges, const QString& text);

} // namespace CaretPlacement
} // namespace morwick

#pragma once

#include "textmodel/EditPlan.h"
#include "editor/Indentation.h"
#include "textmodel/Range.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QRandomGenerator;

namespace morwick {

// The whole-line commands that work at every caret at once (move, duplicate,
// indent, unindent, open a line, sort, reverse, unique, shuffle, trim
// trailing whitespace), as pure functions: they read caret ranges (sorted,
// disjoint, as the caret controller keeps them) and the unedited text, and
// return the plan of edits, carets and undo name, or nothing when the command
// has nothing to do. All offsets are UTF-16 offsets; offsets beyond the text
// are clamped to its length.
namespace LineOperations {

enum class Direction { up, down };
enum class Shift { indent, unindent };
enum class Side { after, before };
enum class CaseSensitivity { insensitive, sensitive };

// The swap of one block of lines with its neighbour: `range` covers both and
// keeps its length in `replacement`; `shift` is how far the block's text
// travels (negative when it moves up).
struct LineMove {
    Range range;
    QString replacement;
    int shift = 0;

    bool operator==(const LineMove&) const = default;
};

// Per range, the lines it touches (a caret its own line, a selection every
// line up to the one holding its last character); a line listed for an
// earlier range is not listed again.
QList<QList<Indentation::Line>> touchedLines(const QList<Range>& ranges, const QString& text);
// Whether some range touches two or more lines not listed for an earlier one.
bool spansMultipleLines(const QList<Range>& ranges, const QString& text);
// The run of spaces and tabs that opens the line at `position`, up to it.
QString leadingIndent(int position, const QString& text);
// The content and the line break of a range (the break is what follows the
// content end of the line holding its last character).
std::pair<QString, QString> split(Range r, const QString& text);

std::optional<LineMove> lineMove(Range block, const QString& text, Direction direction);

// "Move Line Up" / "Move Line Down": carets on one line or on touching lines
// move together; a group at the edge of the text stays.
std::optional<EditPlan> moveLines(const QList<Range>& ranges, const QString& text, Direction direction);
// "Duplicate Line": a caret's line is copied below it and the caret moves
// onto the copy; a selection is repeated right after itself and selected.
std::optional<EditPlan> duplicateLines(const QList<Range>& ranges, const QString& text);
// "Indent" / "Unindent" of every touched line with content. `unit` is what
// one level inserts (a tab, or `width` spaces); unindenting removes one tab or
// up to `width` spaces.
std::optional<EditPlan> shiftLines(const QList<Range>& ranges, const QString& text, Shift shift, const QString& unit, int width);
// "Insert Line After" / "Insert Line Before": one new line per touched line,
// with that line's indentation, the caret at its end.
std::optional<EditPlan> openLines(const QList<Range>& ranges, const QString& text, Side side);

QStringList sort(QStringList lines, CaseSensitivity sensitivity);
// The first occurrence of each line, by exact comparison of code units.
QStringList unique(const QStringList& lines);
QStringList reversed(QStringList lines);
// A uniformly random order (Fisher–Yates, each index drawn without bias).
QStringList shuffled(QStringList lines, QRandomGenerator& generator);

// Rewrites the lines of every block of selected lines (selections on one line
// or on touching lines form one block; empty carets take no part and are
// dropped). Each block is selected afterwards, without its final line break.
std::optional<EditPlan> rearrangeLines(const QList<Range>& ranges, const QString& text, const QString& actionName,
                                       const std::function<QStringList(QStringList)>& transform);
std::optional<EditPlan> sortLines(const QList<Range>& ranges, const QString& text, CaseSensitivity sensitivity);
std::optional<EditPlan> reverseLines(const QList<Range>& ranges, const QString& text);
std::optional<EditPlan> uniqueLines(const QList<Range>& ranges, const QString& text);
std::optional<EditPlan> shuffleLines(const QList<Range>& ranges, const QString& text, QRandomGenerator& generator);

// The spaces and tabs before each line's end, in text order, sparing the
// lines that hold one of `sparedOffsets`.
QList<Range> trailingWhitespaceRuns(const QString& text, const QList<int>& sparedOffsets);
// "Trim Trailing Whitespace" over the whole text, carets' lines included.
std::optional<EditPlan> trimTrailingWhitespace(const QList<Range>& ranges, const QString& text);

} // namespace LineOperations
} // namespace morwick

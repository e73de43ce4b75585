/*
 * Works out line-based edits (moving, duplicating, indenting, opening, rearranging and trimming
 * lines) as an EditPlan, without changing the text it is given. A plan pairs replacements, located
 * by offsets in the unedited text, with carets that name an edit by index and an offset inside its
 * replacement; index -1 ties a caret to no edit. Ranges are turned into whole lines through
 * TextLines, and sorting, reversing, de-duplicating and shuffling share one routine that differs
 * only in the transform it is handed. Ranges are expected in ascending order, because overlaps and
 * repeated lines are detected only against the one handled just before. An empty optional means
 * there is nothing to do.
 */
#include "editor/LineOperations.h"

#include "core/FileNameOrder.h"
#include "editor/TextLines.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace morwick::LineOperations {

namespace {

int textLength(const QString& text)
{
    return int(text.size());
}

bool isIndentChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Blocks of whole lines, one per range; a block that touches or overlaps the
// previous one joins it. Each block keeps the indexes of its ranges.
struct Group {
    Range block;
    QList<int> members;
};

// Walks the ranges in order and compares each block with the last group only, so the ranges must
// be ascending. Touching counts as joining: in "a\nb\nc", carets on the first two lines give
// blocks 0–2 and 2–4, which become one block 0–4. Without that, neighbouring lines would each be
// moved past the other by edits that overlap.
QList<Group> groupBlocks(const QList<Range>& ranges, const QList<int>& indexes, const QString& text)
{
    QList<Group> groups;
    for (int i : indexes) {
        const Range b = TextLines::block(ranges[i], text);
        if (!groups.isEmpty() && groups.last().block.end() >= b.loc) {
            groups.last().block = groups.last().block.united(b);
            groups.last().members.append(i);
        } else {
            groups.append({b, {i}});
        }
    }
    return groups;
}

// Lets moveLines group carets and selections alike, where rearrangeLines passes the indexes of its
// selections alone.
QList<int> allIndexes(const QList<Range>& ranges)
{
    QList<int> indexes;
    for (int i = 0; i < ranges.size(); ++i)
        indexes.append(i);
    return indexes;
}

// Order of two lines for "Sort Lines (Case Sensitive)": Unicode values, with
// runs of ASCII digits compared by their numeric value.
int compareNumeric(const QString& a, const QString& b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ie = i;
            while (ie < a.size() && isDigit(a[ie]))
                ++ie;
            qsizetype je = j;
            while (je < b.size() && isDigit(b[je]))
                ++je;
            // Leading zeros are skipped but one digit is kept, so "000" is compared as "0". "007"
            // and "7" therefore count as equal, and the comparison goes on after both runs.
            qsizetype is = i;
            while (is + 1 < ie && a[is] == u'0')
                ++is;
            qsizetype js = j;
            while (js + 1 < je && b[js] == u'0')
                ++js;
            // With leading zeros gone, the longer run is the larger number, so "file9" comes
            // before "file10" (one digit against two). Runs of equal length can be compared as
            // text, which needs no conversion and cannot overflow however long the run is.
            if (ie - is != je - js)
                return ie - is < je - js ? -1 : 1;
            const int digits = QStringView(a).sliced(is, ie - is).compare(QStringView(b).sliced(js, je - js));
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        // Surrogate pairs are joined before comparing, since their code units lie below
        // U+E000–U+FFFF although the characters they encode lie above. Comparing units would put
        // U+1F600 (first unit D83D) before U+FF21.
        const char32_t ca = QChar::isHighSurrogate(a[i].unicode()) && i + 1 < a.size()
            ? QChar::surrogateToUcs4(a[i], a[i + 1]) : char32_t(a[i].unicode());
        const char32_t cb = QChar::isHighSurrogate(b[j].unicode()) && j + 1 < b.size()
            ? QChar::surrogateToUcs4(b[j], b[j + 1]) : char32_t(b[j].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both characters are equal here, so one step width serves both strings.
        const qsizetype step = ca > 0xFFFF ? 2 : 1;
        i += step;
        j += step;
    }
    // One string has run out: the one with text left sorts later, so a prefix comes before its
    // extensions.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

// An index drawn uniformly from 0…bound − 1: values of the generator beyond
// the last whole multiple of `bound` are drawn again, so no index is favoured.
quint32 uniformIndex(QRandomGenerator& generator, quint32 bound)
{
    // The count of 32-bit values is 2^32, which itself needs 64 bits. For a bound of 3 the
    // remainder is 1, so the limit is 4294967295 and only that single top value is drawn again.
    // The bound must not be zero; shuffled passes 2 or more.
    const quint64 range = quint64(1) << 32;
    const quint64 limit = range - range % bound;
    for (;;) {
        const quint64 value = generator.generate();
        if (value < limit)
            return quint32(value % bound);
    }
}

} // namespace

// Returns one list per range, in the same order, but lists each line only once, under the first
// range that reaches it. A second caret on a line therefore gets an empty list, and shiftLines
// does not indent that line twice.
QList<QList<Indentation::Line>> touchedLines(const QList<Range>& ranges, const QString& text)
{
    const int length = textLength(text);
    QList<QList<Indentation::Line>> result;
    std::optional<int> remembered;
    for (const Range& r : ranges) {
        QList<Indentation::Line> lines;
        const int last = TextLines::lastPosition(r);
        int p = std::clamp(r.loc, 0, length);
        for (;;) {
            const TextLines::Span line = TextLines::lineAt(text, std::min(p, length));
            // The last line start listed is carried across ranges, so a line counts as new only
            // when it starts further on.
            if (!remembered || line.start > *remembered) {
                lines.append({line.start, line.contentsEnd});
                remembered = line.start;
            }
            // Stops once the line reaches past the range's last position. The second test ends the
            // loop when a line makes no progress, as on an empty last line, where it would
            // otherwise run forever.
            if (line.end > last || line.end <= p)
                break;
            p = line.end;
        }
        result.append(lines);
    }
    return result;
}

// Looks for one range that contributes two or more lines. Carets on separate lines yield lists of
// one line each and give false.
bool spansMultipleLines(const QList<Range>& ranges, const QString& text)
{
    const auto lists = touchedLines(ranges, text);
    return std::any_of(lists.begin(), lists.end(), [](const auto& lines) { return lines.size() >= 2; });
}

// The indentation is cut off at the position: with four leading spaces and a position two
// characters in, the result is two spaces.
QString leadingIndent(int position, const QString& text)
{
    const int p = std::clamp(position, 0, textLength(text));
    const int start = TextLines::lineAt(text, p).start;
    int end = start;
    while (end < p && isIndentChar(text[end]))
        ++end;
    return text.mid(start, end - start);
}

// Separates a range into its text and the break of its last line, so "ab\n" gives "ab" and "\n".
// The clamp keeps the cut inside the range, and the second part is empty when the last line has no
// break.
std::pair<QString, QString> split(Range r, const QString& text)
{
    if (r.len <= 0)
        return {QString(), QString()};
    const int contentsEnd = std::clamp(TextLines::lineAt(text, r.end() - 1).contentsEnd, r.loc, r.end());
    return {text.mid(r.loc, contentsEnd - r.loc), text.mid(contentsEnd, r.end() - contentsEnd)};
}

// Swaps a block of whole lines with the line next to it by replacing the stretch that covers both.
// The shift is how far the block's own text travels, which moveLines adds to the caret positions.
// There is no result when the block already touches the start or end of the text in that
// direction.
std::optional<LineMove> lineMove(Range block, const QString& text, Direction direction)
{
    const int length = textLength(text);
    const int b = block.loc;
    const int n = block.len;
    const QString blockText = text.mid(b, n);
    if (direction == Direction::up) {
        if (b <= 0)
            return std::nullopt;
        const Range neighbour = TextLines::lineAt(text, b - 1).range();
        const Range range = Range::fromBounds(neighbour.loc, b + n);
        if (TextLines::endsWithBreak(block, text))
            return LineMove{range, blockText + text.mid(neighbour.loc, neighbour.len), -neighbour.len};
        // The moved last line takes over the neighbour's break; the neighbour
        // becomes the last line, without one.
        const auto [content, newline] = split(neighbour, text);
        // For "a\nb" with the block "b", the neighbour "a\n" splits into "a" and "\n", and the
        // replacement is "b\na" with a shift of -2.
        return LineMove{range, blockText + newline + content, -neighbour.len};
    }
    if (b + n >= length)
        return std::nullopt;
    const TextLines::Span neighbour = TextLines::lineAt(text, b + n);
    const Range range = Range::fromBounds(b, neighbour.end);
    const QString neighbourText = text.mid(neighbour.start, neighbour.end - neighbour.start);
    if (neighbour.endsWithBreak())
        return LineMove{range, neighbourText + blockText, neighbour.end - neighbour.start};
    // The neighbour is the last line and has no break, so the block gives up its own to separate
    // the two. In "a\nb", moving "a\n" down gives "b\na", and the shift is 2: one for "b" and one
    // for the break.
    const auto [content, newline] = split(block, text);
    return LineMove{range, neighbourText + newline + content, neighbour.end - neighbour.start + int(newline.size())};
}

// Each group becomes one edit, and a group that cannot move leaves its carets with index -1 while
// the others still move. The plan is empty only when no group can move.
std::optional<EditPlan> moveLines(const QList<Range>& ranges, const QString& text, Direction direction)
{
    const QList<Group> groups = groupBlocks(ranges, allIndexes(ranges), text);
    EditPlan plan;
    plan.actionName = direction == Direction::up ? QStringLiteral("Move Line Up") : QStringLiteral("Move Line Down");
    plan.scroll = EditPlan::Scroll::firstCaret;
    for (const Range& r : ranges)
        plan.carets.append({r, -1, 0, r.len});
    // Groups are at least one line apart and every move keeps the length of
    // its own stretch, so all moves are computed against the unedited text.
    for (const Group& group : groups) {
        const auto move = lineMove(group.block, text, direction);
        if (!move)
            continue;
        const int edit = int(plan.edits.size());
        plan.edits.append({move->range, move->replacement});
        for (int i : group.members) {
            EditPlan::Caret& caret = plan.carets[i];
            caret.edit = edit;
            // Turns the position after the move into an offset inside the replacement. In "a\nb",
            // a caret at 3 moving up gives 3 - 2 - 0 = 1, just after the "b".
            caret.offset = ranges[i].loc + move->shift - move->range.loc;
        }
    }
    if (plan.edits.isEmpty())
        return std::nullopt;
    return plan;
}

// A selection is copied directly after itself, and the copy becomes the new selection. An empty
// caret copies its whole line and keeps its column within the copy.
std::optional<EditPlan> duplicateLines(const QList<Range>& ranges, const QString& text)
{
    if (ranges.isEmpty())
        return std::nullopt;
    const int length = textLength(text);
    struct Rider {
        int caret;
        int offset;
    };
    struct Pending {
        int location;
        QString text;
        QList<Rider> riders;
        std::optional<Range> line; // the line copied for empty carets
    };
    QList<Pending> pending;
    for (int i = 0; i < ranges.size(); ++i) {
        const Range r = ranges[i];
        if (r.len > 0) {
            pending.append({r.end(), text.mid(r.loc, r.len), {{i, 0}}, std::nullopt});
            continue;
        }
        const int c = std::clamp(r.loc, 0, length);
        const TextLines::Span line = TextLines::lineAt(text, c);
        const Range lineRange = line.range();
        // A line without a break needs one in front of its copy, or the two would run together.
        // For a last line "abc" with the caret after "a", the insertion is "\nabc" and the caret
        // offset is 1 + 1 = 2.
        const QString prefix = lineRange.len == 0 || !line.endsWithBreak() ? QStringLiteral("\n") : QString();
        const int offset = int(prefix.size()) + c - line.start;
        // Consecutive carets on one line share a single copy, each with its own offset. Selections
        // store no line, so they never match here.
        if (!pending.isEmpty() && pending.last().line == lineRange)
            pending.last().riders.append({i, offset});
        else
            pending.append({line.end, prefix + text.mid(lineRange.loc, lineRange.len), {{i, offset}}, lineRange});
    }
    // Ascending ranges do not guarantee ascending insertion points: in "abcd\n", a caret at 0
    // inserts at 5, while a selection of 1–3 after it inserts at 3. The merge below compares only
    // with the last edit, so it needs equal locations side by side.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.location < b.location; });

    EditPlan plan;
    plan.actionName = QStringLiteral("Duplicate Line");
    plan.scroll = EditPlan::Scroll::firstCaret;
    for (const Range& r : ranges)
        plan.carets.append({r, -1, 0, r.len});
    // Copies at one location become one insertion, in the order they were made.
    for (const Pending& copy : pending) {
        int base = 0;
        if (!plan.edits.isEmpty() && plan.edits.last().range.loc == copy.location) {
            // Carets of a copy appended to an existing insertion are offset by the text already in
            // it.
            base = int(plan.edits.last().replacement.size());
            plan.edits.last().replacement += copy.text;
        } else {
            plan.edits.append({Range(copy.location, 0), copy.text});
        }
        for (const Rider& rider : copy.riders) {
            plan.carets[rider.caret].edit = int(plan.edits.size()) - 1;
            plan.carets[rider.caret].offset = base + rider.offset;
        }
    }
    return plan;
}

// Plans one small insertion or deletion per line and leaves the rest of the line out of the edit.
// Indenting inserts the unit at the line start; unindenting removes one tab or else up to `width`
// leading spaces.
std::optional<EditPlan> shiftLines(const QList<Range>& ranges, const QString& text, Shift shift, const QString& unit, int width)
{
    EditPlan plan;
    plan.actionName = shift == Shift::indent ? QStringLiteral("Indent") : QStringLiteral("Unindent");
    for (const auto& lines : touchedLines(ranges, text)) {
        for (const Indentation::Line& line : lines) {
            // Lines with no content are skipped, so indenting leaves no whitespace on blank lines.
            if (line.start == line.contentsEnd)
                continue;
            if (shift == Shift::indent) {
                plan.edits.append({Range(line.start, 0), unit});
                continue;
            }
            if (text[line.start] == u'\t') {
                plan.edits.append({Range(line.start, 1), QString()});
                continue;
            }
            // With a width of 4, six leading spaces lose four and two leading spaces lose both.
            // The count stops at the first character that is not a space, so a tab after spaces
            // stays.
            int spaces = 0;
            while (spaces < width && line.start + spaces < line.contentsEnd && text[line.start + spaces] == u' ')
                ++spaces;
            if (spaces > 0)
                plan.edits.append({Range(line.start, spaces), QString()});
        }
    }
    if (plan.edits.isEmpty())
        return std::nullopt;
    for (const Range& r : ranges)
        plan.carets.append({r, -1, 0, r.len});
    return plan;
}

// Opens one new line per touched line, carrying over that line's indentation, and puts an empty
// caret after it. Ranges on a line already handled are dropped, so the plan may hold fewer carets
// than there were ranges.
std::optional<EditPlan> openLines(const QList<Range>& ranges, const QString& text, Side side)
{
    const int length = textLength(text);
    EditPlan plan;
    plan.actionName = side == Side::after ? QStringLiteral("Insert Line After") : QStringLiteral("Insert Line Before");
    plan.scroll = EditPlan::Scroll::firstCaret;
    std::optional<int> previousStart;
    for (const Range& r : ranges) {
        const int position = std::clamp(side == Side::after ? TextLines::lastPosition(r) : r.loc, 0, length);
        const TextLines::Span line = TextLines::lineAt(text, position);
        if (previousStart && line.start <= *previousStart)
            continue;
        previousStart = line.start;
        int indentEnd = line.start;
        while (indentEnd < line.contentsEnd && isIndentChar(text[indentEnd]))
            ++indentEnd;
        const QString indent = text.mid(line.start, indentEnd - line.start);
        const int edit = int(plan.edits.size());
        if (side == Side::after) {
            const QString insert = QStringLiteral("\n") + indent;
            // Inserting before the line's own break lets that break end the new line, and also
            // works on a last line without one. For "  a\n" the text "\n  " goes in at 3, and the
            // caret offset 3 lies at its end.
            plan.edits.append({Range(line.contentsEnd, 0), insert});
            plan.carets.append({r, edit, int(insert.size()), 0});
        } else {
            plan.edits.append({Range(line.start, 0), indent + QStringLiteral("\n")});
            // The caret stops after the indentation, ahead of the inserted break, and so stays on
            // the new line.
            plan.carets.append({r, edit, int(indent.size()), 0});
        }
    }
    if (plan.edits.isEmpty())
        return std::nullopt;
    return plan;
}

// Both orders use a stable sort, so lines that compare equal, such as "7" and "007" in the
// case-sensitive order, keep their relative order.
QStringList sort(QStringList lines, CaseSensitivity sensitivity)
{
    if (sensitivity == CaseSensitivity::sensitive) {
        std::stable_sort(lines.begin(), lines.end(),
                         [](const QString& a, const QString& b) { return compareNumeric(a, b) < 0; });
        return lines;
    }
    // Without regard to case: the order of file names.
    const QCollator collator = FileNameOrder::collator();
    std::stable_sort(lines.begin(), lines.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return lines;
}

// Keeps the first occurrence of each line, in the original order, and drops later ones even when
// they are not adjacent.
QStringList unique(const QStringList& lines)
{
    QSet<QString> seen;
    QStringList result;
    for (const QString& line : lines) {
        if (seen.contains(line))
            continue;
        seen.insert(line);
        result.append(line);
    }
    return result;
}

QStringList reversed(QStringList lines)
{
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// A Fisher–Yates shuffle: each place from the last down to the second is swapped with a random
// place at or before it. Drawing from i + 1 places includes i itself, so a line may stay put,
// which an even spread over all orders requires.
QStringList shuffled(QStringList lines, QRandomGenerator& generator)
{
    for (qsizetype i = lines.size() - 1; i > 0; --i)
        lines.swapItemsAt(i, uniformIndex(generator, quint32(i + 1)));
    return lines;
}

// Widens each selection to whole lines, joins touching ones into a block and runs the transform on
// each block separately, so lines do not move between blocks. Empty carets take no part and get no
// entry in the plan. The resulting carets select the whole rearranged body.
std::optional<EditPlan> rearrangeLines(const QList<Range>& ranges, const QString& text, const QString& actionName,
                                       const std::function<QStringList(QStringList)>& transform)
{
    const int length = textLength(text);
    QList<int> selections;
    for (int i = 0; i < ranges.size(); ++i) {
        if (ranges[i].len > 0)
            selections.append(i);
    }
    if (selections.isEmpty())
        return std::nullopt;
    EditPlan plan;
    plan.actionName = actionName;
    plan.scroll = EditPlan::Scroll::firstCaret;
    for (const Group& group : groupBlocks(ranges, selections, text)) {
        // The body leaves out the break of the block's last line, which stays.
        Range body = group.block;
        // With the last break left in, "b\na\n" would split into "b", "a" and an empty string, and
        // sorting would bring the empty line to the top. Without it the body is "b\na", and the
        // lines after the block stay where they are.
        if (body.len > 0) {
            const int contentsEnd = TextLines::lineAt(text, std::min(body.end() - 1, length)).contentsEnd;
            body = Range::fromBounds(body.loc, std::clamp(contentsEnd, body.loc, body.end()));
        }
        const QString old = text.mid(body.loc, body.len);
        const QString joined = transform(old.split(u'\n')).join(u'\n');
        // Exact code units: spellings that differ only in normalisation differ.
        if (joined == old) {
            plan.carets.append({body, -1, 0, body.len});
            continue;
        }
        // The edit count is read before the edit is appended, which makes it the index of the edit
        // that follows.
        plan.carets.append({body, int(plan.edits.size()), 0, int(joined.size())});
        plan.edits.append({body, joined});
    }
    if (plan.edits.isEmpty())
        return std::nullopt;
    return plan;
}

std::optional<EditPlan> sortLines(const QList<Range>& ranges, const QString& text, CaseSensitivity sensitivity)
{
    return rearrangeLines(ranges, text, QStringLiteral("Sort Lines"),
                          [sensitivity](QStringList lines) { return sort(std::move(lines), sensitivity); });
}

std::optional<EditPlan> reverseLines(const QList<Range>& ranges, const QString& text)
{
    return rearrangeLines(ranges, text, QStringLiteral("Reverse Lines"), &reversed);
}

std::optional<EditPlan> uniqueLines(const QList<Range>& ranges, const QString& text)
{
    return rearrangeLines(ranges, text, QStringLiteral("Unique Lines"), &unique);
}

// The generator is captured by reference and advances with each block; rearrangeLines calls the
// transform before it returns, so the reference does not outlive this call.
std::optional<EditPlan> shuffleLines(const QList<Range>& ranges, const QString& text, QRandomGenerator& generator)
{
    return rearrangeLines(ranges, text, QStringLiteral("Shuffle Lines"),
                          [&generator](QStringList lines) { return shuffled(std::move(lines), generator); });
}

// Returns the runs in ascending order without their line breaks, leaving out lines that hold a
// spared offset. In "ab \t\n" the run covers 2–4, and a line of nothing but spaces and tabs is
// covered completely.
QList<Range> trailingWhitespaceRuns(const QString& text, const QList<int>& sparedOffsets)
{
    const int length = textLength(text);
    QSet<int> spared;
    for (int offset : sparedOffsets)
        spared.insert(TextLines::lineAt(text, std::clamp(offset, 0, length)).start);
    QList<Range> runs;
    int p = 0;
    while (p < length) {
        const TextLines::Span line = TextLines::lineAt(text, p);
        if (!spared.contains(line.start)) {
            int q = line.contentsEnd;
            while (q > line.start && isIndentChar(text[q - 1]))
                --q;
            if (q < line.contentsEnd)
                runs.append(Range::fromBounds(q, line.contentsEnd));
        }
        // Moves on by at least one character, so the scan ends even if a line were to end at or
        // before p.
        p = line.end > p ? line.end : p + 1;
    }
    return runs;
}

// Spares no line, so whitespace on the lines that hold a caret goes too.
std::optional<EditPlan> trimTrailingWhitespace(const QList<Range>& ranges, const QString& text)
{
    const QList<Range> runs = trailingWhitespaceRuns(text, {});
    if (runs.isEmpty())
        return std::nullopt;
    EditPlan plan;
    plan.actionName = QStringLiteral("Trim Trailing Whitespace");
    for (const Range& run : runs)
        plan.edits.append({run, QString()});
    for (const Range& r : ranges)
        plan.carets.append({r, -1, 0, r.len});
    return plan;
}

} // namespace morwick::LineOperations

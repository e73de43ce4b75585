/*
 * Puts edits decided separately at each caret into one list and moves the selections to match.
 * build() first clips the edits so that they are disjoint and notes which entry belongs to which
 * caret; only then can a TextChange over the whole list translate each selection out of its
 * caret's frame.
 */
#include "textmodel/ChangeSetBuilder.h"

#include "textmodel/TextChange.h"

#include <algorithm>

namespace morwick::ChangeSetBuilder {

int frameLength(int length, const std::optional<TextEdit>& edit)
{
    if (!edit)
        return length;
    return length + int(edit->replacement.size()) - edit->range.len;
}

TextEdit joined(QStringView text, const TextEdit& made, Range range, const QString& replacement)
{
    // What the caret made so far covers [at, at + size) of its frame.
    const int at = made.range.loc;
    const int size = int(made.replacement.size());
    const int delta = size - made.range.len;
    const int start = std::min(at, range.loc);
    const int end = std::max(at + size, range.end());
    QString local = text.mid(start, at - start).toString() + made.replacement
        + text.mid(made.range.end(), end - (at + size)).toString();
    // In "abcdef" with 2–4 made "X", the frame is "abXef". Replacing its range 1–4 by "-" takes
    // start 1 and end 4, builds "bXe", turns it into "-" and returns the edit 1–5 of the unedited
    // text.
    local.replace(range.loc - start, range.len, replacement);
    return TextEdit{Range::fromBounds(start, end - delta), local};
}

ChangeSet build(const QList<CaretEdit>& carets)
{
    ChangeSet out;
    // Each caret's entry in the edits, or -1.
    QList<int> entries;
    entries.reserve(carets.size());
    for (const CaretEdit& caret : carets) {
        if (!caret.edit) {
            entries.append(-1);
            continue;
        }
        TextEdit clipped = *caret.edit;
        const int previousEnd = out.edits.isEmpty() ? 0 : out.edits.last().range.end();
        // After an edit of 3–8, a range 5–10 becomes 8–10, and 5–7 becomes empty at 8 but keeps
        // its replacement.
        if (clipped.range.loc < previousEnd)
            clipped.range = Range::fromBounds(previousEnd, std::max(previousEnd, clipped.range.end()));
        out.edits.append(clipped);
        entries.append(int(out.edits.size()) - 1);
    }
    out.carets.reserve(carets.size());
    if (out.edits.isEmpty()) {
        for (const CaretEdit& caret : carets)
            out.carets.append(caret.selection);
        return out;
    }
    const TextChange change = TextChange::fromEdits(out.edits);
    // Each caret's offsets, from its own frame to the edited text.
    for (qsizetype i = 0; i < carets.size(); ++i) {
        const CaretEdit& caret = carets[i];
        const int entry = entries[i];
        const auto carry = [&](int q) {
            if (entry < 0)
                return change.map(q);
            const TextEdit& own = *caret.edit;
            const int ownLength = int(own.replacement.size());
            if (q <= own.range.loc)
                return change.map(q);
            // Relies on the change having one piece per edit, in the same order.
            const TextChange::Piece& piece = change.pieces[size_t(entry)];
            if (q >= own.range.loc + ownLength) {
                const int p = q - ownLength + own.range.len;
                // The end of the caret's own edit is read from its piece, so the caret lands after
                // its replacement even for an insertion.
                return p == own.range.end() ? piece.newLoc + piece.newLength : change.map(p);
            }
            return std::clamp(piece.newLoc + q - own.range.loc, piece.newLoc, piece.newLoc + piece.newLength);
        };
        const int start = carry(caret.selection.loc);
        out.carets.append(Range::fromBounds(start, std::max(start, carry(caret.selection.end()))));
    }
    return out;
}

} // namespace morwick::ChangeSetBuilder

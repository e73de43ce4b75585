#pragma once

#include "textmodel/Range.h"
#include "textmodel/TextEdit.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>

#include <vector>

namespace morwick {

// One processed edit of a text storage: every piece it replaced, in
// ascending order, never overlapping or touching. A piece replaced
// `oldLength` units at `oldLoc` of the old text by `newLength` units, which
// start at `newLoc` of the new text. A single replace is a change of one
// piece; a change set of many carets is one change of many pieces.
struct TextChange {
    struct Piece {
        int oldLoc = 0;
        int oldLength = 0;
        int newLoc = 0;
        int newLength = 0;

        int delta() const { return newLength - oldLength; }
        int oldEnd() const { return oldLoc + oldLength; }
        // The piece's text in the new text.
        Range newRange() const { return Range(newLoc, newLength); }
        bool operator==(const Piece&) const = default;
    };

    std::vector<Piece> pieces;
    // What each piece removed, in the order of `pieces`, for a listener that
    // keeps its own copy of the text (a screen reader's): a storage fills it
    // for every edit it announces; a change made from edits has none.
    std::vector<QString> removed;

    // The text piece `i` removed; empty when the change does not carry it.
    QStringView removedText(size_t i) const { return i < removed.size() ? QStringView(removed[i]) : QStringView(); }

    // The change that makes `edits` (sorted, never overlapping, each range
    // in the text before any of them) at once.
    static TextChange fromEdits(const QList<TextEdit>& edits);

    bool isEmpty() const { return pieces.empty(); }
    // The union of the pieces in the new text.
    Range editedRange() const
    {
        return pieces.empty() ? Range::notFound()
                              : Range::fromBounds(pieces.front().newLoc, pieces.back().newLoc + pieces.back().newLength);
    }
    int changeInLength() const
    {
        return pieces.empty() ? 0 : pieces.back().newLoc + pieces.back().newLength - pieces.back().oldEnd();
    }

    // An offset of the old text in the new one: offsets up to a piece's start
    // stay before what it inserted, offsets inside what it removed land at
    // its start, offsets at or after its end move with the text after it.
    int map(int p) const;
    // Ranges (sorted by start) carried through the change in one walk; each
    // end is mapped as map() does, so a range inside removed text collapses
    // to the start of the replacement.
    QList<Range> map(const QList<Range>& sorted) const;
};

inline TextChange TextChange::fromEdits(const QList<TextEdit>& edits)
{
    TextChange change;
    change.pieces.reserve(size_t(edits.size()));
    int shift = 0;
    for (const TextEdit& e : edits) {
        const int newLength = int(e.replacement.size());
        change.pieces.push_back(Piece{e.range.loc, e.range.len, e.range.loc + shift, newLength});
        shift += newLength - e.range.len;
    }
    return change;
}

inline int TextChange::map(int p) const
{
    // The last piece that starts before p decides.
    auto it = std::upper_bound(pieces.begin(), pieces.end(), p, [](int x, const Piece& piece) { return x <= piece.oldLoc; });
    if (it == pieces.begin())
        return p;
    const Piece& piece = *(it - 1);
    if (p < piece.oldEnd())
        return piece.newLoc;
    return p + piece.newLoc + piece.newLength - piece.oldEnd();
}

inline QList<Range> TextChange::map(const QList<Range>& sorted) const
{
    QList<Range> out;
    out.reserve(sorted.size());
    size_t k = 0; // pieces that start before the last offset mapped
    int previousStart = -1;
    const auto mapFrom = [this](size_t& index, int p) {
        while (index < pieces.size() && pieces[index].oldLoc < p)
            ++index;
        if (index == 0)
            return p;
        const Piece& piece = pieces[index - 1];
        if (p < piece.oldEnd())
            return piece.newLoc;
        return p + piece.newLoc + piece.newLength - piece.oldEnd();
    };
    for (Range r : sorted) {
        if (r.loc < previousStart)
            k = 0; // not sorted after all: start the walk again
        previousStart = r.loc;
        const int s = mapFrom(k, r.loc);
        size_t endIndex = k;
        const int e = mapFrom(endIndex, r.end());
        out.append(Range::fromBounds(s, std::max(s, e)));
    }
    return out;
}

} // namespace morwick

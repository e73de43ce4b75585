#pragma once

#include "textmodel/Range.h"
#include "textmodel/TextChange.h"

#include <QList>

namespace morwick {

// The carets of one text view, as a value: every caret with its selection.
// Every write keeps the set normalised: never empty, every caret within the
// text, sorted by start then length, never overlapping, and touching only
// when both are non-empty selections. A storage edit carries the whole set
// at once (mapped()).
//
// The primary caret is the first: the one a collapse keeps and the one
// reported when no caret selects text.
class CaretSet {
public:
    // A caret: `anchor` is the fixed end, `head` the moving end where the
    // caret is drawn. anchor == head is an empty caret.
    struct Caret {
        int anchor = 0;
        int head = 0;

        Range range() const { return Range::fromBounds(std::min(anchor, head), std::max(anchor, head)); }
        bool isBackward() const { return head < anchor; }
        bool operator==(const Caret&) const = default;
    };

    // One empty caret at the start of the text.
    CaretSet() = default;
    // The carets normalised within a text of `length`; one caret at the
    // start when none is left.
    CaretSet(const QList<Caret>& carets, int length);
    // Forward carets, one per range.
    static CaretSet fromRanges(const QList<Range>& ranges, int length);
    // A selection of ranges: empty ranges are dropped when any range
    // selects text, since a selection and a bare caret do not go together.
    static CaretSet selecting(const QList<Range>& ranges, int length);
    // Drops carets at NotFound, clamps to 0…length, sorts and merges; the
    // one normaliser every caret list goes through.
    static QList<Caret> normalized(const QList<Caret>& carets, int length);

    const QList<Caret>& carets() const { return m_carets; }
    int size() const { return int(m_carets.size()); }
    QList<Range> ranges() const;
    QList<int> heads() const;
    const Caret& primary() const { return m_carets.first(); }
    // The caret a single-selection reader sees: the first that selects
    // text, else the primary.
    const Caret& selected() const { return m_carets[m_selected]; }
    // The selected text: every non-empty range, or the primary caret when
    // none selects text.
    QList<Range> selectedRanges() const;
    // The primary caret alone.
    CaretSet collapsed() const;
    // The set carried through `change` of a text now `length` long: offsets
    // after a piece shift, carets inside removed text collapse to its
    // start, carets that meet merge; each caret keeps its direction.
    CaretSet mapped(const TextChange& change, int length) const;

    bool operator==(const CaretSet&) const = default;

private:
    QList<Caret> m_carets{Caret{}};
    // The index of selected().
    int m_selected = 0;
};

} // namespace morwick

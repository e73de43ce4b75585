/*
 * Builds sets of carets, puts them in order and carries them through edits. fromRanges(),
 * selecting() and mapped() end in the constructor, which sends the list through normalized() and
 * then picks the index that selected() reads. That index belongs to the list, so code that writes
 * the list directly, as collapsed() does, must leave both in agreement.
 */
#include "textmodel/CaretSet.h"

#include <algorithm>
#include <iterator>

namespace morwick {

namespace {

CaretSet::Caret forward(Range r)
{
    // A NotFound range has no usable end, so both ends carry the marker and normalized() drops the
    // caret.
    return r.isNotFound() ? CaretSet::Caret{Range::NotFound, Range::NotFound} : CaretSet::Caret{r.loc, r.end()};
}

} // namespace

CaretSet::CaretSet(const QList<Caret>& carets, int length) : m_carets(normalized(carets, length))
{
    if (m_carets.isEmpty())
        m_carets.append(Caret{});
    const auto firstSelection =
        std::find_if(m_carets.begin(), m_carets.end(), [](const Caret& c) { return c.anchor != c.head; });
    // With a bare caret at 2 and a selection 5–9 the index is 1; with no selection it falls back
    // to the primary.
    m_selected = firstSelection == m_carets.end() ? 0 : int(firstSelection - m_carets.begin());
}

CaretSet CaretSet::fromRanges(const QList<Range>& ranges, int length)
{
    QList<Caret> carets;
    carets.reserve(ranges.size());
    for (Range r : ranges)
        carets.append(forward(r));
    return CaretSet(carets, length);
}

CaretSet CaretSet::selecting(const QList<Range>& ranges, int length)
{
    // Clamping comes before the comparison, so a range 12–15 in a text of length 10 becomes 10–10
    // and doesn't count as selecting.
    const auto selects = [length](Range r) {
        return !r.isNotFound() && std::clamp(r.end(), 0, length) > std::clamp(r.loc, 0, length);
    };
    if (std::none_of(ranges.begin(), ranges.end(), selects))
        return fromRanges(ranges, length);
    QList<Range> selections;
    std::copy_if(ranges.begin(), ranges.end(), std::back_inserter(selections), selects);
    return fromRanges(selections, length);
}

QList<CaretSet::Caret> CaretSet::normalized(const QList<Caret>& carets, int length)
{
    QList<Caret> clamped;
    clamped.reserve(carets.size());
    for (const Caret& c : carets) {
        // This test must precede the clamp, which would turn the marker into an ordinary offset.
        if (c.anchor != Range::NotFound && c.head != Range::NotFound)
            clamped.append(Caret{std::clamp(c.anchor, 0, length), std::clamp(c.head, 0, length)});
    }
    // Starts in ascending order let the merge below compare with the last kept caret alone. For
    // equal ranges the stable sort keeps the given order, so the first one decides the direction.
    std::stable_sort(clamped.begin(), clamped.end(), [](const Caret& a, const Caret& b) {
        const Range ra = a.range();
        const Range rb = b.range();
        return ra.loc < rb.loc || (ra.loc == rb.loc && ra.len < rb.len);
    });
    QList<Caret> kept;
    kept.reserve(clamped.size());
    for (const Caret& c : clamped) {
        const Range r = c.range();
        if (!kept.isEmpty()) {
            const Range last = kept.last().range();
            // Selections 2–5 and 5–8 stay apart, but 2–5 and a bare caret at 5 merge, as do two
            // bare carets at 5.
            if (r.loc < last.end() || (r.loc == last.end() && (r.len == 0 || last.len == 0))) {
                const Range merged = last.united(r);
                // A bare caret has no direction to keep, so the selection that absorbs it supplies
                // one.
                const bool backward = last.len > 0 ? kept.last().isBackward() : c.isBackward();
                kept.last() = backward ? Caret{merged.end(), merged.loc} : Caret{merged.loc, merged.end()};
                continue;
            }
        }
        kept.append(c);
    }
    return kept;
}

QList<Range> CaretSet::ranges() const
{
    QList<Range> result;
    result.reserve(m_carets.size());
    for (const Caret& c : m_carets)
        result.append(c.range());
    return result;
}

QList<int> CaretSet::heads() const
{
    QList<int> result;
    result.reserve(m_carets.size());
    for (const Caret& c : m_carets)
        result.append(c.head);
    return result;
}

QList<Range> CaretSet::selectedRanges() const
{
    QList<Range> result;
    for (const Caret& c : m_carets) {
        if (c.anchor != c.head)
            result.append(c.range());
    }
    if (result.isEmpty())
        result.append(primary().range());
    return result;
}

CaretSet CaretSet::collapsed() const
{
    CaretSet single;
    single.m_carets = {primary()};
    return single;
}

CaretSet CaretSet::mapped(const TextChange& change, int length) const
{
    // One walk over the carets and the pieces.
    const QList<Range> moved = change.map(ranges());
    QList<Caret> carets;
    carets.reserve(m_carets.size());
    // Mapped ranges have lost their direction; it is taken from the caret at the same index,
    // before the constructor sorts and merges.
    for (qsizetype i = 0; i < m_carets.size(); ++i) {
        const Range r = moved[i];
        carets.append(m_carets[i].isBackward() ? Caret{r.end(), r.loc} : Caret{r.loc, r.end()});
    }
    return CaretSet(carets, length);
}

} // namespace morwick

// Temporary attributes: colours kept per view in run lists, shifted by
// edits, and drawn as formats of the layouts; a change lays out again only
// the pieces it colours.

#include "textview/LayoutManager.h"

#include "textmodel/TextStorage.h"

#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace morwick {

// Discards the layouts `range` meets so that the next look-up shapes them with the colours now in
// the run lists, which callers therefore change first. They also check `m_storage`, which is used
// here unguarded. Only a long paragraph at either end of the range keeps its cache entry; those in
// between are dropped whole.
void LayoutManager::dropShaped(Range range)
{
    const int first = m_storage->paragraphIndex(range.loc);
    const int last = m_storage->paragraphIndex(range.end());
    // Long paragraphs keep their pieces and measures: only the layouts of the
    // pieces in the range are made again.
    const auto dropPieces = [&](int index) {
        auto it = m_cache.find(index);
        if (it == m_cache.end() || !it->second->isLong())
            return false;
        Paragraph& p = *it->second;
        const int start = m_storage->paragraphStart(index);
        // Offsets are relative to the paragraph. With a range of 100 to 250 and a last paragraph
        // starting at 200, they are 0 (clamped from -100) and 50. In the first paragraph the end
        // offset may lie past its text.
        const int a = p.pieceAt(std::max(0, range.loc - start));
        const int b = p.pieceAt(std::max(0, range.end() - start));
        // Only the layout goes: the piece's rows and width stay, so nothing below it moves.
        for (int k = a; k <= b; ++k)
            p.pieces[size_t(k)].layout.reset();
        return true;
    };
    const bool firstKept = dropPieces(first);
    const bool lastKept = last != first && dropPieces(last);
    // With paragraphs 3 to 7 and both ends kept, this drops 4 to 6. For a single kept paragraph 3
    // it gets 4 to 3, which dropCached() ignores.
    dropCached(firstKept ? first + 1 : first, lastKept ? last - 1 : last);
}

RunList& LayoutManager::runs(TemporaryAttribute key)
{
    // as_const picks the const overload; without it this would call itself forever. Casting the
    // const away is sound because this object is not const here.
    return const_cast<RunList&>(std::as_const(*this).runs(key));
}

const RunList& LayoutManager::runs(TemporaryAttribute key) const
{
    switch (key) {
    case TemporaryAttribute::Foreground:
        return m_foreground;
    case TemporaryAttribute::Background:
        return m_background;
    case TemporaryAttribute::EmphasizedBackground:
        break;
    }
    return m_emphasizedBackground;
}

void LayoutManager::addTemporaryAttributes(const TemporaryAttributes& attributes, Range range)
{
    if (range.len <= 0 || !m_storage)
        return;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        RunList& list = runs(it.key());
        list.add(range, it.value().rgba());
    }
    // Once, after all keys are stored, so several colours cost one new layout.
    dropShaped(range);
    Q_EMIT attributesChanged(range);
}

void LayoutManager::removeTemporaryAttribute(TemporaryAttribute key, Range range)
{
    RunList& list = runs(key);
    if (list.isEmpty() || range.len <= 0 || !m_storage)
        return;
    // Taken before the removal, which can shrink the list's span. A wide range thus drops no
    // layouts outside the span that held colours.
    const Range span = list.span().intersection(range);
    list.remove(range);
    if (span.len > 0) {
        dropShaped(span);
        Q_EMIT attributesChanged(span);
    }
}

void LayoutManager::replaceTemporaryAttribute(TemporaryAttribute key, Range span,
                                              const std::vector<RunList::Run>& coloured)
{
    RunList& list = runs(key);
    // An empty `coloured` still goes on when the list has runs, since it then clears the key in
    // `span`.
    if (span.len <= 0 || !m_storage || (list.isEmpty() && coloured.empty()))
        return;
    list.replace(span, coloured);
    dropShaped(span);
    Q_EMIT attributesChanged(span);
}

std::pair<double, double> LayoutManager::paragraphsExtent(Range range) const
{
    if (!m_storage || m_storage->paragraphCount() == 0)
        return {0, 0};
    const int last = m_storage->paragraphCount() - 1;
    const int first = std::clamp(m_storage->paragraphIndex(range.loc), 0, last);
    const int end = std::clamp(m_storage->paragraphIndex(range.end()), first, last);
    // For the last paragraph, `end + 1` equals the paragraph count, so the top asked for there is
    // the bottom of the text. Paragraphs not yet laid out count with their estimated heights.
    return {paragraphTop(first), paragraphTop(end + 1)};
}

void LayoutManager::collectTemporaryAttribute(TemporaryAttribute key, Range range,
                                              std::vector<RunList::Run>& out) const
{
    runs(key).collect(range, out);
}

QColor LayoutManager::temporaryAttribute(TemporaryAttribute key, int index) const
{
    // Fetched before the local `runs` below hides the method of that name.
    const RunList& list = runs(key);
    std::vector<RunList::Run> runs;
    list.collect(Range(index, 1), runs);
    for (const RunList::Run& r : runs) {
        if (r.start <= index && index < r.end)
            return QColor::fromRgba(r.color);
    }
    return QColor();
}

} // namespace morwick

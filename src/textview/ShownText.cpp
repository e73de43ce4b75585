#include "textview/ShownText.h"

#include <algorithm>

namespace morwick {

namespace {

// The text that range `old` of the old text held before `change`, put
// together from the new text and what each piece removed.
QString oldTextOf(QStringView newStorage, const TextChange& change, Range old)
{
    QString out;
    int p = old.loc; // the next old offset to put together
    int delta = 0;   // what the pieces before it added
    for (size_t i = 0; i < change.pieces.size(); ++i) {
        const TextChange::Piece& piece = change.pieces[i];
        if (piece.oldLoc >= old.end())
            break;
        if (piece.oldLoc > p) {
            out += newStorage.mid(p + delta, piece.oldLoc - p);
            p = piece.oldLoc;
        }
        const int end = std::min(old.end(), piece.oldEnd());
        if (end > p)
            out += change.removedText(i).mid(p - piece.oldLoc, end - p);
        p = std::max(p, piece.oldEnd());
        delta += piece.delta();
    }
    if (p < old.end())
        out += newStorage.mid(p + delta, old.end() - p);
    return out;
}

} // namespace

const QString& ShownText::foldWord()
{
    static const QString word = QStringLiteral(" folded");
    return word;
}

ShownText::ShownText(std::vector<Range> runs) : m_runs(std::move(runs))
{
    const int width = int(foldWord().size());
    m_shift.reserve(m_runs.size() + 1);
    for (Range run : m_runs)
        m_shift.push_back(m_shift.back() + width - run.len);
}

int ShownText::length(int storageLength) const
{
    return storageLength + m_shift.back();
}

std::optional<size_t> ShownText::runBefore(int offset) const
{
    const auto it = std::lower_bound(m_runs.begin(), m_runs.end(), offset, [](Range r, int x) { return r.loc < x; });
    if (it == m_runs.begin())
        return std::nullopt;
    return size_t(it - m_runs.begin() - 1);
}

Range ShownText::word(size_t index) const
{
    return Range(m_runs[index].loc + m_shift[index], int(foldWord().size()));
}

int ShownText::shown(int offset, bool toWordEnd) const
{
    const std::optional<size_t> i = runBefore(offset);
    if (!i)
        return offset;
    if (offset < m_runs[*i].end()) {
        const Range w = word(*i);
        return toWordEnd ? w.end() : w.loc;
    }
    return offset + m_shift[*i + 1];
}

Range ShownText::shown(Range range) const
{
    const int start = shown(range.loc);
    return Range::fromBounds(start, std::max(start, shown(range.end(), true)));
}

size_t ShownText::wordsStartingBy(int offset) const
{
    size_t lo = 0;
    size_t hi = m_runs.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (word(mid).loc <= offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::optional<size_t> ShownText::wordAt(int offset) const
{
    // The last word that starts at or before the offset.
    const size_t lo = wordsStartingBy(offset);
    if (lo == 0 || offset >= word(lo - 1).end())
        return std::nullopt;
    return lo - 1;
}

Range ShownText::between(int offset, int storageLength) const
{
    // The first word that starts after the offset.
    const size_t lo = wordsStartingBy(offset);
    const int start = lo == 0 ? 0 : word(lo - 1).end();
    const int end = lo == m_runs.size() ? length(storageLength) : word(lo).loc;
    return Range::fromBounds(start, std::max(start, end));
}

int ShownText::stored(int offset, bool toRunEnd) const
{
    if (const std::optional<size_t> i = wordAt(offset); i && offset > word(*i).loc)
        return toRunEnd ? m_runs[*i].end() : m_runs[*i].loc;
    // The last word that ends at or before the offset gives the shift.
    size_t lo = 0;
    size_t hi = m_runs.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (word(mid).end() <= offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    return offset - m_shift[lo];
}

Range ShownText::stored(Range range) const
{
    const int start = stored(range.loc);
    return Range::fromBounds(start, std::max(start, stored(range.end(), true)));
}

QStringView ShownText::text(QStringView storage, int from, int to, QString& buffer) const
{
    const int total = length(int(storage.size()));
    from = std::clamp(from, 0, total);
    to = std::clamp(to, from, total);
    // The first word that ends after `from`.
    size_t i = 0;
    for (size_t hi = m_runs.size(); i < hi;) {
        const size_t mid = (i + hi) / 2;
        if (word(mid).end() <= from)
            i = mid + 1;
        else
            hi = mid;
    }
    if (i == m_runs.size() || word(i).loc >= to)
        return storage.mid(stored(from), to - from);
    buffer.clear();
    buffer.reserve(to - from);
    for (int s = from; s < to;) {
        if (i < m_runs.size() && s >= word(i).loc) {
            const Range w = word(i);
            const int end = std::min(to, w.end());
            buffer += QStringView(foldWord()).mid(s - w.loc, end - s);
            s = end;
            ++i;
            continue;
        }
        const int end = i < m_runs.size() ? std::min(to, word(i).loc) : to;
        buffer += storage.mid(stored(s), end - s);
        s = end;
    }
    return buffer;
}

QString ShownText::text(QStringView storage, int from, int to) const
{
    QString buffer;
    const QStringView view = text(storage, from, to, buffer);
    return view.data() == buffer.constData() && !buffer.isEmpty() ? buffer : view.toString();
}

void ShownText::tellRunChanges(QStringView storage, const ShownText& from, const ShownText& to, const Edit& edit)
{
    // The runs only one side has, in order; runs both have stay words.
    std::vector<Range> differing;
    std::set_symmetric_difference(from.m_runs.begin(), from.m_runs.end(), to.m_runs.begin(), to.m_runs.end(),
                                  std::back_inserter(differing), [](Range a, Range b) {
                                      return a.loc != b.loc ? a.loc < b.loc : a.len < b.len;
                                  });
    std::sort(differing.begin(), differing.end(), [](Range a, Range b) { return a.loc < b.loc; });
    // Spans of runs that overlap, each told as one replacement; what comes
    // before a span is already as `to` has it.
    QString removed;
    QString inserted;
    for (size_t k = 0; k < differing.size();) {
        Range span = differing[k];
        for (++k; k < differing.size() && differing[k].loc < span.end(); ++k)
            span = span.united(differing[k]);
        const Range before = from.shown(span);
        const Range after = to.shown(span);
        const QStringView r = from.text(storage, before.loc, before.end(), removed);
        const QStringView i = to.text(storage, after.loc, after.end(), inserted);
        edit(after.loc, r, i);
    }
}

void ShownText::tellStorageChange(QStringView newStorage, const TextChange& change, const ShownText& told,
                                  const ShownText& now, const Edit& edit)
{
    const std::vector<TextChange::Piece>& pieces = change.pieces;
    const int width = int(foldWord().size());
    // Each told run the change touches opens first, in the old text; the
    // others move with the pieces before them.
    std::vector<Range> kept;
    int words = 0; // what the told words still standing before a run add
    int shift = 0; // what the pieces before a run add
    size_t p = 0;
    for (Range run : told.m_runs) {
        while (p < pieces.size() && pieces[p].oldEnd() <= run.loc) {
            shift += pieces[p].delta();
            ++p;
        }
        const bool touched = p < pieces.size() && pieces[p].oldLoc < run.end();
        if (touched) {
            const QString hidden = oldTextOf(newStorage, change, run);
            edit(run.loc + words, foldWord(), hidden);
        } else {
            kept.push_back(Range(run.loc + shift, run.len));
            words += width - run.len;
        }
    }
    // Each piece where the reader has it: no kept run meets a piece.
    const ShownText between(std::move(kept));
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TextChange::Piece& piece = pieces[i];
        const QStringView inserted = newStorage.mid(piece.newLoc, piece.newLength);
        if (!change.removedText(i).isEmpty() || !inserted.isEmpty())
            edit(between.shown(piece.newLoc), change.removedText(i), inserted);
    }
    tellRunChanges(newStorage, between, now, edit);
}

} // namespace morwick

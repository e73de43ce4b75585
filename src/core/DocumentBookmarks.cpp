// Bookmarks, which every view of a document shares, and the view states a
// reload keeps.
#include "core/Document.h"

#include "core/DocumentTextView.h"
#include "textmodel/ParagraphTable.h"
#include "textview/TextScrollView.h"
#include "textmodel/TextStorage.h"
#include "textview/TextView.h"
#include "base/LineTerminator.h"

#include <algorithm>

namespace morwick {

// Offsets outside the text are clamped. After a final terminator the end of the text is a line
// start of its own: in "ab\n", offset 3 gives 3, while offset 2 gives 0.
int Document::lineStart(int offset) const
{
    const int length = m_textStorage->length();
    const int p = std::clamp(offset, 0, length);
    if (p == length && length > 0 && isLineTerminator(m_textStorage->characterAt(length - 1).unicode()))
        return length;
    return m_textStorage->paragraphStart(m_textStorage->paragraphIndex(p));
}

// Leaves m_bookmarks sorted, without duplicates and on line starts, which the binary searches
// below depend on. The signal goes out only when the resulting list differs.
void Document::setBookmarks(std::vector<int> offsets)
{
    for (int& offset : offsets)
        offset = lineStart(offset);
    std::sort(offsets.begin(), offsets.end());
    // unique() drops only equal neighbours, so the sort has to come first. Two offsets in one line
    // have become equal by now.
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    if (offsets == m_bookmarks)
        return;
    m_bookmarks = std::move(offsets);
    Q_EMIT bookmarksChanged();
}

void Document::toggleBookmark(int offset)
{
    const int start = lineStart(offset);
    // Works on a copy, so that setBookmarks() can still compare the result with the old list and
    // announce the change.
    std::vector<int> list = m_bookmarks;
    const auto it = std::find(list.begin(), list.end(), start);
    if (it != list.end())
        list.erase(std::remove(list.begin(), list.end(), start), list.end());
    else
        list.push_back(start);
    setBookmarks(std::move(list));
}

std::optional<int> Document::bookmarkAfter(int offset) const
{
    if (m_bookmarks.empty())
        return std::nullopt;
    const int start = lineStart(offset);
    // upper_bound() skips a bookmark on the current line. With bookmarks at 0, 10 and 20, the line
    // at 10 leads to 20, and the line at 20 wraps round to 0.
    const auto it = std::upper_bound(m_bookmarks.begin(), m_bookmarks.end(), start);
    return it != m_bookmarks.end() ? *it : m_bookmarks.front();
}

std::optional<int> Document::bookmarkBefore(int offset) const
{
    if (m_bookmarks.empty())
        return std::nullopt;
    const int start = lineStart(offset);
    // lower_bound() finds the first bookmark not before this line, so its predecessor is strictly
    // earlier: with 0, 10 and 20, the line at 10 gives 0, and the line at 0 wraps to 20.
    const auto it = std::lower_bound(m_bookmarks.begin(), m_bookmarks.end(), start);
    return it != m_bookmarks.begin() ? *(it - 1) : m_bookmarks.back();
}

QList<Document::BookmarkRow> Document::bookmarkRows() const
{
    QList<BookmarkRow> rows;
    if (m_bookmarks.empty())
        return rows;
    const QString& text = m_textStorage->string();
    const LineIndex::Starts& starts = lineStarts();
    for (int bookmark : m_bookmarks) {
        const qsizetype line = LineIndex::position(bookmark, text, starts).line;
        const LineIndex::LineRange range = LineIndex::range(line, text, starts);
        // Only the row's text is trimmed; its range still covers the leading and trailing
        // whitespace.
        rows.append(BookmarkRow{int(line), text.mid(range.location, range.length).trimmed(),
                                Range(int(range.location), int(range.length))});
    }
    return rows;
}

// The bookmarks are still offsets into the old text, but the storage must already hold the new
// one, because setBookmarks() snaps the moved offsets to its lines. The search needs the pieces in
// order of oldLoc.
void Document::adjustBookmarks(const TextChange& change)
{
    if (m_bookmarks.empty() || change.isEmpty())
        return;
    std::vector<int> moved;
    moved.reserve(m_bookmarks.size());
    const auto& pieces = change.pieces;
    for (int bookmark : m_bookmarks) {
        // The last piece that starts before the bookmark decides.
        auto it = std::upper_bound(pieces.begin(), pieces.end(), bookmark,
                                   [](int b, const TextChange::Piece& piece) { return b <= piece.oldLoc; });
        // No piece starts before the bookmark, so it stays put: text inserted exactly at bookmark
        // 10 leaves it at 10.
        if (it == pieces.begin()) {
            moved.push_back(bookmark);
            continue;
        }
        const TextChange::Piece& piece = *(it - 1);
        // Strictly inside the replaced text: the line is gone.
        if (bookmark < piece.oldEnd())
            continue;
        // A bookmark right at the end of replaced text survives. If the edit joined its line to
        // the one above, setBookmarks() moves it to the joined line's start and merges duplicates.
        moved.push_back(change.map(bookmark));
    }
    setBookmarks(std::move(moved));
}

std::vector<Document::ViewState> Document::captureViewStates() const
{
    std::vector<ViewState> states;
    for (DocumentTextView* view : textViews()) {
        TextView* textView = view->textView();
        const TextScrollView* scrollView = textView->enclosingScrollView();
        states.push_back({view, view->caretRanges(), scrollView ? scrollView->visibleOrigin() : QPointF()});
    }
    return states;
}

void Document::restore(const std::vector<ViewState>& states)
{
    const int n = m_textStorage->length();
    // A view may have gone since the capture, so its pointer is looked up among the present views
    // before it is dereferenced.
    const QList<DocumentTextView*> live = textViews();
    for (const ViewState& state : states) {
        if (!live.contains(state.view))
            continue;
        TextView* textView = state.view->textView();
        QList<Range> carets;
        carets.reserve(state.carets.size());
        for (const Range& r : state.carets) {
            // Fits the range into the new length: with n = 100, location 95 and length 10 become
            // 95 and 5, and location 120 becomes an empty range at 100.
            const int location = std::min(r.loc, n);
            carets.append(Range(location, std::min(r.len, n - location)));
        }
        if (!carets.isEmpty())
            state.view->setCaretRanges(carets);
        state.view->refreshLineNumberRuler();
        if (TextScrollView* scrollView = textView->enclosingScrollView()) {
            // Limits the scroll to the new height: a document 500 high in a view of 300 allows 200
            // at most, so a kept 350 becomes 200. A document shorter than the view gives 0.
            const qreal maxY = std::max<qreal>(0, textView->documentSize().height() - scrollView->visibleSize().height());
            scrollView->scrollToPoint(QPointF(state.scrollOrigin.x(), std::min(state.scrollOrigin.y(), maxY)));
        }
    }
}

} // namespace morwick

// The editor view's commands on its document's bookmarks.
#include "editor/EditorTextView.h"

#include "core/Document.h"
#include "core/LineIndex.h"
#include "platform/Appearance.h"


namespace morwick {

// The toggle comes first, since the announcement reads the document's bookmarks to tell whether
// one was set or removed.
void EditorTextView::toggleBookmark()
{
    Document* doc = document();
    if (!doc)
        return;
    const int offset = selectedRange().loc;
    doc->toggleBookmark(offset);
    announceBookmark(offset, doc);
}

// Silent without assistive technology, and also when the view is its own top-level window.
void EditorTextView::announceBookmark(int offset, Document* doc)
{
    if (!doc || !Appearance::assistiveTechnologyActive() || window() == this)
        return;
    const QString& text = string();
    const qsizetype line = LineIndex::position(offset, text, LineIndex::starts(text)).line;
    const std::vector<int>& marks = doc->bookmarks();
    // Bookmarks are compared by line start, not by caret: with the caret at 25 in a line that
    // starts at 20, the list is searched for 20.
    const bool marked = std::find(marks.begin(), marks.end(), doc->lineStart(offset)) != marks.end();
    const QString message = (marked ? QStringLiteral("Bookmarked line ") : QStringLiteral("Bookmark removed from line "))
        + QString::number(line);
    Appearance::announce(this, message);
}

void EditorTextView::nextBookmark()
{
    Document* doc = document();
    if (!doc)
        return;
    // Without a target the selection and the scroll position stay as they are.
    if (const auto target = doc->bookmarkAfter(selectedRange().loc)) {
        setSelectedRange(Range(*target, 0));
        centerRangeInViewport(Range(*target, 0));
    }
}

void EditorTextView::previousBookmark()
{
    Document* doc = document();
    if (!doc)
        return;
    if (const auto target = doc->bookmarkBefore(selectedRange().loc)) {
        setSelectedRange(Range(*target, 0));
        centerRangeInViewport(Range(*target, 0));
    }
}

// Puts an empty caret at every bookmark, replacing the present carets. The early return for no
// bookmarks also keeps first() below from being called on an empty list.
void EditorTextView::selectAllBookmarks()
{
    Document* doc = document();
    if (!doc || doc->bookmarks().empty())
        return;
    QList<Range> carets;
    carets.reserve(qsizetype(doc->bookmarks().size()));
    for (int mark : doc->bookmarks())
        carets.append(Range(mark, 0));
    setCaretRanges(carets);
    scrollRangeToVisible(carets.first());
}

void EditorTextView::clearBookmarks()
{
    if (Document* doc = document())
        doc->setBookmarks({});
}

} // namespace morwick

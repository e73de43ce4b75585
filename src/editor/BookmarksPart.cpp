/*
 * Carries out the bookmark commands by calling the document and moving the view's carets. A table
 * maps action names to member functions, and respondsTo, perform and validate look names up there.
 * The part keeps no bookmarks itself: each command fetches the document from the view again and
 * does nothing without one. Bookmarks are offsets of line starts, so they serve directly as caret
 * positions.
 */
#include "editor/BookmarksPart.h"

#include "core/Document.h"
#include "core/LineIndex.h"
#include "editor/EditorTextView.h"
#include "platform/Appearance.h"
#include "platform/commands/ActionName.h"

#include <QHash>

#include <algorithm>

namespace morwick {

namespace {

using BookmarkCommand = void (BookmarksPart::*)();

// A command added here is accepted by respondsTo and perform at once; validate then demands at
// least one bookmark for it unless it gets a branch of its own.
const QHash<QString, BookmarkCommand>& bookmarkCommands()
{
    static const QHash<QString, BookmarkCommand> table{
        {ActionName::toggleBookmark, &BookmarksPart::toggleBookmark},
        {ActionName::nextBookmark, &BookmarksPart::nextBookmark},
        {ActionName::previousBookmark, &BookmarksPart::previousBookmark},
        {ActionName::selectAllBookmarks, &BookmarksPart::selectAllBookmarks},
        {ActionName::clearBookmarks, &BookmarksPart::clearBookmarks},
    };
    return table;
}

} // namespace

void BookmarksPart::toggleBookmark()
{
    Document* doc = m_view.document();
    if (!doc)
        return;
    const int offset = m_view.selectedRange().loc;
    // The toggle must come before the announcement, which reads the document's bookmarks to tell
    // set from removed.
    doc->toggleBookmark(offset);
    announceBookmark(offset, doc);
}

void BookmarksPart::announceBookmark(int offset, Document* doc)
{
    if (!doc || !Appearance::assistiveTechnologyActive() || m_view.window() == &m_view)
        return;
    const QString& text = m_view.string();
    const qsizetype line = LineIndex::position(offset, text, LineIndex::starts(text)).line;
    const std::vector<int>& marks = doc->bookmarks();
    const bool marked = std::find(marks.begin(), marks.end(), doc->lineStart(offset)) != marks.end();
    const QString message = (marked ? QStringLiteral("Bookmarked line ") : QStringLiteral("Bookmark removed from line "))
        + QString::number(line);
    Appearance::announce(&m_view, message);
}

void BookmarksPart::goToBookmark(bool after)
{
    Document* doc = m_view.document();
    if (!doc)
        return;
    const int caret = m_view.selectedRange().loc;
    // With no bookmark on that side, the caret and the scroll position stay as they are.
    if (const auto target = after ? doc->bookmarkAfter(caret) : doc->bookmarkBefore(caret)) {
        m_view.setSelectedRange(Range(*target, 0));
        m_view.centerRangeInViewport(Range(*target, 0));
    }
}

void BookmarksPart::selectAllBookmarks()
{
    Document* doc = m_view.document();
    // The empty check also guards carets.first() below, which needs an element.
    if (!doc || doc->bookmarks().empty())
        return;
    QList<Range> carets;
    carets.reserve(qsizetype(doc->bookmarks().size()));
    for (int mark : doc->bookmarks())
        carets.append(Range(mark, 0));
    m_view.setCaretRanges(carets);
    m_view.scrollRangeToVisible(carets.first());
}

void BookmarksPart::clearBookmarks()
{
    if (Document* doc = m_view.document())
        doc->setBookmarks({});
}

bool BookmarksPart::respondsTo(const QString& action) const
{
    return bookmarkCommands().contains(action);
}

bool BookmarksPart::perform(const QString& action)
{
    const auto it = bookmarkCommands().constFind(action);
    if (it == bookmarkCommands().constEnd())
        return false;
    (this->*it.value())();
    return true;
}

std::optional<bool> BookmarksPart::validate(const QString& action) const
{
    if (action == ActionName::toggleBookmark)
        return m_view.document() != nullptr;
    // The toggle has returned above, since it can create the first bookmark; the others need one
    // to work on. A name outside the table gets nullopt.
    if (respondsTo(action))
        return m_view.document() && !m_view.document()->bookmarks().empty();
    return std::nullopt;
}

} // namespace morwick

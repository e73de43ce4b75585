/*
 * Exercises the bookmark commands of an editor view: toggling, stepping to the next or previous
 * bookmark, selecting all and clearing. A bookmark is held by the document as the offset of its
 * line's first character, so the lines of "a\nb\nc" have 0, 2 and 4. Most tests send the command
 * by its action name through a menu item, as a user would, while others call the view's bookmark
 * part directly. The results are read back from the document's list, the view's carets or the text
 * announced to a screen reader.
 */
#include "EditorViewFixture.h"
#include "editor/BookmarksPart.h"

#include "platform/AnnouncementView.h"
#include "platform/Appearance.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "textview/LayoutManager.h"

using namespace morwick;
using namespace morwick::test;

namespace {

class EditorBookmarks : public EditorViewTest {
protected:
    // The setting is static and would outlast the test that made it, so it is put back to no
    // override after each one.
    void TearDown() override { Appearance::setAssistiveTechnologyActive(std::nullopt); }

    // What the view last told a screen reader.
    QString announced() const
    {
        // Asks for the announcer without having one made. A view that has none reads as an empty
        // string, the same as one that has said nothing.
        const AnnouncementView* announcer = AnnouncementView::of(view, AnnouncementView::Make::never);
        return announcer ? announcer->text() : QString();
    }

    void send(const char* action)
    {
        MenuItem item(QStringLiteral("Item"), QString::fromLatin1(action));
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_TRUE(item.perform()) << action;
        nextTurn();
    }
};

TEST_F(EditorBookmarks, ToggleAddsAndRemovesTheBookmarkOfTheCaretsLine)
{
    open(QStringLiteral("a\nbc|d\ne"));
    send("toggleBookmark:");
    // The caret is at 4, inside "bcd", but the bookmark is at 2, where that line starts.
    EXPECT_EQ(document->bookmarks(), std::vector<int>{2});
    send("toggleBookmark:");
    EXPECT_TRUE(document->bookmarks().empty());
}

TEST_F(EditorBookmarks, ToggleTwiceAnnouncesBothStatesWhenAScreenReaderListens)
{
    Appearance::setAssistiveTechnologyActive(true);
    open(QStringLiteral("a\nb\nc|c"));
    view->bookmarks().toggleBookmark();
    EXPECT_EQ(announced(), QStringLiteral("Bookmarked line 3"));
    view->bookmarks().toggleBookmark();
    EXPECT_EQ(announced(), QStringLiteral("Bookmark removed from line 3"));
}

TEST_F(EditorBookmarks, NoAnnouncementWithoutAScreenReader)
{
    Appearance::setAssistiveTechnologyActive(false);
    open(QStringLiteral("a|"));
    view->bookmarks().toggleBookmark();
    // The bookmark is set all the same; only the announcement depends on the screen reader.
    EXPECT_EQ(document->bookmarks(), std::vector<int>{0});
    EXPECT_EQ(announced(), QString());
}

TEST_F(EditorBookmarks, NextAndPreviousWithOneBookmarkSelectIt)
{
    open(QStringLiteral("a\nb|b\nc"));
    document->setBookmarks({2});
    send("nextBookmark:");
    EXPECT_EQ(marked(), QStringLiteral("a\n|bb\nc"));
    // Moves the caret off the line's start again, so the second check cannot pass merely because
    // the first command left it there.
    view->setSelectedRange(Range(3, 0));
    send("previousBookmark:");
    EXPECT_EQ(marked(), QStringLiteral("a\n|bb\nc"));
}

TEST_F(EditorBookmarks, NextWrapsToTheFirstAfterTheLast)
{
    open(QStringLiteral("a\nb\nc\nd|"));
    document->setBookmarks({2, 4});
    // The caret is at 7, past both bookmarks, so the search wraps to 2. The next step goes on to
    // 4, not back to the bookmark the caret is already on.
    send("nextBookmark:");
    EXPECT_EQ(marked(), QStringLiteral("a\n|b\nc\nd"));
    send("nextBookmark:");
    EXPECT_EQ(marked(), QStringLiteral("a\nb\n|c\nd"));
    send("nextBookmark:");
    EXPECT_EQ(marked(), QStringLiteral("a\n|b\nc\nd"));
}

TEST_F(EditorBookmarks, PreviousWrapsToTheLastBeforeTheFirst)
{
    open(QStringLiteral("|a\nb\nc\nd"));
    document->setBookmarks({2, 4});
    // No bookmark lies before 0, so the search wraps to the last one at 4, then steps back to 2
    // and wraps again.
    send("previousBookmark:");
    EXPECT_EQ(marked(), QStringLiteral("a\nb\n|c\nd"));
    send("previousBookmark:");
    EXPECT_EQ(marked(), QStringLiteral("a\n|b\nc\nd"));
    send("previousBookmark:");
    EXPECT_EQ(marked(), QStringLiteral("a\nb\n|c\nd"));
}

TEST_F(EditorBookmarks, NextCentresTheBookmarkedLine)
{
    QString text = QStringLiteral("|");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line\n");
    open(text);
    const int target = 200 * 5;
    document->setBookmarks({target});
    send("nextBookmark:");
    ASSERT_EQ(view->selectedRange(), Range(target, 0));
    // The layout manager's rectangle is relative to the text container, so it is moved by the
    // container's origin before it is compared with the visible part of the view.
    const QRectF row = view->layoutManager()->lineFragmentRect(target).translated(view->textContainerOrigin());
    const QRectF visible = view->visibleRect();
    // One row height of leeway, since the row need not land exactly on the centre.
    EXPECT_NEAR(row.center().y(), visible.center().y(), row.height());
}

TEST_F(EditorBookmarks, SelectAllPutsACaretAtEveryBookmark)
{
    QString text = QStringLiteral("|");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line\n");
    open(text);
    document->setBookmarks({150 * 5, 160 * 5, 170 * 5});
    send("selectAllBookmarks:");
    EXPECT_EQ(view->caretRanges(), (QList<Range>{Range(750, 0), Range(800, 0), Range(850, 0)}));
    const QRectF first = view->layoutManager()->lineFragmentRect(750).translated(view->textContainerOrigin());
    // The carets are far down the text, so the view must have scrolled to show the first of them.
    EXPECT_TRUE(view->visibleRect().contains(first));
}

TEST_F(EditorBookmarks, ClearRemovesEveryBookmark)
{
    open(QStringLiteral("a|\nb\nc"));
    document->setBookmarks({0, 2, 4});
    send("clearBookmarks:");
    EXPECT_TRUE(document->bookmarks().empty());
}

TEST_F(EditorBookmarks, CommandsWithoutADocumentDoNothing)
{
    open(QStringLiteral("a|\nb"));
    document->setBookmarks({2});
    // Only the view lets go of the document. The fixture still holds it, so its bookmarks can be
    // checked after the commands have run.
    view->setDocument(nullptr);
    view->bookmarks().toggleBookmark();
    view->bookmarks().nextBookmark();
    view->bookmarks().selectAllBookmarks();
    view->bookmarks().clearBookmarks();
    EXPECT_EQ(document->bookmarks(), std::vector<int>{2});
    EXPECT_EQ(marked(), QStringLiteral("a|\nb"));
}

} // namespace

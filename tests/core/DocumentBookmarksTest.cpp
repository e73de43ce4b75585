/*
 * Checks that a document keeps its bookmarks as a sorted list of line starts without duplicates,
 * whatever offsets it is given. The first tests set, toggle, step through and list them, and count
 * the announcements made. The later ones edit the text storage directly, or through a batch of
 * replacements, and compare the list afterwards, since the document has to carry its bookmarks
 * along with edits made outside the bookmark methods.
 */
#include "core/Document.h"

#include "DocumentTestSupport.h"
#include "textmodel/TextStorage.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

PostCounter bookmarkCounter(const Document& document)
{
    return PostCounter(document, &Document::bookmarksChanged);
}

using Offsets = std::vector<int>;

} // namespace

TEST(DocumentBookmarks, SettingNormalisesAndAnnouncesChangesOnly)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("abc\ndef\nghi"));
    PostCounter posts = bookmarkCounter(document);
    // In "abc\ndef\nghi" the lines start at 0, 4 and 8. Offset 5 belongs to the line at 4 and
    // offset 2 to the line at 0, and the second 5 is dropped.
    document.setBookmarks({5, 2, 5});
    EXPECT_EQ(document.bookmarks(), (Offsets{0, 4}));
    EXPECT_EQ(posts.take(), 1);
    // The list is already this one, so nothing is announced. take() above has reset the counter.
    document.setBookmarks({0, 4});
    EXPECT_EQ(posts.count(), 0);
}

TEST(DocumentBookmarks, LineStarts)
{
    Document empty;
    // Even an empty text has one line, at 0, and it can be bookmarked.
    EXPECT_EQ(empty.lineStart(0), 0);
    empty.toggleBookmark(0);
    EXPECT_EQ(empty.bookmarks(), Offsets{0});

    Document document;
    document.textStorage()->setString(QStringLiteral("a\n"));
    EXPECT_EQ(document.lineStart(2), 2); // the empty last line
    // Offset 1 is the line break itself, which belongs to the line it ends.
    EXPECT_EQ(document.lineStart(1), 0);
    // Offsets outside the text are limited to its ends, not refused.
    EXPECT_EQ(document.lineStart(99), 2);
    EXPECT_EQ(document.lineStart(-3), 0);
}

TEST(DocumentBookmarks, TogglingTwiceRestoresTheListAndPostsTwice)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("one\ntwo\n"));
    PostCounter posts = bookmarkCounter(document);
    document.toggleBookmark(6);
    EXPECT_EQ(document.bookmarks(), Offsets{4});
    // Offsets 6 and 5 both lie in "two", which starts at 4, so the second call removes what the
    // first one set.
    document.toggleBookmark(5);
    EXPECT_TRUE(document.bookmarks().empty());
    EXPECT_EQ(posts.count(), 2);
}

TEST(DocumentBookmarks, SteppingWraps)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("a\nb\nc\nd\n"));
    EXPECT_EQ(document.bookmarkAfter(0), std::nullopt);
    document.setBookmarks({2, 6});
    EXPECT_EQ(document.bookmarkAfter(0), 2);
    EXPECT_EQ(document.bookmarkAfter(2), 6);
    // Nothing follows the line at 6, so the search goes on from the top.
    EXPECT_EQ(document.bookmarkAfter(7), 2);
    EXPECT_EQ(document.bookmarkBefore(6), 2);
    // Offset 3 lies in the bookmarked line at 2. The search starts from that line's start, so it
    // doesn't return 2 but wraps to 6.
    EXPECT_EQ(document.bookmarkBefore(3), 6);
    document.setBookmarks({4});
    // A single bookmark is its own next and previous one.
    EXPECT_EQ(document.bookmarkAfter(4), 4);
    EXPECT_EQ(document.bookmarkBefore(4), 4);
}

TEST(DocumentBookmarks, Rows)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("first\n\t\tindented  \n\nlast"));
    // Offset 17 is in the line that starts at 6, so four offsets give three rows. The row's text
    // is trimmed, but its range covers the whole line without the break: two tabs, eight letters
    // and two spaces make 12.
    document.setBookmarks({6, 17, 19, 20});
    EXPECT_EQ(document.bookmarkRows(),
              (QList<Document::BookmarkRow>{{2, QStringLiteral("indented"), Range(6, 12)},
                                            {3, QString(), Range(19, 0)},
                                            {4, QStringLiteral("last"), Range(20, 4)}}));
}

struct EditCase {
    const char* name;
    Offsets before;
    Range replaced;
    QString text;
    Offsets after;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class BookmarksAcrossEdits : public ::testing::TestWithParam<EditCase> {};

// The text is "aa\nbb\ncc\n": lines start at 0, 3 and 6.
TEST_P(BookmarksAcrossEdits, FollowTheirLines)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("aa\nbb\ncc\n"));
    document.setBookmarks(GetParam().before);
    // The edit goes to the storage, not to the document, as typing would.
    document.textStorage()->replaceCharacters(GetParam().replaced, GetParam().text);
    EXPECT_EQ(document.bookmarks(), GetParam().after);
}

// A bookmark is lost only if its start lies strictly inside the replaced range: Range(1, 3) covers
// 1 to 4 and drops 3, while Range(3, 3) begins at 3 and keeps it. When the break at 2 is removed,
// the start at 3 moves to 2, which is now inside the line at 0, and the two bookmarks become one.
INSTANTIATE_TEST_SUITE_P(Edits, BookmarksAcrossEdits,
    ::testing::Values(
        EditCase{"a_line_inserted_above_moves_it", {3}, Range(0, 0), QStringLiteral("new\n"), {7}},
        EditCase{"typing_at_its_start_keeps_it", {3}, Range(3, 0), QStringLiteral("x"), {3}},
        EditCase{"deleting_across_its_start_removes_it", {3}, Range(1, 3), QString(), {}},
        EditCase{"deleting_from_its_start_keeps_it", {3}, Range(3, 3), QString(), {3}},
        EditCase{"joining_with_the_previous_line_merges", {0, 3}, Range(2, 1), QString(), {0}},
        EditCase{"editing_below_leaves_it", {0}, Range(7, 1), QStringLiteral("zz"), {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentBookmarks, BatchReplacementsCarryThem)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("aa\nbb\ncc\n"));
    document.setBookmarks({0, 3, 6});
    // Both ranges count in the text as it was before the batch: Range(4, 3) is "b\nc" there,
    // although the insertion moves it by four.
    ASSERT_TRUE(document.applyReplacements({{Range(0, 0), QStringLiteral("top\n")}, {Range(4, 3), QStringLiteral("B")}},
                                           QStringLiteral("Replace All in Folder")));
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("top\naa\nbBc\n"));
    // Line 1 moved behind the insertion, line 2 kept its start, and line 3's
    // start was inside the replaced text.
    EXPECT_EQ(document.bookmarks(), (Offsets{4, 7}));
}

#include "core/ReloadBookmarks.h"

#include "core/Document.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

using Offsets = std::vector<int>;

struct ReloadCase {
    const char* name;
    const char16_t* before;
    Offsets bookmarks; // line starts of `before`
    const char16_t* after;
    Offsets expected; // offsets in `after`, before they are put on line starts
    friend void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }
};

class ReloadingBookmarks : public ::testing::TestWithParam<ReloadCase> {};

} // namespace

TEST_P(ReloadingBookmarks, KeepTheFirstAndTheEmptyLastLineOnly)
{
    const ReloadCase& c = GetParam();
    const QString before = QString::fromUtf16(c.before);
    const QString after = QString::fromUtf16(c.after);
    EXPECT_EQ(ReloadBookmarks::carried(c.bookmarks, int(before.size()), int(after.size())), c.expected);
}

// The same outcome as carrying each bookmark through one replacement of the
// whole old text, the rule every batch edit follows.
TEST_P(ReloadingBookmarks, AgreeWithTheReplacementOfTheWholeText)
{
    const ReloadCase& c = GetParam();
    const QString before = QString::fromUtf16(c.before);
    const QString after = QString::fromUtf16(c.after);
    const QList<Document::Replacement> whole{{Range(0, int(before.size())), after}};
    Offsets expected;
    for (int bookmark : c.bookmarks) {
        if (const std::optional<int> moved = Document::adjusted(bookmark, whole))
            expected.push_back(*moved);
    }
    EXPECT_EQ(ReloadBookmarks::carried(c.bookmarks, int(before.size()), int(after.size())), expected);
}

INSTANTIATE_TEST_SUITE_P(Reloads, ReloadingBookmarks,
    ::testing::Values(
        // "1\n2\n3\n4\n5\n" becomes "1\n2\nthree\n4\n5\n": the first changed
        // line is line 3.
        ReloadCase{"before_the_first_changed_line_only_the_first_line_stays",
                   u"1\n2\n3\n4\n5\n", {0, 2}, u"1\n2\nthree\n4\n5\n", {0}},
        ReloadCase{"at_the_first_changed_line_dropped", u"1\n2\n3\n4\n5\n", {4}, u"1\n2\nthree\n4\n5\n", {}},
        ReloadCase{"after_the_first_changed_line_dropped", u"1\n2\n3\n4\n5\n", {6, 8}, u"1\n2\nthree\n4\n5\n", {}},
        ReloadCase{"first_line_changed_keeps_its_bookmark", u"1\n2\n", {0}, u"one\n2\n", {0}},
        ReloadCase{"identical_text_keeps_first_and_empty_last_line", u"a\nb\nc\n", {0, 2, 4, 6}, u"a\nb\nc\n",
                   {0, 6}},
        ReloadCase{"appended_text_moves_the_empty_last_line_to_the_new_end", u"a\nb\n", {0, 2, 4},
                   u"a\nb\nc\nd\n", {0, 8}},
        // Line 4 of the old text lies past the new end: dropped, not
        // moved onto the new last line.
        ReloadCase{"shortened_text_drops_lines_past_its_end", u"1\n2\n3\n4\n5\n", {0, 4, 6},
                   u"one\ntwo\n", {0}},
        ReloadCase{"shortened_text_carries_the_empty_last_line", u"1\n2\n3\n", {6}, u"1\n", {2}},
        ReloadCase{"last_line_without_a_break_is_inside_the_replacement", u"a\nb", {2}, u"a\nb", {}},
        // In an empty text the first line is also the end of the text.
        ReloadCase{"empty_file_moves_its_bookmark_to_the_new_end", u"", {0}, u"a\nb", {3}},
        ReloadCase{"reload_to_an_empty_file_keeps_the_first_line", u"a\nb\n", {0, 2, 4}, u"", {0, 0}},
        ReloadCase{"no_bookmarks", u"a\n", {}, u"b\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

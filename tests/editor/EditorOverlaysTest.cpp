/*
 * Checks where the editor's overlays go: whitespace markers, indent guides and fold badges. The
 * first part feeds plain text and numbers to the marker and guide calculations through tables,
 * without a view. The second part opens real views and compares guide and badge rectangles with
 * positions worked out from the layout manager and the font. Layout rectangles are shifted by the
 * text container's origin before such comparisons, and the tests let the event loop turn after
 * folding before they read geometry.
 */
#include "EditorViewFixture.h"
#include "editor/FoldingPart.h"
#include "editor/IndentGuidesPart.h"

#include "core/Theme.h"
#include "editor/IndentGuides.h"
#include "editor/WhitespaceMarkers.h"
#include "textview/LayoutManager.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>

#include <cmath>

using namespace morwick;
using namespace morwick::test;

namespace {

// ---- Whitespace markers: where they go

using MarkerKind = WhitespaceMarkers::Kind;
using Marker = WhitespaceMarkers::Marker;

struct MarkerRow {
    std::string name;
    QString marked; // the selections
    // Start and length, so Range(1, 2) covers offsets 1 and 2.
    Range clip;
    QList<Marker> expected;
};

// googletest finds this by its name and prints the row's name in messages instead of the raw bytes
// of the struct.
void PrintTo(const MarkerRow& row, std::ostream* os)
{
    *os << row.name;
}

class Markers : public testing::TestWithParam<MarkerRow> {};

TEST_P(Markers, AreFoundInsideTheClippedSelectionsOnly)
{
    const MarkedText input = parseMarked(GetParam().marked);
    const QList<Marker> found = WhitespaceMarkers::markers(input.carets, GetParam().clip, input.text);
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(found.size(), GetParam().expected.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].location, GetParam().expected[i].location) << i;
        EXPECT_EQ(found[i].kind, GetParam().expected[i].kind) << i;
    }
}

// Offsets count the text without its marks. "[ a] b [c ]" is " a b c " with 0 to 1 and 5 to 6
// selected, so the spaces at 0 and 6 are marked and those at 2 and 4 are not. In "[    ]" the clip
// of two characters from offset 1 leaves only the spaces at 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    WhitespaceMarkers, Markers,
    testing::Values(
        MarkerRow{"one_space_between_two_letters", "[a b]", Range(0, 3), {{1, MarkerKind::space}}},
        MarkerRow{"empty_caret_shows_nothing", "a| b", Range(0, 3), {}},
        MarkerRow{"tab_gives_a_tab_marker", "x[\t ]y", Range(0, 4), {{1, MarkerKind::tab}, {2, MarkerKind::space}}},
        MarkerRow{"line_break_and_no_break_space_show_nothing", QStringLiteral("[a\n\u00a0b]"), Range(0, 4), {}},
        MarkerRow{"each_selection_keeps_its_order", "[ a] b [c ]", Range(0, 7),
                  {{0, MarkerKind::space}, {6, MarkerKind::space}}},
        MarkerRow{"clip_cuts_a_selection", "[    ]", Range(1, 2), {{1, MarkerKind::space}, {2, MarkerKind::space}}},
        MarkerRow{"selection_outside_the_clip", "[  ]ab", Range(3, 3), {}}),
    RowName());

// ---- Indent guides: widths and columns

struct WidthRow {
    std::string name;
    QString text;
    int blankLineStart;
    // How many lines the search may step away from the blank line in either direction; 500 is more
    // than any of these texts needs.
    int limit;
    int expected;
};

void PrintTo(const WidthRow& row, std::ostream* os)
{
    *os << row.name;
}

class SurroundingWidth : public testing::TestWithParam<WidthRow> {};

TEST_P(SurroundingWidth, IsTheShallowerNeighbour)
{
    const WidthRow& row = GetParam();
    EXPECT_EQ(IndentGuides::surroundingIndentWidth(row.blankLineStart, row.text, 4, row.limit), row.expected);
}

// The result is the smaller of the two neighbours' widths, or 0 if either is not found. In
// "neighbour_beyond_the_limit" the blank line at 8 has "b" two lines below but "a" three lines
// above, so a limit of 2 gives 0. In "neighbour_at_the_limit" the line at 7 has "a" exactly two
// above, and the result is 4. The blank line's own spaces do not count: "between_four_and_eight"
// has two of them and still gives 4.
INSTANTIATE_TEST_SUITE_P(
    IndentGuides, SurroundingWidth,
    testing::Values(WidthRow{"between_eight_and_four", "        a\n\n    b", 10, 500, 4},
                    WidthRow{"between_four_and_eight", "    a\n  \n        b", 6, 500, 4},
                    WidthRow{"blank_lines_are_passed_over", "\tA\n\n\n\tB", 3, 500, 4},
                    WidthRow{"nothing_above", "\n    b", 0, 500, 0},
                    WidthRow{"only_blank_lines_above", "\n\n    b", 1, 500, 0},
                    WidthRow{"nothing_below", "    a\n\n", 6, 500, 0},
                    WidthRow{"neighbour_beyond_the_limit", "    a\n\n\n\n\n    b", 8, 2, 0},
                    WidthRow{"neighbour_at_the_limit", "    a\n\n\n    b", 7, 2, 4},
                    WidthRow{"limit_zero", "    a\n\n    b", 6, 0, 0}),
    RowName());

TEST(IndentGuides, ColumnsAreTheTabStopsBelowTheWidth)
{
    // The width itself is excluded: 8 gives stops 0 and 4, while 9 also takes in 8. A tab width of
    // 0 must yield an empty list.
    EXPECT_EQ(IndentGuides::columns(8, 4), (QList<int>{0, 4}));
    EXPECT_EQ(IndentGuides::columns(3, 4), (QList<int>{0}));
    EXPECT_EQ(IndentGuides::columns(9, 4), (QList<int>{0, 4, 8}));
    EXPECT_TRUE(IndentGuides::columns(0, 4).isEmpty());
    EXPECT_TRUE(IndentGuides::columns(8, 0).isEmpty());
    // Only the first line is judged; the "x" after the line break does not matter.
    EXPECT_TRUE(IndentGuides::isBlankLine(0, QStringLiteral(" \t\nx")));
    EXPECT_FALSE(IndentGuides::isBlankLine(0, QStringLiteral(" x")));
}

// ---- Through a real view

class EditorOverlays : public EditorViewTest {
protected:
    // The file on disk is created empty, and the text is passed to openFile() separately. A failed
    // ASSERT in here ends only this helper, not the test that called it.
    void openCode(const QString& marked, const char* name = "main.cpp")
    {
        const QString path = QDir::home().filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        AppSettings::setTabWidth(4);
        AppSettings::setIndentUsingTabs(false);
        openFile(path, marked);
        // The columns the tests expect are multiples of 4, so they would be wrong for any other
        // width.
        ASSERT_EQ(document->indentation().width, 4);
    }

    QList<QRectF> guides() { return view->indentGuides().indentGuideRects(view->visibleRect()); }

    // The x of the guides at the top of a line.
    QList<qreal> guideXs(int lineStart)
    {
        // The line's rectangle is relative to the text container, while the guides are in view
        // coordinates, hence the added origin. A guide belongs to the line if its top is within
        // half a unit of it.
        const qreal top = view->layoutManager()->lineFragmentRect(lineStart).top() + view->textContainerOrigin().y();
        QList<qreal> xs;
        for (const QRectF& g : guides()) {
            if (std::abs(g.top() - top) < 0.5)
                xs.append(g.left());
        }
        return xs;
    }

    // The x a guide should have at column c: c space widths plus the container's origin and the
    // line padding, rounded to a whole number because the tests compare exactly.
    qreal column(int c) const
    {
        const qreal space = QFontMetricsF(view->textStorage()->textAttributes().font).horizontalAdvance(u' ');
        return std::round(c * space + view->textContainerOrigin().x() + view->layoutManager()->lineFragmentPadding());
    }
};

TEST_F(EditorOverlays, CodeFileShowsGuidesAtTabStopsInsideTheIndentation)
{
    openCode(QStringLiteral("a|\n        b\n   c\nd\n"));
    EXPECT_EQ(guideXs(2), (QList<qreal>{column(0), column(4)}));
    EXPECT_EQ(guideXs(12), QList<qreal>{column(0)});
    EXPECT_TRUE(guideXs(0).isEmpty());
    EXPECT_TRUE(guideXs(17).isEmpty());
    for (const QRectF& g : guides())
        EXPECT_EQ(g.width(), 1);
}

TEST_F(EditorOverlays, BlankLineContinuesTheShallowerNeighbour)
{
    openCode(QStringLiteral("|        a\n\n    b\n"));
    // The neighbours are indented by 8 and 4, so the blank line at 10 takes 4 and has the one
    // guide at column 0.
    EXPECT_EQ(guideXs(10), QList<qreal>{column(0)});
}

TEST_F(EditorOverlays, ProseAndUntitledDocumentsHaveNoGuides)
{
    open(QStringLiteral("a|\n        b"));
    EXPECT_TRUE(guides().isEmpty());
    // The same text again, now with a file name, so the missing guides come from the kind of file
    // and not from the document being untitled.
    openCode(QStringLiteral("a|\n        b"), "notes.md");
    EXPECT_TRUE(guides().isEmpty());
}

TEST_F(EditorOverlays, FoldedLinesHaveNoGuidesAndTheHeaderKeepsItsOwn)
{
    openCode(QStringLiteral("|    a\n        b\n        c\nd"));
    ASSERT_TRUE(view->folding().applyFold(0));
    nextTurn();
    EXPECT_EQ(guideXs(0), QList<qreal>{column(0)});
    // Unfolded, the lines of "b" and "c" would add two guides each; only the header's single one
    // remains.
    EXPECT_EQ(guides().size(), 1);
}

TEST_F(EditorOverlays, OneBadgeForNestedFoldsUntilTheOuterOneOpens)
{
    openCode(QStringLiteral("|a\n  b\n    c\n  d\ne"));
    // The inner fold comes first, while its header at 2 is still visible. Folding 0 then hides
    // that header, and the inner fold is kept but shows no badge.
    ASSERT_TRUE(view->folding().applyFold(2));
    ASSERT_TRUE(view->folding().applyFold(0));
    nextTurn();
    ASSERT_EQ(view->folding().foldedRanges().size(), 2);
    QList<QRectF> badges = view->folding().foldBadgeRects(view->visibleRect());
    ASSERT_EQ(badges.size(), 1);
    const QRectF header = view->layoutManager()->lineFragmentUsedRect(0).translated(view->textContainerOrigin());
    EXPECT_EQ(badges.first().left(), header.right() + 6);
    EXPECT_EQ(badges.first().top(), header.top());

    ASSERT_TRUE(view->folding().removeFold(0));
    nextTurn();
    badges = view->folding().foldBadgeRects(view->visibleRect());
    ASSERT_EQ(badges.size(), 1);
    // Offset 5 is the line break that ends the line of "b", the inner fold's header, which now
    // carries the badge.
    const QRectF inner = view->layoutManager()->lineFragmentUsedRect(5).translated(view->textContainerOrigin());
    EXPECT_EQ(badges.first().top(), inner.top());
}

TEST_F(EditorOverlays, BadgeAfterAWrappedHeaderFollowsItsLastRow)
{
    open(QStringLiteral("|") + QString(300, u'w') + QStringLiteral(" end\n  b\nc"));
    ASSERT_TRUE(view->folding().applyFold(0));
    nextTurn();
    // 300 letters and the four characters of " end" put the line break at 304, so last - 1 is the
    // final visible character and lies on the header's last row.
    const int last = 304;
    const QRectF row = view->layoutManager()->lineFragmentUsedRect(last - 1).translated(view->textContainerOrigin());
    // Guards the premise: if the line had not wrapped, the first and last row would be the same
    // and the test would show nothing.
    ASSERT_GT(row.top(), view->textContainerOrigin().y());
    const QList<QRectF> badges = view->folding().foldBadgeRects(view->visibleRect());
    ASSERT_EQ(badges.size(), 1);
    EXPECT_EQ(badges.first().top(), row.top());
    EXPECT_EQ(badges.first().left(), row.right() + 6);
}

TEST(EditorBadgeFont, IsThreePointsBelowTheEditorFontAndNeverBelowNine)
{
    QFont editor;
    editor.setPointSizeF(13);
    // Three points off 13 gives 10 and off 12 gives 9. From 8 it would be 5, so the lower bound of
    // 9 applies and the badge is larger than the text.
    EXPECT_EQ(FoldingPart::foldBadgeFont(editor).pointSizeF(), 10);
    EXPECT_EQ(FoldingPart::foldBadgeFont(editor).weight(), QFont::DemiBold);
    editor.setPointSizeF(12);
    EXPECT_EQ(FoldingPart::foldBadgeFont(editor).pointSizeF(), 9);
    editor.setPointSizeF(8);
    EXPECT_EQ(FoldingPart::foldBadgeFont(editor).pointSizeF(), 9);
}

TEST_F(EditorOverlays, SelectedSpaceShowsADotAndDeselectingHidesIt)
{
    open(QStringLiteral("[a b]"));
    auto* layout = view->layoutManager();
    const QPointF origin = view->textContainerOrigin();
    const QRectF glyph = layout->boundingRect(Range(1, 1)).translated(origin);
    const QFontMetricsF metrics(view->textStorage()->textAttributes().font);
    // The top of the row plus the ascent is the baseline; half the x-height above it is the middle
    // of the lower-case letters, where the dot is expected.
    const qreal y = layout->lineFragmentUsedRect(1).top() + origin.y() + metrics.ascent() - metrics.xHeight() / 2;
    const QPoint dot = view->widgetPoint(QPointF(glyph.center().x(), y)).toPoint();
    // The reference point lies in the same column, four units above the dot, so the two differ by
    // the marker and not by being in different characters.
    const QPoint beside = view->widgetPoint(QPointF(glyph.center().x(), y - 4)).toPoint();

    // Whether some pixel within a pixel of the dot differs from the
    // background beside it.
    const auto showsDot = [&](const QImage& image) {
        // Looks at a 3 by 3 block, as rounding to whole pixels can put the dot one pixel off.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (image.pixelColor(dot + QPoint(dx, dy)) != image.pixelColor(beside))
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(showsDot(view->grab().toImage()));
    // An empty range at the end of the text: without a selection the space at offset 1 has no
    // marker.
    view->setSelectedRange(Range(3, 0));
    EXPECT_FALSE(showsDot(view->grab().toImage()));
}

} // namespace

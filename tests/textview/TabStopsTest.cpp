/*
 * Checks the tab stop arithmetic in 64ths of a pixel, then its use in real layouts. interval64
 * turns a distance in pixels into whole 64ths, and gridFrom takes an origin, an interval and a
 * limit in that unit but gives its stops in pixels counted from the origin. The last test joins
 * the two: it measures the head of a cut row, uses its width as the origin, and compares the tail
 * with an uncut layout.
 */
#include "textview/TabStops.h"

#include "support/RowName.h"

#include <gtest/gtest.h>

#include <QTextLayout>

#include <vector>

using namespace morwick;

namespace {

struct IntervalRow {
    const char* name;
    qreal interval;
    qint64 expected;
};

class TabStopsInterval : public testing::TestWithParam<IntervalRow> {};

TEST_P(TabStopsInterval, IsInSixtyFourthsTruncatedAsQtDoes)
{
    EXPECT_EQ(TabStops::interval64(GetParam().interval), GetParam().expected);
}

// 7.3 pixels are 467.2 sixty-fourths, cut to 467. Anything under one pixel, zero and negatives
// included, becomes 64, so the interval can serve as a divisor and a step.
INSTANTIATE_TEST_SUITE_P(Table, TabStopsInterval, testing::Values(
    IntervalRow{"whole_pixels", 28, 1792},
    IntervalRow{"fraction_is_truncated", 7.3, 467},
    IntervalRow{"below_a_pixel_is_a_pixel", 0.25, 64},
    IntervalRow{"zero_is_a_pixel", 0, 64},
    IntervalRow{"negative_is_a_pixel", -8, 64}
), test::rowName<IntervalRow>);

struct GridRow {
    const char* name;
    qint64 origin;
    qint64 interval;
    qint64 limit;
    std::vector<qreal> stops; // pixels right of the origin
};

class TabStopsGrid : public testing::TestWithParam<GridRow> {};

TEST_P(TabStopsGrid, AreTheRowsStopsRightOfTheOrigin)
{
    const GridRow& row = GetParam();
    std::vector<qreal> positions;
    for (const QTextOption::Tab& tab : TabStops::gridFrom(row.origin, row.interval, row.limit)) {
        EXPECT_EQ(tab.type, QTextOption::LeftTab);
        positions.push_back(tab.position);
    }
    EXPECT_EQ(positions, row.stops);
}

// From origin 960 with interval 640 the next multiple is 1280, which is 320 further on, or 5
// pixels. A stop at the origin itself is left out, while one exactly on the limit is kept, as 2560
// is here, giving 25.
INSTANTIATE_TEST_SUITE_P(Table, TabStopsGrid, testing::Values(
    GridRow{"from_the_row_start", 0, 640, 1920, {10, 20, 30}},
    GridRow{"origin_on_a_stop_starts_a_whole_interval_on", 1280, 640, 3200, {10, 20, 30}},
    GridRow{"origin_between_stops_reaches_the_next", 960, 640, 2560, {5, 15, 25}},
    GridRow{"fractions_of_a_pixel_are_kept", 100, 448, 1000, {5.4375, 12.4375}},
    GridRow{"limit_before_the_first_stop_gives_none", 960, 640, 1200, {}}
), test::rowName<GridRow>);

qreal naturalWidth(QTextLayout& layout, const QTextOption& option)
{
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the single line made here takes the whole text. Callers that ignore the
    // returned width still need the call, since it creates the line they read with lineAt(0).
    line.setLineWidth(1e7);
    layout.endLayout();
    return line.naturalTextWidth();
}

// What the grid is for: a row cut in two and laid out as two layouts, the
// second from x = 0 with the grid's stops from where the first ends, puts
// every character where one layout of the whole row puts it.
class TabStopsCutRow : public testing::TestWithParam<int> {};

TEST_P(TabStopsCutRow, LaysOutItsTabsWhereTheWholeRowDoes)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    const QString text = QStringLiteral("ab\tcd\u00e9\tfghij\tk\t\tlm");
    const qreal interval = 29.5;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTabStopDistance(interval);

    QTextLayout whole(text, font);
    naturalWidth(whole, option);
    const int cut = GetParam();
    QTextLayout head(text.left(cut), font);
    const qint64 origin = qRound64(naturalWidth(head, option) * 64);
    // A head that ended on a stop would leave the tail with plain multiples of the interval, which
    // would not test the origin's part in the sum.
    ASSERT_NE(origin % TabStops::interval64(interval), 0) << "the cut should fall off the grid";

    QTextLayout tail(text.mid(cut), font);
    QTextOption tailOption = option;
    // Stops reach 400 pixels past the cut, far enough for the tabs of this short text.
    tailOption.setTabs(TabStops::gridFrom(origin, TabStops::interval64(interval), origin + 64 * 400));
    naturalWidth(tail, tailOption);
    // Runs one past the last character, so the end of the row is compared too. The tolerance is
    // two 64ths of a pixel.
    for (int i = 0; i <= text.size() - cut; ++i) {
        EXPECT_NEAR(qreal(origin) / 64 + tail.lineAt(0).cursorToX(i), whole.lineAt(0).cursorToX(cut + i), 1.0 / 32)
            << "at " << cut + i;
    }
}

// Each cut follows a letter, never a tab: 4, for instance, falls between c and d, and 14 between k
// and the two tabs in a row.
INSTANTIATE_TEST_SUITE_P(Table, TabStopsCutRow, testing::Values(1, 4, 5, 8, 11, 14));

} // namespace

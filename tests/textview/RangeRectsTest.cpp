// The rectangles of a range in text that runs both ways: each covers exactly
// the glyphs of one visual run of the range.

#include "support/RowName.h"
#include "textmodel/TextStorage.h"
#include "textview/LayoutManager.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>

using namespace morwick;

namespace {

QFont rectsFont()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    return f;
}

// "Latin start " 0-11, the Hebrew words 12-15 and 17-20 with a blank at 16,
// " end of line" from 21: shown as 0-11, 20 down to 12, 21-32.
const QString mixed = QStringLiteral("Latin start \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd end of line");
// Arabic 0-4, a blank at 5, "hello world" 6-16: a right-to-left line, shown
// as 6-16, 5, 4 down to 0.
const QString arabicFirst = QStringLiteral("\u0645\u0631\u062d\u0628\u0627 hello world");
// Hebrew with a tab and digits: "ab\t" 0-2, Hebrew 3-5, " 12 " 6-9, Hebrew 10-11.
const QString tabbed = QStringLiteral("ab\t\u05d0\u05d1\u05d2 12 \u05d3\u05d4");

struct RectsRow {
    const char* name;
    const QString* text;
    Range range;
    // The characters each rectangle covers, left to right.
    QList<QList<int>> runs;
};

class RangeRects : public testing::TestWithParam<RectsRow> {
protected:
    void SetUp() override
    {
        TextAttributes attributes;
        attributes.font = rectsFont();
        attributes.tabInterval = 4 * QFontMetricsF(rectsFont()).horizontalAdvance(QLatin1Char('0'));
        storage.setTextAttributes(attributes);
        storage.addListener(&layout);
        layout.setLineFragmentPadding(0);
    }

    // Where one character is shown, measured on a layout of the line of
    // our own: its glyphs, or for a tab the room to the next stop.
    std::pair<qreal, qreal> characterSpan(const QString& text, int at) const
    {
        QTextLayout line(text, rectsFont());
        QTextOption option;
        option.setTabStopDistance(storage.textAttributes().tabInterval);
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        line.setTextOption(option);
        line.beginLayout();
        line.createLine().setLineWidth(1e7);
        line.endLayout();
        if (text.at(at) == u'\t') {
            const qreal left = line.lineAt(0).cursorToX(at);
            const qreal interval = storage.textAttributes().tabInterval;
            return {left, (std::floor(left / interval + 1e-6) + 1) * interval};
        }
        qreal left = 1e9;
        qreal right = -1e9;
        for (const QGlyphRun& run : line.glyphRuns(at, 1)) {
            left = std::min(left, run.boundingRect().left());
            right = std::max(right, run.boundingRect().right());
        }
        return {left, right};
    }

    TextStorage storage;
    LayoutManager layout;
};

TEST_P(RangeRects, CoverEachVisualRunOfTheRange)
{
    const RectsRow& row = GetParam();
    storage.setString(*row.text);
    const QList<QRectF> rects = layout.rangeRects(row.range);
    ASSERT_EQ(rects.size(), row.runs.size());
    for (qsizetype i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(i);
        qreal left = 1e9;
        qreal right = -1e9;
        qreal covered = 0;
        for (int at : row.runs[i]) {
            const auto [a, b] = characterSpan(*row.text, at);
            left = std::min(left, a);
            right = std::max(right, b);
            covered += b - a;
        }
        // The run's characters lie side by side...
        EXPECT_NEAR(right - left, covered, 0.01);
        // ...and the rectangle covers them and nothing else, on the row.
        EXPECT_NEAR(rects[i].left(), left, 0.01);
        EXPECT_NEAR(rects[i].right(), right, 0.01);
        EXPECT_EQ(rects[i].top(), 0);
        EXPECT_EQ(rects[i].height(), layout.rowHeight());
    }
    // The bounding rectangle holds them all.
    const QRectF bounds = layout.boundingRect(row.range);
    for (const QRectF& rect : rects)
        EXPECT_TRUE(bounds.adjusted(-0.01, -0.01, 0.01, 0.01).contains(rect));
}

INSTANTIATE_TEST_SUITE_P(Table, RangeRects, testing::Values(
    RectsRow{"latin_only", &mixed, Range(1, 4), {{1, 2, 3, 4}}},
    // Three letters inside the Hebrew run: one box over them, never none.
    RectsRow{"inside_the_hebrew_run", &mixed, Range(13, 3), {{13, 14, 15}}},
    RectsRow{"whole_hebrew_run", &mixed, Range(12, 9), {{12, 13, 14, 15, 16, 17, 18, 19, 20}}},
    // Into the Hebrew run from the left: its first letters are at its right end.
    RectsRow{"into_the_hebrew_from_the_latin", &mixed, Range(10, 4), {{10, 11}, {12, 13}}},
    RectsRow{"out_of_the_hebrew_into_the_latin", &mixed, Range(19, 5), {{19, 20}, {21, 22, 23}}},
    RectsRow{"hebrew_word_and_the_blanks_round_it", &mixed, Range(16, 6), {{16, 17, 18, 19, 20}, {21}}},
    RectsRow{"whole_mixed_line", &mixed,
             Range(0, 33), {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                             25, 26, 27, 28, 29, 30, 31, 32}}},
    // A line that starts with Arabic runs right to left: its Latin part too
    // is covered when the line is.
    RectsRow{"whole_arabic_first_line", &arabicFirst,
             Range(0, 17), {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}},
    RectsRow{"latin_part_of_arabic_first_line", &arabicFirst, Range(6, 11), {{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}},
    RectsRow{"across_arabic_and_latin", &arabicFirst, Range(3, 5), {{6, 7}, {3, 4, 5}}},
    RectsRow{"tab_and_hebrew", &tabbed, Range(1, 3), {{1, 2}, {3}}},
    RectsRow{"hebrew_digits_hebrew", &tabbed, Range(5, 6), {{5, 6, 7, 8, 9, 10}}}),
    morwick::test::rowName<RectsRow>);

TEST_F(RangeRects, WrappedRowsGiveEachRowItsOwnRuns)
{
    storage.setString(mixed);
    const qreal width = 14 * QFontMetricsF(rectsFont()).horizontalAdvance(QLatin1Char('0'));
    layout.setWrapWidth(width);
    // "Latin start " fills the first row; the Hebrew words wrap onto the
    // rows below, each row its own runs.
    const QList<QRectF> rects = layout.rangeRects(Range(3, 12));
    ASSERT_GE(rects.size(), 2);
    EXPECT_EQ(rects.first().top(), 0);
    EXPECT_GT(rects.last().top(), 0);
    for (const QRectF& rect : rects)
        EXPECT_GT(rect.width(), 0);
    // The Hebrew letters of the range are the first of their row's run, at
    // its right end.
    const QList<QRectF> hebrew = layout.rangeRects(Range(12, 3));
    ASSERT_EQ(hebrew.size(), 1);
    const QRectF row = layout.boundingRect(Range(12, 4));
    EXPECT_NEAR(hebrew.first().right(), row.right(), 0.01);
    EXPECT_LT(hebrew.first().width(), row.width());
}

} // namespace

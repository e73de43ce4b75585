/*
 * Lays out random left-to-right texts and requires LineSpans::spans to equal
 * LineSpans::spansByRuns, then checks an empty range on a line that also holds Hebrew. Each round
 * lays one text out unwrapped and at two wrap widths, and compares the two calls for every ordered
 * pair of grapheme boundaries on each line. Both calls read a finished QTextLayout, so laidOut
 * ends the layout before handing it over.
 */
#include "textview/LineSpans.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <memory>

using namespace morwick;

namespace {

QFont spanFont()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    return f;
}

std::unique_ptr<QTextLayout> laidOut(const QString& text, qreal wrapWidth)
{
    auto layout = std::make_unique<QTextLayout>(text, spanFont());
    QTextOption option;
    // Stops lie 33.6 apart, so the width of a tab depends on where it starts in the line.
    option.setTabStopDistance(4 * 8.4);
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    if (wrapWidth <= 0)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->beginLayout();
    for (int row = 0;; ++row) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        // The width decides how much text the line takes, so it has to be set before the next
        // createLine(). Without wrapping, 1e7 is wide enough to hold the whole text on one line.
        line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e7);
        line.setPosition(QPointF(0, row * 20));
    }
    layout->endLayout();
    return layout;
}

// Text that runs left to right throughout, with what shapes oddly: tabs,
// combining marks, surrogate pairs, wide characters, runs of blanks.
QString leftToRightText(QRandomGenerator& random)
{
    static const QStringList pieces{QStringLiteral("word"), QStringLiteral(" "), QStringLiteral("  "),
                                    QStringLiteral("\t"), QStringLiteral("e\u0301"), QStringLiteral("\U0001F600"),
                                    QStringLiteral("\u6f22\u5b57"), QStringLiteral("x=1;"), QStringLiteral("(a, b)"),
                                    QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u0436\u0443\u043a")};
    QString text;
    const int count = 1 + int(random.bounded(24));
    for (int i = 0; i < count; ++i)
        text += pieces[int(random.bounded(pieces.size()))];
    return text;
}

QList<int> graphemeBoundaries(const QString& text, int from, int to)
{
    QList<int> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The upper bound is included, so the end of a line is a stop too. For "e" followed by U+0301,
    // 0 to 2 gives 0 and 2 but not 1: no range starts or ends inside a grapheme.
    for (int at = from; at <= to; ++at) {
        finder.setPosition(at);
        if (finder.isAtBoundary())
            out.append(at);
    }
    return out;
}

} // namespace

// Text that cannot run right to left is measured from its two ends alone: a
// fast path that must give what finding it run by run gives.
TEST(LineSpans, EndsGiveWhatRunsGiveForLeftToRightText)
{
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    int compared = 0;
    for (int round = 0; round < 60; ++round) {
        const QString text = leftToRightText(random);
        for (const qreal width : {0.0, 90.0, 200.0}) {
            const auto layout = laidOut(text, width);
            for (int n = 0; n < layout->lineCount(); ++n) {
                const QTextLine line = layout->lineAt(n);
                const QList<int> stops = graphemeBoundaries(text, line.textStart(), line.textStart() + line.textLength());
                for (int i = 0; i < stops.size(); ++i) {
                    // Starting at i takes in the empty range at each stop.
                    for (int j = i; j < stops.size(); ++j) {
                        SCOPED_TRACE(QStringLiteral("%1 [%2, %3) wrap %4").arg(text).arg(stops[i]).arg(stops[j]).arg(width).toStdString());
                        ASSERT_EQ(LineSpans::spans(*layout, n, stops[i], stops[j], false),
                                  LineSpans::spansByRuns(*layout, n, stops[i], stops[j]));
                        ++compared;
                    }
                }
            }
        }
    }
    // Guards against passing without comparing anything, as would happen if the layouts had no
    // lines.
    EXPECT_GT(compared, 1000);
}

TEST(LineSpans, AnEmptyRangeIsAnEmptySpanAtItsPosition)
{
    const auto layout = laidOut(QStringLiteral("ab \u05e9\u05dc"), 0);
    const qreal x = layout->lineAt(0).cursorToX(1);
    // Position 1 lies between "a" and "b". Either value of the last argument must give one span of
    // zero width there, not an empty list.
    EXPECT_EQ(LineSpans::spans(*layout, 0, 1, 1, true), (QList<LineSpans::Span>{{x, x}}));
    EXPECT_EQ(LineSpans::spans(*layout, 0, 1, 1, false), (QList<LineSpans::Span>{{x, x}}));
}

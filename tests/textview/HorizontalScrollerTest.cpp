// With wrapping off, the sideways range covers the widest line measured so
// far that is still in the text: from the first frame, after the font
// changes, after the text is deleted and undone, and with the widest line
// scrolled out of view; the wheel, and Shift with it, scrolls sideways.
#include "TextViewFixture.h"
#include "platform/commands/ActionName.h"

#include "textview/TextScrollView.h"
#include "support/RowName.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWheelEvent>

#include <functional>

using namespace morwick;
using namespace morwick::test;

namespace {

QString longLine()
{
    return QStringLiteral("the widest line of the text ").repeated(12);
}

// A scroll view shown with a text view laid out without wrapping, as an
// editor opens with wrapping off.
struct Unwrapped {
    Unwrapped()
    {
        view = doc.makeView().release();
        view->setWrapsLines(false);
        scroll.setDocumentView(view);
        scroll.setHasHorizontalScroller(true);
        scroll.resize(400, 200);
        scroll.show();
    }

    QScrollBar* sideways() const { return scroll.horizontalScrollBar(); }
    // How far the text reaches sideways: the range and the page.
    int reach() const { return sideways()->maximum() + scroll.viewport()->width(); }
    // The width of `line` in the storage's font.
    qreal widthOf(const QString& line) const
    {
        return QFontMetricsF(doc.storage.textAttributes().font).horizontalAdvance(line);
    }
    // Whether the range covers `line` (with the padding and insets beside
    // it) and goes no further.
    bool covers(const QString& line) const
    {
        const qreal text = widthOf(line);
        return reach() >= text && reach() <= text + 80;
    }

    SharedText doc;
    TextScrollView scroll;
    TextView* view = nullptr;
};

struct ScrollerRow {
    const char* name;
    std::function<void(Unwrapped&)> act;
    // What the range covers afterwards (none: nothing to scroll).
    std::function<QString()> widest;
};

class HorizontalScroller : public ::testing::TestWithParam<ScrollerRow> {};

TEST_P(HorizontalScroller, CoversTheWidestLineMeasured)
{
    Unwrapped u;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&u.scroll));
    GetParam().act(u);
    const QString widest = GetParam().widest ? GetParam().widest() : QString();
    if (widest.isEmpty()) {
        EXPECT_EVENTUALLY(u.sideways()->maximum() == 0) << u.sideways()->maximum();
        EXPECT_LE(u.view->documentSize().width(), u.scroll.viewport()->width());
    } else {
        EXPECT_EVENTUALLY(u.covers(widest)) << "reach " << u.reach() << ", line " << u.widthOf(widest);
    }
}

QString shortLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("row %1\n").arg(i);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HorizontalScroller,
    ::testing::Values(
        ScrollerRow{"opened_with_wrapping_off",
                    [](Unwrapped& u) {
                        u.doc.storage.setString(shortLines(3) + longLine() + QStringLiteral("\n") + shortLines(3));
                    },
                    longLine},
        ScrollerRow{"one_line_of_a_megabyte",
                    [](Unwrapped& u) { u.doc.storage.setString(QStringLiteral("0123456789abcdef").repeated(65536)); },
                    [] { return QStringLiteral("0123456789abcdef").repeated(65536); }},
        ScrollerRow{"font_changed",
                    [](Unwrapped& u) {
                        u.doc.storage.setString(longLine() + QStringLiteral("\n") + shortLines(3));
                        ASSERT_EVENTUALLY(u.sideways()->maximum() > 0);
                        TextAttributes larger = u.doc.storage.textAttributes();
                        larger.font.setPixelSize(28);
                        u.doc.storage.setTextAttributes(larger);
                    },
                    longLine},
        ScrollerRow{"everything_deleted",
                    [](Unwrapped& u) {
                        u.doc.storage.setString(longLine() + QStringLiteral("\n") + shortLines(3));
                        ASSERT_EVENTUALLY(u.sideways()->maximum() > 0);
                        u.view->doCommand(ActionName::selectAll);
                        u.view->doCommand(ActionName::deleteBackward);
                        ASSERT_TRUE(u.doc.storage.string().isEmpty());
                    },
                    nullptr},
        ScrollerRow{"the_widest_line_made_shorter",
                    [](Unwrapped& u) {
                        u.doc.storage.setString(longLine() + QStringLiteral("\n") + shortLines(3));
                        ASSERT_EVENTUALLY(u.sideways()->maximum() > 0);
                        u.view->setSelectedRange(Range(40, int(longLine().size()) - 40));
                        u.view->doCommand(ActionName::deleteBackward);
                    },
                    [] { return longLine().left(40); }},
        ScrollerRow{"everything_deleted_then_undone",
                    [](Unwrapped& u) {
                        u.doc.storage.setString(longLine() + QStringLiteral("\n") + shortLines(3));
                        ASSERT_EVENTUALLY(u.sideways()->maximum() > 0);
                        u.view->doCommand(ActionName::selectAll);
                        u.view->doCommand(ActionName::deleteBackward);
                        nextTurn();
                        ASSERT_EVENTUALLY(u.sideways()->maximum() == 0);
                        u.view->doCommand(ActionName::undo);
                        ASSERT_EQ(u.doc.storage.string().size(), longLine().size() + 1 + shortLines(3).size());
                    },
                    longLine},
        ScrollerRow{"the_widest_line_scrolled_out_of_view",
                    [](Unwrapped& u) {
                        u.doc.storage.setString(longLine() + QStringLiteral("\n") + shortLines(6000));
                        ASSERT_EVENTUALLY(u.sideways()->maximum() > 0);
                        // Down to the end, where every line is short; the
                        // widest line's layout is long gone from the cache.
                        for (int page = 0; page < 40; ++page) {
                            u.scroll.verticalScrollBar()->setValue(u.scroll.verticalScrollBar()->maximum() * page / 39);
                            u.view->repaint();
                        }
                        ASSERT_EQ(u.scroll.verticalScrollBar()->value(), u.scroll.verticalScrollBar()->maximum());
                        u.scroll.updateScrollBars();
                    },
                    longLine}),
    rowName<ScrollerRow>);

// Sideways by the wheel: a sideways turn, and Shift with an upright one.
struct WheelRow {
    const char* name;
    QPoint angle;
    Qt::KeyboardModifiers modifiers;
};

class SidewaysWheel : public ::testing::TestWithParam<WheelRow> {};

TEST_P(SidewaysWheel, ScrollsTheLineSideways)
{
    Unwrapped u;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&u.scroll));
    // The widest line is at the top, the text long enough to scroll down.
    u.doc.storage.setString(longLine() + QStringLiteral("\n") + shortLines(300));
    ASSERT_EVENTUALLY(u.sideways()->maximum() > 0);
    const int down = u.scroll.verticalScrollBar()->value();
    const QPointF at(100, 50);
    QWheelEvent wheel(at, u.view->mapToGlobal(at), QPoint(), GetParam().angle, Qt::NoButton, GetParam().modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(u.view, &wheel);
    EXPECT_GT(u.sideways()->value(), 0);
    EXPECT_EQ(u.scroll.verticalScrollBar()->value(), down);
}

INSTANTIATE_TEST_SUITE_P(Table, SidewaysWheel,
                         ::testing::Values(WheelRow{"sideways_turn", QPoint(-120, 0), Qt::NoModifier},
                                           WheelRow{"shift_with_an_upright_turn", QPoint(0, -120), Qt::ShiftModifier}),
                         rowName<WheelRow>);

} // namespace

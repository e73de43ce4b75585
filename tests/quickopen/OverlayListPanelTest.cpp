// The overlay's views: the rows' area is opaque over the panel's plain
// surface, so a change in the list repaints the list alone; what is typed
// while the overlay fades in lands in the field and shows.

#include "quickopen/OverlayListPanel.h"
#include "quickopen/QuickOpenPanelView.h"
#include "quickopen/QuickOpenScrimView.h"
#include "support/AccessibleEventRecorder.h"
#include "support/ManualClock.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <vector>

using namespace morwick;

namespace {

// Counts paint events, and the parts of them that fall on `watchedArea`
// (in the window's coordinates).
class PaintCounter : public QObject {
public:
    int paints = 0;
    QRegion paintedOnWatched;
    QRect watchedArea;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++paints;
        auto* widget = static_cast<QWidget*>(watched);
        const QRegion painted = static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(widget->window(), QPoint()));
        paintedOnWatched += painted & watchedArea;
        return false;
    }
};

OverlayRow rowAt(int row)
{
    return {QStringLiteral("file_%1.txt").arg(row), {}, QStringLiteral("src/file_%1.txt").arg(row), {}, {}, {}, false};
}

TEST(OverlayListPanel, rowsArrivingAndTheSelectionMovingRepaintOnlyTheList)
{
    QWidget host;
    host.resize(900, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    OverlayListPanel overlay({QStringLiteral("magnifyingglass"), QStringLiteral("Search files by name"), 46, 680,
                              OverlayRowDelegate::Style::twoLines});
    overlay.setRows(20, rowAt, 9);
    overlay.showIn(&host);
    overlay.selectRow(0);
    QWidget* viewport = overlay.list()->viewport();
    PaintCounter beneath;
    PaintCounter rows;
    overlay.scrim()->installEventFilter(&beneath);
    overlay.panel()->installEventFilter(&beneath);
    host.installEventFilter(&beneath);
    viewport->installEventFilter(&rows);
    // Whatever the showing repainted is done once the list painted.
    ASSERT_EVENTUALLY(rows.paints > 0);
    morwick::test::runQueuedEvents(3);
    beneath.paints = 0;
    rows.paints = 0;
    beneath.watchedArea = QRect(viewport->mapTo(&host, QPoint()), viewport->size()).adjusted(2, 0, -2, -4);

    overlay.setRows(30, rowAt, 9);
    overlay.selectRow(3);
    ASSERT_EVENTUALLY(rows.paints > 0);
    morwick::test::runQueuedEvents(3);
    EXPECT_TRUE(beneath.paintedOnWatched.isEmpty()) << beneath.paints << " paints beneath the rows";
}

// Keys typed while the overlay fades in reach the field and show in the
// fading panel at once; when the fade is over, a change in the list again
// repaints the list alone.
TEST(OverlayListPanel, aKeyTypedWhileItFadesInLandsInTheFieldAndShows)
{
    QWidget host;
    host.resize(900, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    OverlayListPanel overlay({QStringLiteral("magnifyingglass"), QStringLiteral("Search files by name"), 46, 680,
                              OverlayRowDelegate::Style::twoLines});
    overlay.setRows(20, rowAt, 9);
    overlay.scrim()->setAnimationOverride(true);
    overlay.showIn(&host);
    QVariantAnimation* fade = overlay.scrim()->findChild<QVariantAnimation*>();
    ASSERT_NE(fade, nullptr);
    fade->pause();
    fade->setCurrentTime(40);
    ASSERT_LT(overlay.scrim()->alpha(), 1.0);
    // The first fade makes the picture's memory on a worker.
    const QPoint inPanel = overlay.panel()->mapTo(&host, QPoint(overlay.panel()->width() / 2, 3));
    const QPoint outside = overlay.panel()->mapTo(&host, QPoint(overlay.panel()->width() / 2, -20));
    ASSERT_EVENTUALLY(host.grab().toImage().pixelColor(inPanel) != host.grab().toImage().pixelColor(outside));
    const QRect field(overlay.field()->mapTo(&host, QPoint()), overlay.field()->size());
    const QImage before = host.grab(field).toImage();

    ASSERT_EQ(QApplication::focusWidget(), overlay.field());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("qo"));
    EXPECT_EQ(overlay.field()->text(), QStringLiteral("qo"));
    EXPECT_NE(host.grab(field).toImage(), before);
    overlay.selectRow(2);
    const QRect rows(overlay.list()->mapTo(&host, QPoint()), overlay.list()->size());
    const QImage rowsBefore = host.grab(rows).toImage();
    overlay.selectRow(5);
    EXPECT_NE(host.grab(rows).toImage(), rowsBefore);

    fade->resume();
    ASSERT_EVENTUALLY(overlay.scrim()->alpha() == 1.0);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F);
    EXPECT_EQ(overlay.field()->text(), QStringLiteral("qof"));
    QWidget* viewport = overlay.list()->viewport();
    PaintCounter beneath;
    PaintCounter rowsPainted;
    overlay.scrim()->installEventFilter(&beneath);
    overlay.panel()->installEventFilter(&beneath);
    viewport->installEventFilter(&rowsPainted);
    // Whatever the end of the fade left to repaint is done now.
    host.repaint();
    rowsPainted.paints = 0;
    beneath.paintedOnWatched = QRegion();
    beneath.watchedArea = QRect(viewport->mapTo(&host, QPoint()), viewport->size()).adjusted(2, 0, -2, -4);
    overlay.selectRow(3);
    ASSERT_EVENTUALLY(rowsPainted.paints > 0);
    morwick::test::runQueuedEvents(3);
    EXPECT_TRUE(beneath.paintedOnWatched.isEmpty()) << beneath.paints << " paints beneath the rows";
}

// The plain surface leaves out the border and the rounded corners.
TEST(OverlayListPanel, thePlainSurfaceStaysInsideTheBorderAndTheCorners)
{
    QuickOpenPanelView panel;
    panel.resize(400, 300);
    const QRegion plain = panel.plainSurface(panel.rect());
    const double radius = QuickOpenPanelView::cornerRadius();
    EXPECT_TRUE(plain.contains(QPoint(200, 150)));
    EXPECT_TRUE(plain.contains(QPoint(1, 150)));
    EXPECT_FALSE(plain.contains(QPoint(0, 150)));
    EXPECT_FALSE(plain.contains(QPoint(399, 150)));
    EXPECT_FALSE(plain.contains(QPoint(200, 0)));
    EXPECT_FALSE(plain.contains(QPoint(200, 299)));
    EXPECT_FALSE(plain.contains(QPoint(1, 299 - int(radius) / 3)));
    EXPECT_FALSE(plain.contains(QPoint(2, 2)));
    EXPECT_TRUE(plain.contains(QPoint(int(radius), int(radius))));
    EXPECT_TRUE(plain.contains(QPoint(398, 150)));
    EXPECT_EQ(panel.plainSurface(QRect(150, 100, 20, 20)), QRegion(150, 100, 20, 20));
}

} // namespace

// A reader names the field by what it is for: the placeholder the eye sees.
TEST(OverlayListPanel, theFieldIsNamedByItsPlaceholder)
{
    OverlayListPanel overlay({QStringLiteral("magnifyingglass"), QStringLiteral("Search files by name"), 46, 680,
                              OverlayRowDelegate::Style::twoLines});
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(overlay.field());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Search files by name"));
}

// The selected row is the reader's focus while the field keeps the
// keyboard. Rows that replaced others are told once they have stood a
// while, so keys that replace the rows faster than that tell no row a
// reader would find gone; a move among the same rows is told at once; the
// field is told again only before a told row goes; the rows the panel
// opens with wait for the user, and rows still settling when the panel
// closes are never told.
TEST(OverlayListPanel, filteringTellsOnlyRowsThatStayAndNeverLeavesTheReaderOnAGoneRow)
{
    test::ManualClock clock;
    QWidget host;
    host.resize(900, 700);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    OverlayListPanel overlay({QStringLiteral("magnifyingglass"), QStringLiteral("Search files by name"), 46, 680,
                              OverlayRowDelegate::Style::twoLines, clock.timers()});
    test::AccessibleEventRecorder recorder;
    overlay.showIn(&host, [&] {
        overlay.setRows(30, rowAt, 9);
        overlay.selectRow(0);
    });
    ASSERT_EVENTUALLY(overlay.field()->hasFocus());
    recorder.clear();
    const QObject* list = overlay.list();
    const QObject* field = overlay.field();
    const auto rowsTold = [&] {
        std::vector<int> rows;
        for (const test::AccessibleEventRecorder::Event& event : recorder.of(QAccessible::Focus))
            if (event.object == list)
                rows.push_back(event.child);
        return rows;
    };
    const auto fieldTold = [&] {
        const std::vector<test::AccessibleEventRecorder::Event> focus = recorder.of(QAccessible::Focus);
        return std::count_if(focus.begin(), focus.end(), [&](const auto& event) { return event.object == field; });
    };

    clock.advance(OverlayListPanel::settleDelay);
    EXPECT_TRUE(rowsTold().empty()) << "the rows it opened with wait for the user";
    EXPECT_EQ(overlay.selectedRow(), 0);

    for (int count : {20, 12, 5}) {
        overlay.setRows(count, rowAt, std::min(count, 9));
        overlay.selectRow(0);
        EXPECT_EQ(overlay.selectedRow(), 0) << "the selection shows at once";
        clock.advance(OverlayListPanel::settleDelay - 1);
    }
    EXPECT_TRUE(rowsTold().empty());
    EXPECT_TRUE(recorder.of(QAccessible::SelectionAdd).empty()) << "a row that may go is shown, not told";
    EXPECT_EQ(fieldTold(), 0) << "no row was told, so the reader never left the field";
    clock.advance(1);
    EXPECT_EQ(rowsTold(), std::vector<int>{0});
    overlay.selectRow(2);
    EXPECT_EQ(rowsTold(), (std::vector<int>{0, 2}));

    recorder.clear();
    overlay.setRows(3, rowAt, 3);
    overlay.selectRow(1);
    overlay.setRows(2, rowAt, 2);
    overlay.selectRow(1);
    bool focusOnARow = true;
    int replacements = 0;
    for (const test::AccessibleEventRecorder::Event& event : recorder.events()) {
        if (event.type == QAccessible::Focus)
            focusOnARow = event.object == list;
        if (event.type == QAccessible::TableModelChanged && event.object == list) {
            ++replacements;
            EXPECT_FALSE(focusOnARow) << "the rows were replaced under the reader's focus";
        }
    }
    EXPECT_EQ(replacements, 2);
    EXPECT_EQ(fieldTold(), 1);
    EXPECT_TRUE(rowsTold().empty());
    clock.advance(OverlayListPanel::settleDelay);
    EXPECT_EQ(rowsTold(), std::vector<int>{1});

    recorder.clear();
    overlay.setRows(4, rowAt, 4);
    overlay.selectRow(0);
    overlay.close({});
    clock.advance(OverlayListPanel::settleDelay);
    EXPECT_TRUE(rowsTold().empty());
}

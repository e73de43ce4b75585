// The overlay's views: the rows' area is opaque over the panel's plain
// surface, so a change in the list repaints the list alone.

#include "core/QuickOpenPanelView.h"
#include "core/QuickOpenScrimView.h"
#include "search/OverlayListPanel.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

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
    QTest::qWait(50);
    beneath.paints = 0;
    rows.paints = 0;
    beneath.watchedArea = QRect(viewport->mapTo(&host, QPoint()), viewport->size()).adjusted(2, 0, -2, -4);

    overlay.setRows(30, rowAt, 9);
    overlay.selectRow(3);
    ASSERT_EVENTUALLY(rows.paints > 0);
    QTest::qWait(50);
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

// The overlay panel's shadow picture: where it lies and how it fades.

#include "quickopen/PanelShadow.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace morwick;

namespace {

class PanelShadowAt : public ::testing::TestWithParam<double> {};

TEST_P(PanelShadowAt, coversTheLoweredPanelAndFadesOutBeforeItsEdges)
{
    const double ratio = GetParam();
    const QRect panel(100, 42, 300, 120);
    const QRect area = PanelShadow::rect(panel);
    EXPECT_EQ(area, QRect(72, 24, 356, 176));
    const QImage shadow = PanelShadow::render(panel.size(), 12, ratio);
    ASSERT_FALSE(shadow.isNull());
    EXPECT_EQ(shadow.devicePixelRatio(), ratio);
    EXPECT_EQ(shadow.size(), QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))));
    const auto alphaAt = [&](int x, int y) { return qAlpha(shadow.pixel(int(x * ratio), int(y * ratio))); };
    // Under the panel's middle it is the full 28 %; nothing at the picture's edges.
    EXPECT_NEAR(alphaAt(area.width() / 2, area.height() / 2), 0.28 * 255, 2);
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(area.width() / 2, area.height() - 1), 0);
    // Below the panel's bottom edge it fades the further it is.
    const int bottom = panel.bottom() - area.top() + PanelShadow::offsetY;
    EXPECT_GT(alphaAt(area.width() / 2, bottom - 8), alphaAt(area.width() / 2, bottom + 4));
    EXPECT_GT(alphaAt(area.width() / 2, bottom + 4), alphaAt(area.width() / 2, bottom + 16));
    EXPECT_TRUE(PanelShadow::render(QSize(), 12, ratio).isNull());
}

INSTANTIATE_TEST_SUITE_P(Ratios, PanelShadowAt, ::testing::Values(1.0, 1.5, 2.0));

// The picture of a short panel stretched to a larger one is the larger
// one's own shadow, outside the panel where it shows. (Sizes are even: the
// half-resolution blur puts an odd panel's far edges half a pixel off.)
struct Stretch {
    QSize panel;
    double ratio;
};

class PanelShadowStretched : public ::testing::TestWithParam<Stretch> {};

TEST_P(PanelShadowStretched, matchesTheShadowRenderedForTheSize)
{
    const Stretch stretch = GetParam();
    const double radius = 12;
    const QRect panel(QPoint(PanelShadow::blurRadius, PanelShadow::blurRadius - PanelShadow::offsetY), stretch.panel);
    const QRect area = PanelShadow::rect(panel);
    ASSERT_EQ(area.topLeft(), QPoint(0, 0));
    const QSize small = PanelShadow::stretchableSize(stretch.panel, radius);
    EXPECT_LE(small.width(), stretch.panel.width());
    EXPECT_LE(small.height(), stretch.panel.height());
    const QImage stretchable = PanelShadow::render(small, radius, stretch.ratio);
    const QImage expected = PanelShadow::render(stretch.panel, radius, stretch.ratio);

    QImage drawn(expected.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(stretch.ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        PanelShadow::drawStretched(painter, panel, stretchable, radius);
    }
    // The middle, under the panel, is left out.
    const QRectF hidden = QRectF(panel.adjusted(int(radius), int(radius), -int(radius), -int(radius)));
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (hidden.contains(QPointF(x + 0.5, y + 0.5) / stretch.ratio))
                continue;
            worst = std::max(worst, std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(expected.pixel(x, y))));
        }
    }
    EXPECT_LE(worst, 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelShadowStretched,
                         ::testing::Values(Stretch{{560, 430}, 1.0}, Stretch{{560, 62}, 1.0}, Stretch{{400, 300}, 2.0},
                                           Stretch{{84, 84}, 1.0}, Stretch{{60, 500}, 1.0}));

// A panel growing or shrinking at the bottom changes its shadow only within
// the area said to change: drawn on a picture for each panel, the two differ
// nowhere else. A panel too short to stretch, or moved, changes all of both.
struct Change {
    QRect from;
    QRect to;
    double ratio;
    bool isBand;
};

class PanelShadowChange : public ::testing::TestWithParam<Change> {};

TEST_P(PanelShadowChange, differsOnlyInTheChangedArea)
{
    const Change change = GetParam();
    const double radius = 12;
    const QSize canvas(800, 700);
    const auto drawn = [&](const QRect& panel) {
        QImage picture((QSizeF(canvas) * change.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(change.ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        PanelShadow::drawStretched(painter, panel,
                                   PanelShadow::render(PanelShadow::stretchableSize(panel.size(), radius), radius, change.ratio),
                                   radius);
        return picture;
    };
    const QImage before = drawn(change.from);
    const QImage after = drawn(change.to);
    const QRegion changed = PanelShadow::changedArea(change.from, change.to, radius);
    int outside = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y) && !changed.contains(QPoint(int(x / change.ratio), int(y / change.ratio))))
                ++outside;
        }
    }
    EXPECT_EQ(outside, 0);
    const QRegion both = QRegion(PanelShadow::rect(change.from)) + PanelShadow::rect(change.to);
    if (change.isBand)
        EXPECT_LT(changed.boundingRect().height(), both.boundingRect().height() - 100);
    else
        EXPECT_EQ(changed, both);
    EXPECT_TRUE(PanelShadow::changedArea(change.to, change.to, radius).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelShadowChange,
    ::testing::Values(Change{{80, 42, 636, 292}, {80, 42, 636, 338}, 1.0, true},
                      Change{{80, 42, 636, 476}, {80, 42, 636, 246}, 1.0, true},
                      Change{{80, 42, 636, 246}, {80, 42, 636, 292}, 2.0, true},
                      Change{{80, 42, 636, 62}, {80, 42, 636, 108}, 1.0, false},
                      Change{{80, 42, 636, 292}, {60, 42, 676, 292}, 1.0, false}));

} // namespace

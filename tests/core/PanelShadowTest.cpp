// The overlay panel's shadow picture: where it lies and how it fades.

#include "core/PanelShadow.h"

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

} // namespace

// The overlay panel's shadow picture: where it lies and how it fades.

#include "core/PanelShadow.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>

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

} // namespace

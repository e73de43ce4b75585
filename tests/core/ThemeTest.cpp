/*
 * Checks the colours, contrast pairs, terminal palette, motion switch and hairline painting that
 * Theme offers. Colours are resolved for an explicit scheme and compared with literals, while
 * checks of the current colour first write the theme choice to the Defaults store, because the
 * current scheme follows it. The motion table sets static switches on Appearance before it asks
 * Theme, and the hairline test paints into an image and reads the pixels back.
 */
#include "core/Defaults.h"
#include "core/Theme.h"
#include "platform/Appearance.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

using namespace morwick;

namespace {

// A grey from 0 (black) to 1 (white), opaque unless an alpha is passed.
QColor white(double w, double alpha = 1)
{
    return QColor::fromRgbF(float(w), float(w), float(w), float(alpha));
}

} // namespace

TEST(Theme, DynamicColorsResolvePerColorScheme)
{
    const DynamicColor color = Theme::dynamic(Qt::red, Qt::blue);
    EXPECT_EQ(color.resolved(ColorScheme::light), QColor(Qt::red));
    EXPECT_EQ(color.resolved(ColorScheme::dark), QColor(Qt::blue));
    // QColor equality compares the spec as well as the components, so a colour resolved as HSV
    // would not equal an RGB literal.
    EXPECT_EQ(color.resolved(ColorScheme::dark).spec(), QColor::Rgb);
    EXPECT_EQ(Theme::editorSurface().resolved(ColorScheme::dark), white(0.125));
    EXPECT_EQ(Theme::overlayScrim().resolved(ColorScheme::dark), white(0, 0.34));
    EXPECT_EQ(Theme::Syntax::type().resolved(ColorScheme::dark), QColor::fromRgbF(0.36f, 0.85f, 1.0f));
}

TEST(Theme, TheThemeChoiceDecidesTheColorScheme)
{
    // No call comes between writing the choice and reading the colour, so a scheme cached from the
    // first half would fail the second.
    Defaults::store().setString(QStringLiteral("MorwickTheme"), QStringLiteral("dark"));
    EXPECT_TRUE(Theme::isDark());
    EXPECT_EQ(Theme::chrome().current(), white(0.21));
    Defaults::store().setString(QStringLiteral("MorwickTheme"), QStringLiteral("light"));
    EXPECT_FALSE(Theme::isDark());
    EXPECT_EQ(Theme::chrome().current(), white(0.945));
}

TEST(Theme, ContrastPairsChooseTheirIncreasedMember)
{
    // Both members are black in the light scheme, so only the dark values, 1 against
    // 0.924/0.936/0.957, show which member was chosen.
    const Theme::ContrastPair& text = Theme::editorTextPair();
    EXPECT_EQ(text.chosen(true).resolved(ColorScheme::dark), white(1));
    EXPECT_EQ(text.chosen(true).resolved(ColorScheme::light), white(0));
    EXPECT_EQ(text.chosen(false).resolved(ColorScheme::dark), QColor::fromRgbF(0.924f, 0.936f, 0.957f));
    EXPECT_EQ(text.chosen(false).resolved(ColorScheme::light), white(0));
    // The separator is black in both appearances.
    EXPECT_EQ(Theme::separatorPair().normal.resolved(ColorScheme::dark), white(0, 0.42));
    EXPECT_EQ(Theme::separatorPair().increased.resolved(ColorScheme::light), white(0, 0.3));
    // The label pairs step up one label level.
    EXPECT_EQ(Theme::tertiaryLabelPair().increased, Theme::systemSecondaryLabel());
    // Without increased contrast (no desktop portal under tests) the accessor
    // gives the ordinary member.
    EXPECT_FALSE(Theme::increasesContrast());
    EXPECT_EQ(Theme::paneDivider(), Theme::paneDividerPair().normal);
}

TEST(Theme, TheTerminalPaletteHasSixteenFixedColours)
{
    const std::vector<QColor> light = Theme::Terminal::ansiPalette(ColorScheme::light);
    const std::vector<QColor> dark = Theme::Terminal::ansiPalette(ColorScheme::dark);
    // These sizes are asserted, not just expected, because the checks below index up to 15 and
    // would read past a shorter vector.
    ASSERT_EQ(light.size(), 16u);
    ASSERT_EQ(dark.size(), 16u);
    EXPECT_EQ(light[15], white(0.12)); // bright white is dark on a light ground
    EXPECT_LT(light[15].lightnessF(), light[7].lightnessF());
    EXPECT_EQ(dark[0], white(0.08));
    EXPECT_EQ(dark[1], Theme::Syntax::string().resolved(ColorScheme::dark));
    EXPECT_EQ(light[1], Theme::Syntax::string().resolved(ColorScheme::light));
    EXPECT_EQ(dark[3], Theme::Syntax::number().resolved(ColorScheme::dark));
    // Yellow is the number colour in the dark palette only; the light palette has a value of its
    // own here.
    EXPECT_EQ(light[3], QColor::fromRgbF(0.68f, 0.50f, 0.05f));
    EXPECT_EQ(dark[6], Theme::Syntax::type().resolved(ColorScheme::dark));
    // Without an argument the palette follows the stored theme choice, so the choice must be set
    // before the call.
    Defaults::store().setString(QStringLiteral("MorwickTheme"), QStringLiteral("dark"));
    EXPECT_EQ(Theme::Terminal::ansiPalette(), dark);
}

TEST(Theme, MotionIsOffInATestUnlessItIsAllowed)
{
    EXPECT_FALSE(Theme::Motion::animates()); // the test main keeps chrome still
}

// One combination of the two switches with the expected answer. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct MotionRow {
    const char* name;
    bool allowed;
    bool reduceMotion;
    bool animates;
};

class ThemeMotion : public ::testing::TestWithParam<MotionRow> {};

TEST_P(ThemeMotion, AnimatesOnlyWhenAllowedAndMotionIsNotReduced)
{
    const MotionRow& row = GetParam();
    // Both switches are set in each row, so no row depends on what an earlier one left behind.
    Appearance::setAnimationsAllowed(row.allowed);
    AccessibilityFlags flags;
    flags.reduceMotion = row.reduceMotion;
    Appearance::setAccessibilityFlags(flags);
    EXPECT_EQ(Theme::Motion::animates(), row.animates);
}

INSTANTIATE_TEST_SUITE_P(Rows, ThemeMotion,
    ::testing::Values(MotionRow{"allowed", true, false, true}, MotionRow{"allowed_reduced", true, true, false},
                      MotionRow{"kept_still", false, false, false}, MotionRow{"kept_still_reduced", false, true, false}),
    [](const ::testing::TestParamInfo<MotionRow>& info) { return std::string(info.param.name); });

TEST(Theme, HairlinesFillOnePixelAlongTheChosenEdge)
{
    QWidget widget;
    widget.resize(40, 10);
    for (const Theme::HairlineEdge edge : {Theme::HairlineEdge::top, Theme::HairlineEdge::bottom}) {
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&image);
            Theme::fillHairline(painter, widget, Qt::black, edge);
        }
        const int lineRow = edge == Theme::HairlineEdge::top ? 0 : 9;
        // Comparing two booleans checks both directions: the chosen row must be black, and the
        // other nine must not be. For the bottom edge of a 10 pixel high widget that row is 9.
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(image.pixelColor(20, y) == QColor(Qt::black), y == lineRow) << y;
    }
}

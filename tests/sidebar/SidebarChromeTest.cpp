/*
 * Paints sidebar chrome widgets into images or asks them for colours and sizes, and compares the
 * answers with the theme and the interface scale. render draws a widget over a transparent ground,
 * and hover sends it enter and leave events directly, so neither a shown window nor a real pointer
 * is needed. Settings are written through Defaults::store(), after which a test renders or
 * measures again; the mode button is told to do so through applyChromeMetrics.
 */
#include "sidebar/SidebarFooterView.h"
#include "sidebar/SidebarHeaderButton.h"
#include "sidebar/SidebarModeButton.h"
#include "sidebar/SidebarRootView.h"

#include "core/AccentColor.h"
#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Defaults.h"
#include "core/Theme.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QTest>

using namespace morwick;

namespace {

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

void hover(QWidget& widget, bool inside)
{
    if (inside) {
        // sendEvent delivers before it returns, so a test can read the new tint on its next line.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

} // namespace

TEST(SidebarRootView, DrawsItsSeparatorOnTheEdgeTowardTheEditor)
{
    SidebarRootView view;
    view.resize(40, 20);
    const QRgb surface = Theme::sidebarSurface().current().rgb();
    QImage image = render(view);
    EXPECT_EQ(image.pixelColor(0, 10).rgb(), surface);
    // Column 39 is the last of 40: with the sidebar on the left, the editor is to its right.
    EXPECT_NE(image.pixelColor(39, 10).rgb(), surface);

    // The view is not told of the change. The next render has to read the side again and move the
    // separator to column 0.
    Defaults::store().setString(AppSettings::sidebarSideKey, QStringLiteral("right"));
    image = render(view);
    EXPECT_NE(image.pixelColor(0, 10).rgb(), surface);
    EXPECT_EQ(image.pixelColor(39, 10).rgb(), surface);
}

TEST(SidebarFooterView, FillsAndDrawsAHairlineAlongItsTop)
{
    SidebarFooterView footer;
    footer.resize(40, 20);
    const QImage image = render(footer);
    EXPECT_EQ(image.pixelColor(20, 10).rgb(), Theme::sidebarSurface().current().rgb());
    EXPECT_NE(image.pixelColor(20, 0).rgb(), Theme::sidebarSurface().current().rgb());
}

TEST(SidebarModeButton, TintFollowsActiveThenHover)
{
    SidebarModeButton button(QStringLiteral("magnifyingglass"), QStringLiteral("Find in Folder"));
    EXPECT_TRUE(button.hasImage());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Find in Folder"));
    const QColor tertiary = Theme::systemTertiaryLabel().current();
    const QColor label = Theme::labelColor().current();
    EXPECT_EQ(button.tint(), tertiary);
    hover(button, true);
    EXPECT_EQ(button.tint(), label);
    // The pointer is still inside, so the accent colour shows that being active outranks hover.
    // Once inactive, the label colour returns without a new enter event.
    button.setActive(true);
    EXPECT_EQ(button.tint(), AccentColor::control());
    button.setActive(false);
    EXPECT_EQ(button.tint(), label); // still under the pointer
    hover(button, false);
    EXPECT_EQ(button.tint(), tertiary);

    SidebarModeButton missing(QStringLiteral("no.such.symbol"), QStringLiteral("x"));
    EXPECT_FALSE(missing.hasImage());
}

TEST(SidebarModeButton, ImageAndMaskFollowTheInterfaceScale)
{
    SidebarModeButton button(QStringLiteral("terminal"), QStringLiteral("Terminal View"));
    button.resize(22, 22);
    EXPECT_EQ(button.imagePointSize(), 12);
    EXPECT_EQ(button.focusRingMaskBounds(), QRectF(2, 2, 18, 18));
    Defaults::store().setDouble(AppSettings::interfaceScaleKey, 1.5);
    button.applyChromeMetrics();
    EXPECT_EQ(button.imagePointSize(), 18);
    // The button is still 22 wide. The inset grew from 2 to 3, which leaves 22 - 2 × 3 = 16.
    EXPECT_EQ(button.focusRingMaskBounds(), QRectF(3, 3, 16, 16));
}

TEST(SidebarHeaderButton, SizeGrowsWithTheNameAndALongNameIsShortenedInTheMiddle)
{
    SidebarHeaderButton button;
    button.setFolderName(QStringLiteral("a"));
    const int shortWidth = button.sizeHint().width();
    button.setFolderName(QStringLiteral("a-very-long-folder-name-that-goes-on-and-on-and-ends-here"));
    EXPECT_GT(button.sizeHint().width(), shortWidth);
    EXPECT_EQ(button.sizeHint().height(), int(Chrome::pad(26)));
    // Narrower than the long name needs, so the title must keep both its ends and carry an
    // ellipsis, U+2026, between them.
    button.resize(120, 26);
    const QString shown = button.shownTitle();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("here"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(button.titleRect().right(), 120 - Chrome::pad(12));
    EXPECT_TRUE(button.hasImage());
}

TEST(SidebarHeaderButton, HoverBrightensTheTitleAndTheChevronLiftGrowsWithTheScale)
{
    SidebarHeaderButton button;
    const QColor tertiary = Theme::tertiaryLabelPair().chosen(Theme::increasesContrast()).current();
    const QColor secondary = Theme::secondaryLabelPair().chosen(Theme::increasesContrast()).current();
    EXPECT_EQ(button.titleColor(), tertiary);
    hover(button, true);
    EXPECT_EQ(button.titleColor(), secondary);
    hover(button, false);
    EXPECT_EQ(button.titleColor(), tertiary);

    EXPECT_EQ(SidebarHeaderButton::markLift(), 0.5);
    Defaults::store().setDouble(AppSettings::interfaceScaleKey, 1.25);
    // Not the plain product, which would be 0.5 × 1.25 = 0.625.
    EXPECT_EQ(SidebarHeaderButton::markLift(), 0.75);
}

#include "platform/DeferredIconStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <memory>

using namespace morwick;

namespace {

QImage imageOf(const QIcon& icon, int side, qreal scale = 1)
{
    return icon.pixmap(QSize(side, side), scale).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct IconCase {
    QStyle::StandardPixmap pixmap;
    Qt::LayoutDirection direction;
};

class DeferredIconStyleDraws : public ::testing::TestWithParam<IconCase> {};

// Every standard icon, made at once or when first drawn, draws as the base
// style's own, in both directions and at both scales.
TEST_P(DeferredIconStyleDraws, LikeTheBaseStyle)
{
    DeferredIconStyle style(QStringLiteral("Fusion"));
    QStyleOption option;
    option.direction = GetParam().direction;
    const QIcon mine = style.standardIcon(GetParam().pixmap, &option);
    const QIcon base = style.baseStyle()->standardIcon(GetParam().pixmap, &option);
    ASSERT_FALSE(base.isNull());
    EXPECT_FALSE(mine.isNull());
    for (const int side : {8, 16, 32}) {
        for (const qreal scale : {1.0, 2.0}) {
            const QImage drawn = imageOf(mine, side, scale);
            EXPECT_FALSE(drawn.isNull());
            EXPECT_EQ(drawn, imageOf(base, side, scale)) << "side " << side << " scale " << scale;
        }
    }
    EXPECT_EQ(mine.availableSizes(), base.availableSizes());
    EXPECT_EQ(mine.actualSize(QSize(64, 64)), base.actualSize(QSize(64, 64)));
}

INSTANTIATE_TEST_SUITE_P(StandardIcons, DeferredIconStyleDraws,
                         ::testing::Values(IconCase{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
                                           IconCase{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
                                           IconCase{QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
                                           IconCase{QStyle::SP_ArrowForward, Qt::LeftToRight},
                                           IconCase{QStyle::SP_DialogOkButton, Qt::LeftToRight}));

// A copy of the icon made before it was first drawn draws the same.
TEST(DeferredIconStyle, CopiesOfAnIconNotYetDrawnDrawTheSame)
{
    DeferredIconStyle style(QStringLiteral("Fusion"));
    const QIcon first = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QIcon copy = first;
    copy.detach();
    const QImage base = imageOf(style.baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16);
    EXPECT_EQ(imageOf(copy, 16), base);
    EXPECT_EQ(imageOf(first, 16), base);
}

// Installed, it stands on the style the application had, and a menu bar
// made under it still shows its overflow button's arrows when the window is
// too narrow for its menus.
TEST(DeferredIconStyle, InstalledItKeepsTheApplicationsStyleAndTheMenuBarsOverflowArrows)
{
    const QString before = QApplication::style()->name();
    DeferredIconStyle::install();
    auto* installed = dynamic_cast<DeferredIconStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->baseStyle()->name(), before);

    {
        QMenuBar bar;
        for (const char* title : {"Morwick", "File", "Edit", "View", "Window", "Help"})
            bar.addMenu(QString::fromLatin1(title));
        bar.resize(60, 30);
        bar.show();
        auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        ASSERT_NE(overflow, nullptr);
        const QImage arrows = imageOf(overflow->icon(), 16);
        EXPECT_EQ(arrows, imageOf(installed->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton,
                                                                        nullptr, &bar),
                                  16));
        EXPECT_FALSE(arrows.isNull());
    }
    // Back to the style the other tests expect.
    QApplication::setStyle(QStyleFactory::create(before));
}

} // namespace

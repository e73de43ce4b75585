/*
 * Checks that the window icon has, at each side ApplicationIcon lists, the same pixels as the SVG
 * drawing rendered through QIcon.
 */
#include "app/ApplicationIcon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace morwick {
namespace {

QImage pixels(const QIcon& icon, int side)
{
    // The ratio of 1.0 makes side a count of device pixels, and one common format lets the images
    // be compared pixel by pixel.
    return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(ApplicationIcon, EverySizeIsTheDrawingAsTheIconEngineRendersIt)
{
    const QIcon icon = ApplicationIcon::window();
    const QIcon drawing(QStringLiteral(":/resources/morwick.svg"));
    QList<QSize> sizes;
    for (const int side : ApplicationIcon::sides()) {
        sizes << QSize(side, side);
        const QImage made = pixels(icon, side);
        ASSERT_EQ(made.size(), QSize(side, side));
        EXPECT_EQ(made, pixels(drawing, side)) << side;
    }
    // The window system is given these sizes, as it was for the drawing.
    EXPECT_EQ(icon.availableSizes(), sizes);
}

} // namespace
} // namespace morwick

// A paint of part of a row draws only the glyphs that may reach into it; what
// it leaves must be, pixel for pixel, what a paint of the whole view leaves,
// which draws every row whole. Checked on files of the checkout (code, prose,
// tabs), coloured in runs as the colouring colours them, wrapped and not, in
// narrow strips and small boxes such as a keystroke or a caret repaints.

#include "TextViewFixture.h"

#include "textmodel/RunList.h"

#include <QFile>
#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace morwick;
using namespace morwick::test;

namespace {

// The first `lines` lines of a file of the checkout.
QString firstLines(const char* relative, int lines)
{
    QFile file(QStringLiteral(MORWICK_SOURCE_DIR "/") + QString::fromUtf8(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return all.mid(0, lines).join(QLatin1Char('\n'));
}

// Runs of one to nine characters, about half of them coloured, in five colours.
std::vector<RunList::Run> someRuns(int length)
{
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(20, 120, 20), qRgb(30, 30, 220), qRgb(150, 100, 0),
                            qRgb(120, 0, 140)};
    std::vector<RunList::Run> runs;
    quint32 seed = 12345;
    for (int at = 0; at < length;) {
        seed = seed * 1103515245u + 12345u;
        const int n = 1 + int((seed >> 16) % 9);
        if ((seed >> 8) & 1)
            runs.push_back(RunList::Run{at, std::min(at + n, length), colours[(seed >> 20) % 5]});
        at += n;
    }
    return runs;
}

// The view's pixels in `rect` (in device pixels, at the screen's ratio),
// painted alone.
QImage part(TextView& view, const QRect& rect)
{
    const qreal ratio = view.devicePixelRatioF();
    QImage image((QSizeF(rect.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    view.render(&image, QPoint(), QRegion(rect));
    image.setDevicePixelRatio(1);
    return image;
}

QRect devicePixels(const QRect& rect, qreal ratio)
{
    return QRect((QPointF(rect.topLeft()) * ratio).toPoint(), (QSizeF(rect.size()) * ratio).toSize());
}

} // namespace

class RowPartPaint : public ::testing::TestWithParam<std::tuple<const char*, bool, bool>> {};

TEST_P(RowPartPaint, LeavesThePixelsOfAWholePaint)
{
    const auto [file, wraps, coloured] = GetParam();
    const QString contents = firstLines(file, 40);
    ASSERT_FALSE(contents.isEmpty()) << file;
    SharedText text;
    text.storage.setString(contents);
    const int rowHeight = int(LayoutManager::defaultLineHeight(testFont()));
    // Unwrapped, the view is wide enough for every line, so that its whole
    // paint draws every row whole.
    auto view = text.makeView(wraps ? 520 : 1400, 42 * rowHeight);
    view->setWrapsLines(wraps);
    if (coloured)
        view->layoutManager()->replaceTemporaryAttribute(LayoutManager::TemporaryAttribute::Foreground,
                                                         Range(0, int(contents.size())), someRuns(int(contents.size())));
    if (!wraps) {
        view->resize(std::max(view->width(), int(view->layoutManager()->usedRect().width()) + 30), view->height());
        ASSERT_LE(view->layoutManager()->usedRect().width() + 20, view->width()) << file;
    }
    QImage wholePaint = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    wholePaint.setDevicePixelRatio(1);

    std::vector<QRect> rects;
    for (const auto& [width, step] : {std::pair{1, 7}, std::pair{5, 11}, std::pair{23, 29}, std::pair{140, 97}}) {
        for (int x = 0; x < view->width(); x += step)
            rects.emplace_back(x, 0, width, view->height());
    }
    // Boxes a row high and a few pixels wide, as a caret or a key repaints.
    for (int y = 0; y + rowHeight <= view->height(); y += rowHeight) {
        for (int x = (y * 7) % 31; x < view->width(); x += 61)
            rects.emplace_back(x, y, 3 + (x % 9), rowHeight);
    }
    int differing = 0;
    const qreal ratio = view->devicePixelRatioF();
    for (QRect rect : rects) {
        rect &= view->rect();
        if (part(*view, rect) != wholePaint.copy(devicePixels(rect, ratio)) && ++differing <= 3)
            ADD_FAILURE() << file << (wraps ? " wrapped" : " unwrapped") << ": " << rect.x() << "," << rect.y() << " "
                          << rect.width() << "x" << rect.height() << " differs from the whole paint";
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(RealFiles, RowPartPaint,
                         ::testing::Combine(::testing::Values("src/textview/LayoutManager.cpp", "README.md",
                                                              "Makefile", "tests/colouring/fixtures/backup.sh"),
                                            ::testing::Bool(), ::testing::Bool()));

#include "terminal/TerminalView.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace morwick;

namespace {

// A terminal view in a shown window, fed its output directly (no shell).
class TerminalViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(640, 400);
        view = new TerminalView(window.get());
        view->setGeometry(0, 0, 640, 400);
        view->setColors({QColor(20, 30, 40), QColor(250, 240, 230), QColor(20, 30, 40), QColor(0, 0, 255, 40),
                            QColor(20, 30, 40)},
            {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The colour painted in the middle of the grid's blank cells, far from
    // the cursor.
    QColor blankCellColor() const
    {
        const QImage image = view->grab().toImage();
        const QSizeF cell = view->cellSize();
        const QPointF middle(TerminalView::gridInset + (view->columns() / 2 + 0.5) * cell.width(),
            TerminalView::gridInset + (view->rows() / 2 + 0.5) * cell.height());
        return image.pixelColor((middle * image.devicePixelRatio()).toPoint());
    }

    std::unique_ptr<QWidget> window;
    TerminalView* view = nullptr;
};

TEST_F(TerminalViewTest, AFullResetPaintsTheScreenTheOrdinaryWayAgain)
{
    ASSERT_GT(view->rows(), 4);
    EXPECT_EQ(blankCellColor(), view->colors().background);
    view->feed(QByteArrayLiteral("\x1b[?5h"));
    EXPECT_EQ(blankCellColor(), view->colors().foreground);
    // The reset's ESC and its "c" in two pieces of output.
    view->feed(QByteArrayLiteral("\x1b"));
    view->feed(QByteArrayLiteral("c"));
    EXPECT_EQ(blankCellColor(), view->colors().background);
}

} // namespace

#include "terminal/ChildReaper.h"
#include "terminal/TerminalView.h"

#include "support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcessEnvironment>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

using namespace morwick;
using morwick::test::processWaitMs;
using morwick::test::waitUntil;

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

    void TearDown() override
    {
        view->terminateProcess();
        window.reset();
        EXPECT_TRUE(waitUntil([] { return ChildReaper::instance().pendingCount() == 0; }, processWaitMs));
    }

    // Starts cat on a raw terminal, which writes back what it is sent: the
    // view takes it as the program's output. False when cat does not come.
    bool startEcho()
    {
        QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
        environment.append(QStringLiteral("TERM=xterm-256color"));
        if (!view->startProcess(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("stty raw -echo; printf READY; exec cat")}, environment,
                QStringLiteral("sh"), QDir::tempPath()))
            return false;
        return waitUntil([this] { return view->screenText().join(QString()).contains(QStringLiteral("READY")); },
            processWaitMs);
    }

    // The program writes `output`, then `marker`; waits until the marker shows.
    bool programWrites(const QByteArray& output, const QString& marker)
    {
        view->send(output + marker.toLatin1());
        return waitUntil([&] { return view->screenText().join(QString()).contains(marker); }, processWaitMs);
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

    // The pixels of cells [first, last) of `row`.
    std::vector<QColor> cellPixels(int row, int first, int last) const
    {
        const QImage image = view->grab().toImage();
        const QSizeF cell = view->cellSize();
        const double ratio = image.devicePixelRatio();
        std::vector<QColor> pixels;
        const QRect area = QRectF(TerminalView::gridInset + first * cell.width(), TerminalView::gridInset + row * cell.height(),
            (last - first) * cell.width(), cell.height())
                               .toAlignedRect();
        for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y) {
            for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x)
                pixels.push_back(image.pixelColor(x, y));
        }
        return pixels;
    }

    // Whether any pixel of those cells differs from the background.
    bool inked(int row, int first, int last) const
    {
        for (const QColor& pixel : cellPixels(row, first, last)) {
            if (pixel != view->colors().background)
                return true;
        }
        return false;
    }

    // The pixel of those cells that differs most from the background, as
    // its contrast with it.
    double strongestContrast(int row, int first, int last) const
    {
        double strongest = 1;
        for (const QColor& pixel : cellPixels(row, first, last))
            strongest = std::max(strongest, contrastWithBackground(pixel));
        return strongest;
    }

    double contrastWithBackground(const QColor& color) const
    {
        const auto luminance = [](const QColor& c) {
            const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        const double a = luminance(color);
        const double b = luminance(view->colors().background);
        return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    }

    QColor cellCenter(int row, int column) const
    {
        const QImage image = view->grab().toImage();
        const QSizeF cell = view->cellSize();
        const QPointF middle(TerminalView::gridInset + (column + 0.5) * cell.width(),
            TerminalView::gridInset + (row + 0.5) * cell.height());
        return image.pixelColor((middle * image.devicePixelRatio()).toPoint());
    }

    std::unique_ptr<QWidget> window;
    TerminalView* view = nullptr;
};

TEST_F(TerminalViewTest, ConcealedTextIsNotDrawn)
{
    view->feed(QByteArrayLiteral("WWWW\r\n\x1b[8mWWWW\x1b[28m\r\n\x1b[8;41m  "));
    EXPECT_TRUE(inked(0, 0, 4));
    EXPECT_FALSE(inked(1, 0, 4));
    // Its background is drawn.
    EXPECT_NE(cellCenter(2, 0), view->colors().background);
}

TEST_F(TerminalViewTest, FaintTextIsDrawnHalfWayToTheBackground)
{
    view->feed(QByteArrayLiteral("WWWW\r\n\x1b[2mWWWW"));
    const double normal = strongestContrast(0, 0, 4);
    const double faint = strongestContrast(1, 0, 4);
    EXPECT_GT(faint, 1.5);
    EXPECT_LT(faint, normal * 0.6);
}

TEST_F(TerminalViewTest, DoubleSizedRowsAreDrawnTwiceAsWide)
{
    view->feed(QByteArrayLiteral("WWW\r\n\x1b#6WWW\r\n\x1b#3WWW\r\n\x1b#4WWW"));
    // Three cells of a row of double size fill six columns (a glyph may
    // reach a little into the column after it).
    EXPECT_FALSE(inked(0, 4, 6));
    EXPECT_TRUE(inked(1, 4, 6));
    EXPECT_TRUE(inked(2, 4, 6));
    EXPECT_TRUE(inked(3, 4, 6));
    EXPECT_FALSE(inked(1, 7, 10));
}

TEST_F(TerminalViewTest, AReverseScreenKeepsTheColoursCellsChose)
{
    std::vector<QColor> palette(16, QColor(0, 0, 0));
    palette[1] = QColor(200, 0, 0);
    view->setColors(view->colors(), palette);
    view->feed(QByteArrayLiteral("\x1b[?5h\x1b[41m  \x1b[m\x1b[7m  "));
    EXPECT_EQ(cellCenter(0, 0), QColor(200, 0, 0));
    // A cell in reverse video on a reverse screen shows the normal colours.
    EXPECT_EQ(cellCenter(0, 2), view->colors().background);
    EXPECT_EQ(cellCenter(0, 6), view->colors().foreground);
}

TEST_F(TerminalViewTest, PaletteColoursStayReadableOnTheBackground)
{
    // A yellow of the palette almost the background's colour, and the same
    // colour chosen by the program.
    std::vector<QColor> palette(16, QColor(0, 0, 0));
    palette[3] = QColor(240, 232, 200);
    palette[4] = QColor(40, 50, 60);
    view->setColors(view->colors(), palette);
    view->feed(QByteArrayLiteral("\x1b[33mWWWW\r\n\x1b[38;2;240;232;200mWWWW\r\n\x1b[37;44mWWWW"));
    EXPECT_GT(strongestContrast(0, 0, 4), 2.7);
    EXPECT_LT(strongestContrast(1, 0, 4), 1.3);
}

// Text a program writes in its background's own colour stays hidden, as it
// meant (black on black, white on white).
TEST_F(TerminalViewTest, TextInTheColourOfItsBackgroundStaysHidden)
{
    std::vector<QColor> palette(16, QColor(20, 20, 20));
    palette[7] = QColor(230, 230, 230);
    view->setColors(view->colors(), palette);
    view->feed(QByteArrayLiteral("\x1b[30;40mWWWW\r\n\x1b[37;47mWWWW"));
    for (int row = 0; row < 2; ++row) {
        const QColor background = cellCenter(row, 0);
        for (const QColor& pixel : cellPixels(row, 0, 4))
            EXPECT_EQ(pixel, background) << "row " << row;
    }
}

// Bright white on a program's blue (a folder name in a file manager) where
// the theme's bright white is dark: lifted as far as those two colours go in
// the standard palette (white on blue), not to a bare readable grey.
TEST_F(TerminalViewTest, ALiftGivesNoLessThanTheProgramsColoursGive)
{
    std::vector<QColor> palette(16, QColor(46, 46, 46));
    palette[4] = QColor(10, 79, 120);
    palette[15] = QColor(31, 31, 31);
    view->setColors(view->colors(), palette);
    view->feed(QByteArrayLiteral("\x1b[97;44mWWWW"));
    int lightest = 0;
    for (const QColor& pixel : cellPixels(0, 0, 4))
        lightest = std::max(lightest, pixel.lightness());
    EXPECT_GE(lightest, 240);
}

// Colours a program sets for its terminal are drawn (the palette's, the
// background's, the cursor's) until it resets them.
TEST_F(TerminalViewTest, ColoursAProgramSetsAreDrawnUntilItResetsThem)
{
    std::vector<QColor> palette(16, QColor(0, 0, 0));
    palette[1] = QColor(200, 0, 0);
    view->setColors(view->colors(), palette);
    ASSERT_TRUE(startEcho());
    view->setFocus();
    ASSERT_TRUE(waitUntil([this] { return view->hasFocus(); }));
    ASSERT_TRUE(programWrites(QByteArrayLiteral("\x1b[H\x1b[2J\x1b[41m  \x1b[m\x1b]4;1;#00ff00\x07\x1b]11;#102030\x07"
                                                "\x1b]12;#ff8000\x1b\\\x1b[3;1H"),
        QStringLiteral("ONE")));
    EXPECT_TRUE(waitUntil([&] { return cellCenter(0, 0) == QColor(0, 255, 0); })) << cellCenter(0, 0).name().toStdString();
    EXPECT_TRUE(waitUntil([&] { return blankCellColor() == QColor(0x10, 0x20, 0x30); }))
        << blankCellColor().name().toStdString();
    // The cursor, after the marker.
    EXPECT_TRUE(waitUntil([&] { return cellCenter(2, 3) == QColor(0xff, 0x80, 0x00); }))
        << cellCenter(2, 3).name().toStdString();
    ASSERT_TRUE(programWrites(QByteArrayLiteral("\x1b]104\x07\x1b]111\x07\x1b]112\x07\x1b[3;1H"), QStringLiteral("TWO")));
    EXPECT_TRUE(waitUntil([&] { return cellCenter(0, 0) == QColor(200, 0, 0); })) << cellCenter(0, 0).name().toStdString();
    EXPECT_TRUE(waitUntil([&] { return blankCellColor() == view->colors().background; }))
        << blankCellColor().name().toStdString();
    EXPECT_TRUE(waitUntil([&] { return cellCenter(2, 3) == view->colors().caret; })) << cellCenter(2, 3).name().toStdString();
}

// The cursor on a row of double-width characters stands on the cell it is
// in, drawn two columns wide.
TEST_F(TerminalViewTest, TheCursorOnADoubleWidthRowIsAsWideAsItsCells)
{
    TerminalView::Colors colors = view->colors();
    colors.caret = QColor(0, 200, 0);
    view->setColors(colors, {});
    ASSERT_TRUE(startEcho());
    view->setFocus();
    ASSERT_TRUE(waitUntil([this] { return view->hasFocus(); }));
    ASSERT_TRUE(programWrites(QByteArrayLiteral("\x1b[H\x1b[2J\x1b[3;1H"), QStringLiteral("MARK")));
    view->send(QByteArrayLiteral("\x1b[1;1H\x1b#6AB"));
    // The cursor after "AB" is in the row's third cell: columns 4 and 5.
    EXPECT_TRUE(waitUntil([&] { return cellCenter(0, 4) == colors.caret && cellCenter(0, 5) == colors.caret; }))
        << cellCenter(0, 4).name().toStdString() << " " << cellCenter(0, 5).name().toStdString();
    EXPECT_NE(cellCenter(0, 2), colors.caret);
}

// A glyph is drawn at its own column whatever its width in the font that
// draws it: the bar after four of them is where it is after four blanks,
// in column 5. The rows: the font, what comes first on both rows, and the
// four glyphs.
struct GlyphCase {
    const char* name;
    const char* family;
    QByteArray before;
    QByteArray glyphs;
};

void PrintTo(const GlyphCase& row, std::ostream* stream)
{
    *stream << row.name;
}

class TerminalGlyphColumnTest : public TerminalViewTest, public testing::WithParamInterface<GlyphCase> {};

TEST_P(TerminalGlyphColumnTest, EveryGlyphIsDrawnAtItsOwnColumn)
{
    QFont font(QString::fromLatin1(GetParam().family));
    font.setPointSize(12);
    view->setTerminalFont(font);
    // A blank row between them: a glyph may reach into the row below.
    view->feed(GetParam().before + "\x1b[1;5H|\r\n\r\n" + GetParam().before + GetParam().glyphs + "|");
    EXPECT_TRUE(inked(2, 4, 5));
    EXPECT_EQ(cellPixels(2, 4, 5), cellPixels(0, 4, 5));
    EXPECT_FALSE(inked(2, 5, 12));
}

const GlyphCase glyphCases[] = {
    // A font whose every letter has a width of its own.
    {"four_diamonds", "DejaVu Sans", "", "\xe2\x97\x86\xe2\x97\x86\xe2\x97\x86\xe2\x97\x86"},
    {"line_drawing_diamonds", "DejaVu Sans", "", "\x1b(0````\x1b(B"},
    {"narrow_letters_of_a_plain_row", "DejaVu Sans", "", "iiii"},
    {"bold_letters", "DejaVu Sans", "\x1b[1m", "iiii"},
    {"coloured_wide_letters", "DejaVu Sans", "\x1b[31m", "WWWW"},
    // A fixed-width font, with a glyph it lacks that another font draws narrower.
    {"glyphs_of_a_fallback_font", "DejaVu Sans Mono", "", "\xe2\x80\xa4\xe2\x80\xa4\xe2\x80\xa4\xe2\x80\xa4"},
};

INSTANTIATE_TEST_SUITE_P(Glyphs, TerminalGlyphColumnTest, testing::ValuesIn(glyphCases),
    [](const testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });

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

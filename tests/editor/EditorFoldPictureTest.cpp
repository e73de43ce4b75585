/*
 * Renders a whole window with a folded loop, three carets and a matched bracket pair, and checks
 * that the picture holds the expected fills. The carets and the fold are set first, then the
 * colouring is awaited, and only then is the window grabbed. Pixel counts show that a colour was
 * painted at all, while the exact number of bracket boxes comes from the decorations part.
 */
#include "EditorViewFixture.h"
#include "editor/CaretDecorationsPart.h"
#include "editor/FoldingPart.h"

#include "core/Theme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include "support/Wait.h"

using namespace morwick;
using namespace morwick::test;

namespace {

class EditorFoldPicture : public EditorViewTest {};

// Adds up the red, green and blue differences and counts a pixel when the sum is below 6; alpha is
// ignored. Differences of 2, 2 and 1 give 5 and count, while 2, 2 and 2 give 6 and do not.
int countNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 6)
                ++count;
        }
    }
    return count;
}

// Renders a C file with a folded block, three carets and a matched bracket
// pair. With MORWICK_SCREENSHOT_DIR set, the picture is also written there as
// "editor3.png" to be looked at.
TEST_F(EditorFoldPicture, FoldedBlockThreeCaretsAndAMatchedPair)
{
    const QString path = QDir::home().filePath(QStringLiteral("loop.c"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    openFile(path, QStringLiteral(
        "int sum(const int* values, int count)\n"
        "{\n"
        "    int total = 0;\n"
        "    for (int i = 0; i < count; ++i) {\n"
        "        if (values[i] > 0)\n"
        "            total += values[i];\n"
        "    }\n"
        "    return clamp(total, 0, 100);\n"
        "}\n"
        "\n"
        "int twice(int n)\n"
        "{\n"
        "    return 2 * n;\n"
        "}\n"));
    const QString text = view->string();
    // The search text includes the four leading spaces, so the result is the start of the loop's
    // line.
    const int loop = int(text.indexOf(QStringLiteral("    for")));
    const auto fold = view->folding().applyFold(loop);
    ASSERT_TRUE(fold);
    // Adding the length of "100)" puts the caret just behind the closing parenthesis of the clamp
    // call, which is what makes that pair match.
    const int clampEnd = int(text.indexOf(QStringLiteral("100)"))) + 4;
    const int total = int(text.indexOf(QStringLiteral("total = 0"))) + 5;
    const int twice = int(text.indexOf(QStringLiteral("2 * n"))) + 5;
    view->setCaretRanges({Range(total, 0), Range(clampEnd, 0), Range(twice, 0)});
    // The spy must exist before the colouring is asked for, or an early signal would be missed.
    QSignalSpy applied(view, &EditorTextView::syntaxHighlightingApplied);
    view->applySyntaxHighlighting();
    ASSERT_EVENTUALLY_WITHIN((applied.count()) == (1), 30000);
    ASSERT_EQ(view->carets().size(), 3);
    // Makes sure the fold is still in force after the colouring and the caret changes, so the
    // picture really has a folded block.
    ASSERT_TRUE(view->folding().isHiddenCharacter(fold->loc + 5));

    const QImage image = window->grab().toImage();
    EXPECT_GT(countNear(image, Theme::matchedBracketFill().current()), 0);
    EXPECT_GT(countNear(image, Theme::currentLineFill().current()), 0);
    int boxes = 0;
    for (const auto& d : view->caretDecorations().paintedDecorations())
        boxes += d.kind == CaretDecorationsPart::Decoration::Kind::matchedBracket ? 1 : 0;
    // One box for each parenthesis of clamp(...). The other two carets follow "total" and "n" and
    // touch no bracket, so they add none.
    EXPECT_EQ(boxes, 2);

    const QString folder = qEnvironmentVariable("MORWICK_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("editor3.png"))));
    }
}

} // namespace

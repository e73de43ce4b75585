#include "EditorViewFixture.h"

#include "core/SyntaxLanguage.h"
#include "core/Theme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

using namespace morwick;
using namespace morwick::test;

namespace {

class EditorPicture : public EditorViewTest {};

// Whether some pixel of the image is within a small distance of `colour`
// (antialiased glyphs are only partly covered).
bool shows(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 24)
                return true;
        }
    }
    return false;
}

// Renders a coloured C++ file with three carets. With MORWICK_SCREENSHOT_DIR
// set, the picture is also written there as "editor.png" to be looked at.
TEST_F(EditorPicture, ColouredCppWithThreeCarets)
{
    const QString path = QDir::home().filePath(QStringLiteral("sum.cpp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    openFile(path, QStringLiteral(
        "#include <vector>\n"
        "\n"
        "// Sums the even numbers.\n"
        "int sumEven(const std::vector<int>& values)\n"
        "{\n"
        "    int total = 0;|\n"
        "    for (int v : values) {\n"
        "        if (v % 2 == 0)|\n"
        "            total += v;\n"
        "    }\n"
        "    return total;|\n"
        "}\n"));
    QSignalSpy applied(view, &EditorTextView::syntaxHighlightingApplied);
    view->applySyntaxHighlighting();
    ASSERT_EVENTUALLY_WITHIN(applied.count() == 1, 30000);
    ASSERT_EQ(view->carets().size(), 3);

    const QImage image = window->grab().toImage();
    EXPECT_TRUE(shows(image, Theme::Syntax::keyword().current()));
    EXPECT_TRUE(shows(image, Theme::Syntax::comment().current()));
    EXPECT_TRUE(shows(image, Theme::Syntax::number().current()));

    const QString folder = qEnvironmentVariable("MORWICK_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("editor.png"))));
    }
}

} // namespace

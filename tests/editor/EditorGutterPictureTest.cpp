#include "EditorViewFixture.h"
#include "editor/FoldingPart.h"
#include "editor/IndentGuidesPart.h"

#include "core/Theme.h"
#include "editor/LineNumberRulerView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

using namespace morwick;
using namespace morwick::test;

namespace {

class EditorGutterPicture : public EditorViewTest {};

// The number of pixels in a rectangle of the image that are close to a colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 30)
                ++count;
        }
    }
    return count;
}

// Renders a C++ file with the gutter, a bookmark, a folded block with its
// badge, indent guides and a selection showing its spaces and tabs. With
// MORWICK_SCREENSHOT_DIR set, the picture is also written there as
// "editor4.png" to be looked at.
TEST_F(EditorGutterPicture, GutterBookmarkFoldBadgeGuidesAndWhitespace)
{
    AppSettings::setTabWidth(4);
    AppSettings::setIndentUsingTabs(false);
    const QString path = QDir::home().filePath(QStringLiteral("shapes.cpp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    openFile(path, QStringLiteral(
        "#include <vector>\n"
        "\n"
        "struct Shape {\n"
        "    virtual ~Shape() = default;\n"
        "    virtual double area() const = 0;\n"
        "};\n"
        "\n"
        "double total(const std::vector<Shape*>& shapes)\n"
        "{\n"
        "    double sum = 0;\n"
        "    for (const Shape* s : shapes) {\n"
        "        if (s)\n"
        "            sum += s->area();\n"
        "\n"
        "        else\n"
        "            continue;\n"
        "    }\n"
        "    [return sum;\t// the\ttotal]\n"
        "}\n"));
    document->setBookmarks({int(view->string().indexOf(QStringLiteral("double total")))});
    ASSERT_TRUE(view->folding().applyFold(int(view->string().indexOf(QStringLiteral("struct Shape")))));
    QSignalSpy applied(view, &EditorTextView::syntaxHighlightingApplied);
    view->applySyntaxHighlighting();
    ASSERT_TRUE(applied.wait(30000) || applied.count() > 0);
    nextTurn();

    auto* gutter = qobject_cast<LineNumberRulerView*>(scrollView->verticalRuler());
    ASSERT_NE(gutter, nullptr);
    const QImage image = window->grab().toImage();
    const QRect gutterArea = gutter->geometry();
    // The bookmark dot in the accent colour, in the gutter.
    EXPECT_GT(pixelsNear(image, gutterArea, gutter->palette().color(QPalette::Active, QPalette::Highlight)), 4);
    // The indent guides over the text.
    EXPECT_FALSE(view->indentGuides().indentGuideRects(view->visibleRect()).isEmpty());
    EXPECT_EQ(view->folding().foldBadgeRects(view->visibleRect()).size(), 1);

    const QString folder = qEnvironmentVariable("MORWICK_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("editor4.png"))));
    }
}

} // namespace

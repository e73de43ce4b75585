// Black-box: the real application started on a folder on a private X
// server shows the folder's tree, and a click on a file's row opens it.

#include "RealApplication.h"

#include "core/ChromeMetrics.h"

namespace {

using namespace morwick::test;

class SidebarBlackBox : public RealApplicationWithInput {
protected:
    // The viewable window whose title ends with the folder's name.
    std::optional<WindowOnScreen> windowOfFolder(const QString& name) const
    {
        for (const WindowOnScreen& window : windowsOf(environment)) {
            if ((window.title == name || window.title.endsWith(QStringLiteral(" — ") + name))
                && isViewable(environment, window))
                return window;
        }
        return std::nullopt;
    }
};

TEST_F(SidebarBlackBox, TheFolderShowsItsTreeAndAClickOnAFileOpensIt)
{
    QTemporaryDir project;
    const QString name = QFileInfo(project.path()).fileName();
    QFile file(project.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("alpha\n");
    file.close();

    start({project.path()});
    std::optional<WindowOnScreen> window;
    ASSERT_TRUE(waitUntil([&] { return (window = windowOfFolder(name)).has_value(); }, 30000));
    // The only row of the tree lies under the menu bar and the strip of
    // mode buttons; clicks walk down the sidebar's left side until one
    // lands on it (a click on the strip or below the rows does nothing).
    const QString opened = QStringLiteral("a.txt — ") + name;
    const int x = window->geometry.x() + int(morwick::Chrome::pad(60));
    bool shown = false;
    for (int y = 26; y <= 122 && !shown; y += 8) {
        input->click(x, window->geometry.y() + y);
        shown = waitUntil([&] { return isViewable(environment, opened); }, 1500);
    }
    EXPECT_TRUE(shown) << "no window titled " << opened.toStdString();
}

} // namespace

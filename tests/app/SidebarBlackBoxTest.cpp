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
    // The first row of the tree lies under the strip of mode buttons.
    const int x = window->geometry.x() + int(morwick::Chrome::pad(60));
    const int y = window->geometry.y() + int(morwick::Chrome::pad(36) + morwick::Chrome::pad(13));
    const QString opened = QStringLiteral("a.txt — ") + name;
    bool shown = false;
    // A click that lands while the window still settles is tried again.
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        input->click(x, y);
        shown = waitUntil([&] { return isViewable(environment, opened); }, 10000);
    }
    EXPECT_TRUE(shown) << "no window titled " << opened.toStdString();
}

} // namespace

// Black-box: the real application started on a folder on a private X
// server shows the folder's tree, and a click on a file's row opens it.

#include "RealApplication.h"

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
    // mode buttons; clicks walk up the sidebar's left side from below the
    // rows until one lands on it (a click below the rows does nothing). The
    // walk starts at the bottom so that no click can reach the strip before
    // the row has had its chance.
    const QString opened = QStringLiteral("a.txt — ") + name;
    // The application's own scale is 1 on this server; this process's
    // chrome metrics follow its own (offscreen) fonts, so they are not
    // asked. 40 pixels in lies on the row's name, well left of the mode
    // buttons at the strip's right end.
    const int x = window->geometry.x() + 40;
    bool shown = false;
    for (int y = 122; y >= 26 && !shown; y -= 8) {
        input->click(x, window->geometry.y() + y);
        shown = waitUntil([&] { return isViewable(environment, opened); }, 1500);
    }
    EXPECT_TRUE(shown) << "no window titled " << opened.toStdString() << " after clicks at x " << x << " in a window at " << window->geometry.x() << "," << window->geometry.y();
}

} // namespace

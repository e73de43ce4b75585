#pragma once

#include "sidebar/SidebarTestSupport.h"
#include "sidebar/SidebarViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace morwick::test {

// A file the sidebar asked to open, and whether in a new tab.
struct Opened {
    QString path;
    bool newTab;
    bool operator==(const Opened&) const = default;
};

// A shown sidebar beside a temporary folder, opening into a list.
class ShownSidebarFixture : public ::testing::Test {
protected:
    // The folder is made from `folderTemplate` (empty: in the temporary folder).
    explicit ShownSidebarFixture(const QString& folderTemplate = {}) : dir(folderTemplate) {}

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sidebar = std::make_unique<SidebarViewController>();
        sidebar->setWindowController(&window);
        sidebar->onOpenFile = [this](const QString& path, bool newTab) { opened.push_back({path, newTab}); };
        sidebar->view()->resize(300, 500);
        sidebar->view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sidebar->view()));
    }

    QString path(const QString& relative) const { return QDir::cleanPath(dir.filePath(relative)); }
    // An empty file at `relative`, its folders made first.
    QString file(const QString& relative) const
    {
        QDir(dir.path()).mkpath(QFileInfo(path(relative)).path());
        touch(path(relative));
        return path(relative);
    }

    QTemporaryDir dir;
    QObject window;
    std::unique_ptr<SidebarViewController> sidebar;
    std::vector<Opened> opened;
};

} // namespace morwick::test

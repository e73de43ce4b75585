#include "sidebar/FileTreeModel.h"

#include "sidebar/SidebarTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

using namespace morwick;
using morwick::test::bumpStamp;
using morwick::test::touch;

namespace {

QStringList rowNames(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    QStringList result;
    for (int row = 0; row < model.rowCount(parent); ++row)
        result << model.index(row, 0, parent).data().toString();
    return result;
}

class FileTreeModelTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(FileTreeModelTest, AMergeMovesInsertsAndRemovesRowsAndKeepsExpansionAndSelection)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("src")));
    touch(path(QStringLiteral("src/main.cpp")));
    touch(path(QStringLiteral("notes")));
    touch(path(QStringLiteral("b.txt")));
    touch(path(QStringLiteral("c.txt")));
    bumpStamp(dir.path());

    FileTreeModel model(FileNode::make(dir.path(), true));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QTreeView view;
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    if (model.canFetchMore({}))
        model.fetchMore({});
    ASSERT_EQ(rowNames(model), (QStringList{"src", "b.txt", "c.txt", "notes"}));
    const QModelIndex src = model.index(0, 0);
    view.expand(src);
    ASSERT_EQ(rowNames(model, src), QStringList{"main.cpp"});
    view.setCurrentIndex(model.index(1, 0)); // b.txt

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("notes"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("notes")));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("c.txt"))));
    touch(path(QStringLiteral("a.txt")));
    bumpStamp(dir.path());
    model.apply(FileNode::survey(model.root()->listedFolders()));

    EXPECT_EQ(rowNames(model), (QStringList{"notes", "src", "a.txt", "b.txt"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    const QModelIndex srcAfter = model.index(1, 0);
    EXPECT_TRUE(view.isExpanded(srcAfter));
    EXPECT_EQ(rowNames(model, srcAfter), QStringList{"main.cpp"});
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("b.txt"));
    EXPECT_TRUE(view.selectionModel()->isSelected(model.index(3, 0)));
    EXPECT_EQ(model.index(model.node(srcAfter)), srcAfter);
    EXPECT_EQ(model.parent(model.index(0, 0, srcAfter)), srcAfter);
}

TEST_F(FileTreeModelTest, LocalEditsReachTheViewThroughSync)
{
    FileTreeModel model(FileNode::make(dir.path(), true));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 0);
    FileNode* root = model.root().get();
    const FileNode::Ptr b = root->noteChildCreated(path(QStringLiteral("b.txt")), false);
    root->noteChildCreated(path(QStringLiteral("a.txt")), false);
    model.sync(root);
    EXPECT_EQ(rowNames(model), (QStringList{"a.txt", "b.txt"}));
    root->noteChildRenamed(b, path(QStringLiteral("0.txt")));
    model.sync(root);
    EXPECT_EQ(rowNames(model), (QStringList{"0.txt", "a.txt"}));
    root->noteChildRemoved(b.get());
    model.sync(root);
    EXPECT_EQ(rowNames(model), QStringList{"a.txt"});
}

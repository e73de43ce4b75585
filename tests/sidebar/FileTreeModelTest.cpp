/*
 * Runs the sidebar's tree model over real temporary folders and compares its rows with what was
 * put there. Each test wraps a FileNode for the folder in a FileTreeModel and makes sure the
 * root's rows are fetched before it reads them. Changes then reach the model in one of two ways: a
 * survey of the listed folders is handed to apply, or edits are noted on a FileNode and sync is
 * called for it. The tests share only a fixture that owns the temporary folder.
 */
#include "sidebar/FileTreeModel.h"

#include "sidebar/SidebarTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <memory>
#include <utility>

#include <unistd.h>

using namespace morwick;
using morwick::test::bumpStamp;
using morwick::test::touch;

namespace {

// Reads column 0 of a single level and never calls fetchMore, so callers see to it that the
// parent's rows are fetched first.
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
    // In Warning mode the tester only logs a broken model rule, so the expectations below still
    // have to catch wrong results.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QTreeView view;
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    // The shown view may have fetched the root already, hence the check before fetching.
    if (model.canFetchMore({}))
        model.fetchMore({});
    // Folders come before files and each group is in name order, which is why src precedes b.txt.
    ASSERT_EQ(rowNames(model), (QStringList{"src", "b.txt", "c.txt", "notes"}));
    const QModelIndex src = model.index(0, 0);
    view.expand(src);
    ASSERT_EQ(rowNames(model, src), QStringList{"main.cpp"});
    view.setCurrentIndex(model.index(1, 0)); // b.txt

    // The spies start after the first load, so they count only what the merge emits. A model reset
    // would make the view drop its expansion and selection.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // The name notes turns from a file into a folder, so it leaves the last row for the first,
    // while c.txt goes and a.txt arrives in the same merge.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("notes"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("notes")));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("c.txt"))));
    touch(path(QStringLiteral("a.txt")));
    bumpStamp(dir.path());
    model.apply(FileNode::survey(model.root()->listedFolders()));

    EXPECT_EQ(rowNames(model), (QStringList{"notes", "src", "a.txt", "b.txt"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    // The old src index was a plain one for row 0 and can't be used after the rows changed, so a
    // new one is taken at row 1.
    const QModelIndex srcAfter = model.index(1, 0);
    EXPECT_TRUE(view.isExpanded(srcAfter));
    EXPECT_EQ(rowNames(model, srcAfter), QStringList{"main.cpp"});
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("b.txt"));
    // The selection has to follow b.txt from row 1 to row 3.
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
    // Neither file is created on disk, so the rows can come only from these notes. The pointer to
    // b is kept because the rename and the removal below name that same node.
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

TEST_F(FileTreeModelTest, LinkRowsSayWhereTheyLead)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("b")));
    touch(path(QStringLiteral("b/x.txt")));
    // The targets are relative to the temporary folder: a real subfolder, the folder itself, and a
    // name that doesn't exist.
    for (const auto& [target, name] : {std::pair{"b", "sub"}, std::pair{".", "self"}, std::pair{"missing", "gone"}})
        ASSERT_EQ(::symlink(target, QFile::encodeName(path(QString::fromUtf8(name))).constData()), 0);
    FileTreeModel model(FileNode::make(dir.path(), true));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.fetchMore({});
    // Links that lead to folders sort among the folders, and the broken one comes after them like
    // a file.
    ASSERT_EQ(rowNames(model), (QStringList{"b", "self", "sub", "gone"}));
    const QModelIndex self = model.index(1, 0);
    const QModelIndex sub = model.index(2, 0);
    const QModelIndex gone = model.index(3, 0);

    EXPECT_TRUE(model.hasChildren(sub));
    if (model.canFetchMore(sub))
        model.fetchMore(sub);
    EXPECT_EQ(rowNames(model, sub), QStringList{"x.txt"});

    // A link back to the folder it is in shows nothing below it.
    EXPECT_FALSE(model.hasChildren(self));
    EXPECT_FALSE(model.canFetchMore(self));
    EXPECT_TRUE(model.flags(self).testFlag(Qt::ItemNeverHasChildren));

    EXPECT_FALSE(model.hasChildren(gone));
    EXPECT_EQ(gone.data(Qt::ToolTipRole).toString(), QStringLiteral("Broken link"));
    EXPECT_EQ(sub.data(Qt::ToolTipRole).toString(), path(QStringLiteral("sub")));
}

TEST_F(FileTreeModelTest, ANameThatIsNotUtf8ShowsReplacementCharactersAndDragsItsBytes)
{
    // The byte E9 followed by a dot is not valid UTF-8, so the name can't survive a plain decode
    // and encode.
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(dir.path())) + "/caf\xe9.txt";
    touch(NativePath::decode(bytes));
    FileTreeModel model(FileNode::make(dir.path(), true));
    model.fetchMore({});
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex row = model.index(0, 0);
    EXPECT_EQ(row.data().toString(), QStringLiteral("caf\uFFFD.txt"));
    // The displayed text has lost the byte, but the node's path must still give it back.
    EXPECT_EQ(NativePath::encode(model.node(row)->path()), bytes);

    // The caller owns what mimeData returns.
    std::unique_ptr<QMimeData> data(model.mimeData({row}));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->urls().size(), 1);
    // One escaped byte is expected; an é in UTF-8 would read %C3%A9.
    EXPECT_TRUE(data->urls()[0].toEncoded().endsWith("/caf%E9.txt")) << data->urls()[0].toEncoded().toStdString();
    EXPECT_EQ(NativePath::encode(NativePath::localPath(data->urls()[0])), bytes);
}

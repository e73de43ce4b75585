/*
 * Checks the sidebar's file tree against real folders in a temporary directory. A node reads its
 * folder when children() is first called and keeps that listing along with a stamp of the folder.
 * Changes made outside come in two steps: survey() compares the stamps from listedFolders() with
 * the disk and reads what changed, then adopt() merges the result into the tree and keeps the
 * nodes that still fit. The application's own edits skip the disk and go through the noteChild
 * methods. Links get their own fixture, since a link to a folder above must not make the tree
 * endless.
 */
#include "sidebar/FileNode.h"

#include "core/AppSettings.h"
#include "platform/NativePath.h"

#include "sidebar/SidebarTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

#include <unistd.h>

using namespace morwick;
using morwick::test::bumpStamp;
using morwick::test::touch;

namespace {

// Reduces nodes to their names, so that a whole listing, order included, can be compared with
// listed() in one step.
std::vector<QString> names(const std::vector<FileNode::Ptr>& nodes)
{
    std::vector<QString> result;
    for (const FileNode::Ptr& node : nodes)
        result.push_back(node->name());
    return result;
}

std::vector<QString> listed(std::initializer_list<const char*> items)
{
    std::vector<QString> result;
    for (const char* item : items)
        result.push_back(QString::fromUtf8(item));
    return result;
}

// Offers an empty directory that is deleted with the fixture. Tests name their entries relative to
// it and get full paths from path().
class FileNodeTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.filePath(relative); }
    void makeFolder(const QString& relative) { ASSERT_TRUE(QDir(dir.path()).mkpath(relative)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(FileNodeTest, ListsFoldersFirstThenNamesInNumericCaseInsensitiveOrder)
{
    for (const char* name : {"file10.txt", "B.txt", "a.txt", "file2.txt"})
        touch(path(QString::fromUtf8(name)));
    makeFolder(QStringLiteral("Zeta"));
    makeFolder(QStringLiteral("src"));
    const FileNode::Ptr root = FileNode::make(dir.path(), true);
    // Folders come first. Case is ignored, so "src" precedes "Zeta" and "a.txt" precedes "B.txt";
    // digits compare as numbers, so 2 comes before 10.
    EXPECT_EQ(names(root->children()), listed({"src", "Zeta", "a.txt", "B.txt", "file2.txt", "file10.txt"}));
    EXPECT_FALSE(root->cachedEmptyReason());
    EXPECT_TRUE(root->children()[0]->isDirectory());
    EXPECT_FALSE(root->children()[2]->isDirectory());
}

TEST_F(FileNodeTest, SortIsStableForNamesThatCompareTheSame)
{
    std::vector<FileNode::Ptr> nodes{FileNode::make(QStringLiteral("/x/Readme"), false),
        FileNode::make(QStringLiteral("/y/README"), false), FileNode::make(QStringLiteral("/z/readme"), false)};
    const std::vector<FileNode::Ptr> before = nodes;
    FileNode::sortInTreeOrder(nodes);
    // The vectors hold pointers, so this compares identity and not names: three names that differ
    // only in case must stay in the order they came in.
    EXPECT_EQ(nodes, before);
}

TEST_F(FileNodeTest, EmptyReasons)
{
    makeFolder(QStringLiteral("hiddenOnly"));
    touch(path(QStringLiteral("hiddenOnly/.gitignore")));
    touch(path(QStringLiteral("hiddenOnly/.DS_Store")));
    makeFolder(QStringLiteral("empty"));
    makeFolder(QStringLiteral("filtered"));
    touch(path(QStringLiteral("filtered/archive.zip")));
    makeFolder(QStringLiteral("closed"));
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("closed"))).constData(), 0), 0);

    auto reasonOf = [this](const char* folder) {
        // The call to children() does the listing; the reason can be read only afterwards, as it
        // is a by-product of that listing.
        const FileNode::Ptr node = FileNode::make(path(QString::fromUtf8(folder)), true);
        EXPECT_TRUE(node->children().empty()) << folder;
        return node->cachedEmptyReason();
    };
    // Filtered means that the folder has entries but none may be shown, which is to be told apart
    // from a folder with nothing in it. Hidden files and files of a kind not displayed both lead
    // to it.
    EXPECT_EQ(reasonOf("hiddenOnly"), FileNode::EmptyReason::filtered);
    EXPECT_EQ(reasonOf("empty"), FileNode::EmptyReason::empty);
    EXPECT_EQ(reasonOf("filtered"), FileNode::EmptyReason::filtered);
    if (::geteuid() != 0) { // the superuser opens any folder
        EXPECT_EQ(reasonOf("closed"), FileNode::EmptyReason::unreadable);
    }
    EXPECT_EQ(reasonOf("missing"), FileNode::EmptyReason::unreadable);

    // The same folder now shows both entries, so the earlier reason came from the setting and not
    // from the files' kinds.
    AppSettings::setShowHiddenFiles(true);
    const FileNode::Ptr shown = FileNode::make(path(QStringLiteral("hiddenOnly")), true);
    EXPECT_EQ(names(shown->children()), listed({".DS_Store", ".gitignore"}));
    EXPECT_FALSE(shown->cachedEmptyReason());
}

TEST_F(FileNodeTest, AFileNodeListsAsUnreadable)
{
    touch(path(QStringLiteral("notes")));
    const FileNode::Ptr file = FileNode::make(path(QStringLiteral("notes")), false);
    EXPECT_TRUE(file->children().empty());
    // A file has no entries to read, and reports this as unreadable rather than empty.
    EXPECT_EQ(file->cachedEmptyReason(), FileNode::EmptyReason::unreadable);
}

struct DisplayableCase {
    const char* name;
    bool shown;
};

class DisplayableFileTest : public ::testing::TestWithParam<DisplayableCase> {};

TEST_P(DisplayableFileTest, DecidesByExtension)
{
    // The decision needs the path alone; nothing has to exist at /p/.
    EXPECT_EQ(FileNode::isDisplayableFile(QStringLiteral("/p/") + QString::fromUtf8(GetParam().name)), GetParam().shown)
        << GetParam().name;
}

// An extension nobody knows, such as xyz123, is shown, and so is a name without one; being unknown
// is no reason to hide a file. The name .zshrc passes as well, because hiding dot files is a
// separate matter that depends on the setting.
INSTANTIATE_TEST_SUITE_P(FileNode, DisplayableFileTest,
    ::testing::Values(DisplayableCase{"notes", true}, DisplayableCase{".zshrc", true}, DisplayableCase{"script.py", true},
        DisplayableCase{"photo.PNG", true}, DisplayableCase{"data.xyz123", true}, DisplayableCase{"notes.txt", true},
        DisplayableCase{"page.rst", true}, DisplayableCase{"archive.zip", false}, DisplayableCase{"Report.docx", false},
        DisplayableCase{"library.so", false}));

// A folder with every kind of link:
//   a/inner.txt, a/up -> .., a/self -> ., a/sub -> ../b (a folder beside a),
//   a/gone -> missing.txt, a/alias.txt -> inner.txt
//   b/x.txt, b/back -> ../a
class FileNodeLinkTest : public FileNodeTest {
protected:
    // The folders and links must exist before a test lists the root. The link targets are
    // relative, so each is resolved from the folder that holds the link: "../b" inside a leads to
    // the b beside it.
    void SetUp() override
    {
        makeFolder(QStringLiteral("a"));
        makeFolder(QStringLiteral("b"));
        touch(path(QStringLiteral("a/inner.txt")));
        touch(path(QStringLiteral("b/x.txt")));
        link("..", "a/up");
        link(".", "a/self");
        link("../b", "a/sub");
        link("missing.txt", "a/gone");
        link("inner.txt", "a/alias.txt");
        link("../a", "b/back");
        root = FileNode::make(dir.path(), true);
    }
    void link(const char* target, const char* at)
    {
        // Creating a symbolic link does not require its target to exist, which is how a/gone can
        // be made broken from the start.
        ASSERT_EQ(::symlink(target, QFile::encodeName(path(QString::fromUtf8(at))).constData()), 0) << at;
    }
    // Finds an entry by name and lists the folder if that has not happened yet. A missing name is
    // recorded as a failure and a dummy node is returned, because ASSERT macros cannot be used in
    // a function that returns a value.
    FileNode::Ptr child(const FileNode::Ptr& folder, const char* name)
    {
        for (const FileNode::Ptr& node : folder->children()) {
            if (node->name() == QString::fromUtf8(name))
                return node;
        }
        ADD_FAILURE() << "no " << name << " in " << folder->path().toStdString();
        return FileNode::make(QStringLiteral("/nothing"), false);
    }
    FileNode::Ptr root;
};

struct LinkCase {
    const char* folder;
    const char* name;
    bool isDirectory;
    FileNode::Link link;
};

// GoogleTest prints the parameter of a failed case with this instead of its raw bytes. It is found
// through the type of its argument, so it has to stay in the same namespace as LinkCase.
std::ostream& operator<<(std::ostream& out, const LinkCase& row) { return out << row.folder << "/" << row.name; }

class FileNodeLinkKindTest : public FileNodeLinkTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FileNodeLinkKindTest, ALinkIsListedAsWhatItLeadsTo)
{
    const LinkCase& row = GetParam();
    FileNode::Ptr folder = root;
    // Walks down from the root one name at a time, since a link's kind depends on the folders
    // passed on the way and not on its target alone. The same link "back" is a folder under b, but
    // an ancestor under a/sub.
    for (const QString& step : QString::fromUtf8(row.folder).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        folder = child(folder, step.toUtf8().constData());
    const FileNode::Ptr node = child(folder, row.name);
    EXPECT_EQ(node->isDirectory(), row.isDirectory);
    EXPECT_EQ(node->link(), row.link);
    // A link to an ancestor still counts as a directory for display, yet it may not be opened.
    EXPECT_EQ(node->canList(), row.isDirectory && row.link != FileNode::Link::ancestor);
}

// A link to a file is listed like the file itself, with no link kind. A broken link is not a
// directory, as there is nothing it leads to.
INSTANTIATE_TEST_SUITE_P(Table, FileNodeLinkKindTest,
    ::testing::Values(LinkCase{"a", "sub", true, FileNode::Link::folder},
        // Back to the folder that holds it, or one above: never read.
        LinkCase{"a", "self", true, FileNode::Link::ancestor}, LinkCase{"a", "up", true, FileNode::Link::ancestor},
        LinkCase{"a", "gone", false, FileNode::Link::broken}, LinkCase{"a", "alias.txt", false, FileNode::Link::none},
        LinkCase{"a", "inner.txt", false, FileNode::Link::none},
        // b/back leads to a, which is no folder above b ...
        LinkCase{"b", "back", true, FileNode::Link::folder},
        // ... but under a/sub it leads back to a, above it.
        LinkCase{"a/sub", "back", true, FileNode::Link::ancestor},
        // And a/sub reached again through b/back leads to b, above it.
        LinkCase{"b/back", "sub", true, FileNode::Link::ancestor}));

TEST_F(FileNodeLinkTest, ALinkedFolderListsItsTargetAndEveryWalkEnds)
{
    const FileNode::Ptr a = child(root, "a");
    // Linked folders sort among the real folders, while the broken link takes its place among the
    // files.
    EXPECT_EQ(names(a->children()), listed({"self", "sub", "up", "alias.txt", "gone", "inner.txt"}));
    EXPECT_EQ(names(child(a, "sub")->children()), listed({"back", "x.txt"}));
    const FileNode::Ptr self = child(a, "self");
    // Asking an ancestor link for its children is allowed. It gives an empty list with the reason
    // empty, so callers need no special case.
    EXPECT_TRUE(self->children().empty());
    EXPECT_EQ(self->cachedEmptyReason(), FileNode::EmptyReason::empty);

    // Listing every folder that can be listed ends.
    int count = 0;
    std::function<void(const FileNode::Ptr&)> walk = [&](const FileNode::Ptr& node) {
        // The limit ends a runaway walk: beyond it a call records a failure and returns without
        // going deeper.
        ASSERT_LT(++count, 100) << node->path().toStdString();
        if (node->canList()) {
            for (const FileNode::Ptr& each : node->children())
                walk(each);
        }
    };
    walk(root);
    // The root is 1. Folder a adds itself, its 6 entries and the 2 under a/sub, which makes 9.
    // Folder b adds itself, its 2 entries and the 6 under b/back, also 9. The ancestor links are
    // counted but not entered, so the sum is 19.
    EXPECT_EQ(count, 19);

    // A path through a linked folder can be found, but one through an ancestor link cannot,
    // although the file exists on disk.
    EXPECT_TRUE(root->pathTo(path(QStringLiteral("a/sub/x.txt"))));
    EXPECT_FALSE(root->pathTo(path(QStringLiteral("a/up/a/inner.txt"))));
    // A link back into its ancestors is never surveyed.
    for (const auto& [folder, stamp] : root->listedFolders())
        EXPECT_FALSE(folder.endsWith(QLatin1String("/self")) || folder.endsWith(QLatin1String("/up"))) << folder.toStdString();
}

TEST_F(FileNodeLinkTest, ALinkThatBreaksIsANewNodeAfterTheSurvey)
{
    const FileNode::Ptr a = child(root, "a");
    const FileNode::Ptr sub = child(a, "sub");
    ASSERT_TRUE(QDir(path(QStringLiteral("b"))).removeRecursively());
    // Removing b changes nothing inside a, where the link itself stays. Without a new stamp the
    // survey would see no reason to read a again.
    bumpStamp(path(QStringLiteral("a")));
    root->adopt(FileNode::survey(root->listedFolders()));
    const FileNode::Ptr after = child(a, "sub");
    // The link turned from a directory into a broken link, so the old node must not be reused. As
    // sub still holds the old node, the new one cannot happen to have the same address.
    EXPECT_NE(after, sub);
    EXPECT_EQ(after->link(), FileNode::Link::broken);
    EXPECT_FALSE(after->isDirectory());
}

TEST_F(FileNodeTest, ANameThatIsNotUtf8KeepsItsBytes)
{
    // The byte E9 is an é in Latin-1 but not valid UTF-8 when a full stop follows it. File names
    // on Linux are plain bytes, so such a name can occur.
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
    touch(NativePath::decode(bytes));
    const FileNode::Ptr root = FileNode::make(dir.path(), true);
    ASSERT_EQ(root->children().size(), 1u);
    // The node's path must lead back to the exact bytes, or the file could not be opened. The
    // replacement character belongs to the displayed form only.
    EXPECT_EQ(NativePath::encode(root->children()[0]->path()), bytes);
    EXPECT_EQ(NativePath::displayed(root->children()[0]->name()), QStringLiteral("caf\uFFFD.txt"));
}

TEST_F(FileNodeTest, PathToWalksDownListingCollapsedFolders)
{
    makeFolder(QStringLiteral("b/deep"));
    makeFolder(QStringLiteral("bc"));
    touch(path(QStringLiteral("b/deep/x.txt")));
    touch(path(QStringLiteral("bc/x.txt")));
    const FileNode::Ptr b = FileNode::make(path(QStringLiteral("b")), true);
    // The path of bc starts with the same text as that of b, so comparing prefixes is not enough;
    // the match has to end at a slash.
    EXPECT_FALSE(b->pathTo(path(QStringLiteral("bc/x.txt"))));
    // A trailing slash is accepted, and the chain for the node's own path consists of that node
    // alone.
    const auto self = b->pathTo(path(QStringLiteral("b/")));
    ASSERT_TRUE(self);
    ASSERT_EQ(self->size(), 1u);
    EXPECT_EQ((*self)[0], b);
    // The chain runs from the starting node to the target, both included: b, deep and x.txt.
    // Folder deep had not been listed before, so the search has to list it on the way.
    const auto chain = b->pathTo(path(QStringLiteral("b/deep/x.txt")));
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->size(), 3u);
    EXPECT_EQ((*chain)[1]->name(), QStringLiteral("deep"));
    EXPECT_TRUE((*chain)[1]->isListed());
    EXPECT_EQ((*chain)[2]->name(), QStringLiteral("x.txt"));
    // A path that goes on below a file has no chain, even though its first part exists.
    EXPECT_FALSE(b->pathTo(path(QStringLiteral("b/deep/x.txt/y"))));
}

TEST_F(FileNodeTest, MergeAfterAnOutsideChangeKeepsNodeIdentity)
{
    makeFolder(QStringLiteral("src/inner"));
    touch(path(QStringLiteral("src/inner/deep.txt")));
    touch(path(QStringLiteral("notes")));
    touch(path(QStringLiteral("b.txt")));
    // Stamped before the listing and again after the changes, so the two stamps differ even if
    // everything happens within one clock tick.
    bumpStamp(dir.path());
    const FileNode::Ptr root = FileNode::make(dir.path(), true);
    // A copy, not a reference: adopting a survey changes the root's children, and the old nodes
    // are needed for comparison afterwards.
    const std::vector<FileNode::Ptr> before = root->children();
    const FileNode::Ptr src = before[0];
    (void)src->children();

    // Another program: notes becomes a folder, a.txt appears.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("notes"))));
    makeFolder(QStringLiteral("notes"));
    touch(path(QStringLiteral("a.txt")));
    bumpStamp(dir.path());

    // The survey works from paths and stamps without touching a node; the tree changes only in
    // adopt(), which returns the folders whose listing changed.
    const FileNode::DiskSurvey survey = FileNode::survey(root->listedFolders());
    EXPECT_EQ(survey.listings.size(), 1); // src did not change
    const std::vector<FileNode*> changed = root->adopt(survey);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], root.get());
    const std::vector<FileNode::Ptr>& after = root->children();
    EXPECT_EQ(names(after), listed({"notes", "src", "a.txt", "b.txt"}));
    // Keeping the same node keeps what hangs on it: src remains listed, so its contents need not
    // be read again.
    EXPECT_EQ(after[1], src);
    EXPECT_TRUE(src->isListed());
    ASSERT_EQ(names(before), listed({"src", "b.txt", "notes"}));
    // The new file moved b.txt from index 1 to index 3, but it is still the same node.
    EXPECT_EQ(after[3], before[1]); // b.txt
    EXPECT_TRUE(after[0]->isDirectory()); // notes, now a folder: a new node
    EXPECT_NE(after[0], before[2]);

    // The same survey again finds the node's stamp moved on and is dropped.
    EXPECT_TRUE(root->adopt(survey).empty());
    EXPECT_TRUE(FileNode::survey(root->listedFolders()).listings.isEmpty());
}

TEST_F(FileNodeTest, AListingUnderAnOldNameIsNotApplied)
{
    makeFolder(QStringLiteral("old"));
    bumpStamp(path(QStringLiteral("old")));
    const FileNode::Ptr root = FileNode::make(dir.path(), true);
    const FileNode::Ptr old = root->children()[0];
    (void)old->children();
    touch(path(QStringLiteral("old/new.txt")));
    bumpStamp(path(QStringLiteral("old")));
    const FileNode::DiskSurvey survey = FileNode::survey(root->listedFolders());
    // The survey was taken under the old path, and the node has another path by the time it is
    // adopted. The listing matches no node any more and is dropped, so new.txt does not appear.
    root->noteChildRenamed(old, path(QStringLiteral("renamed")));
    EXPECT_TRUE(root->adopt(survey).empty());
    EXPECT_TRUE(old->children().empty());
}

// A rename within one clock tick leaves the folder's stamp as it was; a
// folder named as changed is read all the same.
TEST_F(FileNodeTest, AFolderNamedAsChangedIsReadAgainWhateverItsStamp)
{
    touch(path(QStringLiteral("a.txt")));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt"))));
    // The stamp as the folder has it now, as if taken within the same tick.
    const FileNode::ListedFolder listed{dir.path(), DiskStamp::forDirectory(dir.path())};
    // The stamp is equal, so the survey skips the folder although the caller may hold an outdated
    // listing.
    EXPECT_TRUE(FileNode::survey({listed}).listings.isEmpty());
    // The second argument names folders to read regardless of their stamp.
    const FileNode::DiskSurvey survey = FileNode::survey({listed}, {dir.path()});
    ASSERT_EQ(survey.listings.size(), 1);
    EXPECT_EQ(survey.listings.value(dir.path()).nodes.size(), 1u);
    EXPECT_EQ(survey.listings.value(dir.path()).nodes[0]->name(), QStringLiteral("b.txt"));
}

TEST_F(FileNodeTest, AVanishedFolderIsReadAsUnreadable)
{
    makeFolder(QStringLiteral("gone"));
    touch(path(QStringLiteral("gone/x.txt")));
    const FileNode::Ptr gone = FileNode::make(path(QStringLiteral("gone")), true);
    EXPECT_EQ(gone->children().size(), 1u);
    ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());
    // A folder that is gone counts as changed and gets a listing like any other, one with no
    // entries and no stamp. The node itself stays until its parent is read again.
    const std::vector<FileNode*> changed = gone->adopt(FileNode::survey(gone->listedFolders()));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(gone->children().empty());
    EXPECT_EQ(gone->cachedEmptyReason(), FileNode::EmptyReason::unreadable);
    EXPECT_FALSE(gone->stamp());
}

TEST_F(FileNodeTest, LocalEditsKeepTreeOrderAndEmptyReason)
{
    makeFolder(QStringLiteral("f"));
    const FileNode::Ptr folder = FileNode::make(path(QStringLiteral("f")), true);
    const FileNode::Ptr unlisted = FileNode::make(dir.path(), true);
    // The node is returned even though the parent has not been listed. The parent stays unlisted,
    // so one noted child is not mistaken for its complete contents.
    const FileNode::Ptr made = unlisted->noteChildCreated(path(QStringLiteral("z.txt")), false);
    EXPECT_FALSE(unlisted->isListed());
    EXPECT_EQ(made->path(), path(QStringLiteral("z.txt")));

    EXPECT_TRUE(folder->children().empty());
    EXPECT_EQ(folder->cachedEmptyReason(), FileNode::EmptyReason::empty);
    // No such file is created on disk: these calls edit the stored listing, and children() goes on
    // answering from it without reading the folder again.
    const FileNode::Ptr b = folder->noteChildCreated(path(QStringLiteral("f/b.txt")), false);
    EXPECT_FALSE(folder->cachedEmptyReason());
    const FileNode::Ptr sub = folder->noteChildCreated(path(QStringLiteral("f/sub")), true);
    const FileNode::Ptr a = folder->noteChildCreated(path(QStringLiteral("f/a.txt")), false);
    // New nodes are put in their sorted place, not at the end: the folder first, then a before b,
    // although b was added first.
    EXPECT_EQ(folder->children(), (std::vector<FileNode::Ptr>{sub, a, b}));

    (void)sub->children();
    const FileNode::Ptr inner = sub->noteChildCreated(path(QStringLiteral("f/sub/in.txt")), false);
    folder->noteChildRenamed(sub, path(QStringLiteral("f/zsub")));
    // Renaming a folder also rewrites the paths of the nodes below it.
    EXPECT_EQ(inner->path(), path(QStringLiteral("f/zsub/in.txt")));
    folder->noteChildRenamed(a, path(QStringLiteral("f/c.txt")));
    // The node a is now called c.txt and so moves behind b.txt; it remains the same node.
    EXPECT_EQ(folder->children(), (std::vector<FileNode::Ptr>{sub, b, a}));

    sub->noteChildRemoved(inner.get());
    // Taking out the last child brings back the reason that was cleared when the first one was
    // added.
    EXPECT_EQ(sub->cachedEmptyReason(), FileNode::EmptyReason::empty);
    sub->noteChildAdopted(b, path(QStringLiteral("f/zsub/b.txt")));
    // By now b already carries its new path under zsub, so the old parent has to find it by
    // identity and not by path. The local b keeps the node alive during the move.
    folder->noteChildRemoved(b.get());
    EXPECT_EQ(sub->children(), std::vector<FileNode::Ptr>{b});
    EXPECT_FALSE(sub->cachedEmptyReason());
    EXPECT_EQ(b->path(), path(QStringLiteral("f/zsub/b.txt")));
    EXPECT_EQ(folder->children(), (std::vector<FileNode::Ptr>{sub, a}));
}

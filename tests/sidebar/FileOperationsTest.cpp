/*
 * Exercises FileOperations on real files inside a temporary directory, and
 * FileOperationRules::dropOperation as a pure decision table. The fixture's helpers build a small
 * tree and hand back cleaned absolute paths. A test then runs an operation, catches any
 * FileOperationError through refusalOf, and reads the disk again to see that a refusal changed
 * nothing. Error codes separate the refusals: 1 for an invalid name, 2 for a taken name, 3 for an
 * impossible destination. Prompts are answered through the Prompter script, which is state shared
 * beyond a single test and is therefore cleared in TearDown.
 */
#include "sidebar/FileOperations.h"

#include "platform/Prompter.h"

#include "sidebar/SidebarTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <unistd.h>

using namespace morwick;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own empty
// directory and may reuse names such as a.txt freely.
class FileOperationsTest : public ::testing::Test {
protected:
    // The script outlives the fixture object, and a test may install a lambda that captures its
    // locals by reference. Clearing it here keeps a later prompt from calling into a dead stack
    // frame.
    void TearDown() override { Prompter::setScript({}); }

    // Cleaned so that results can be compared as plain strings with the paths FileOperations
    // returns. An empty argument gives the temporary directory itself, which is how
    // entries(QString()) lists the top level.
    QString path(const QString& relative) const { return QDir::cleanPath(dir.filePath(relative)); }
    // Creates missing parent folders, so "a/b/x.txt" sets up the whole chain in one call. An
    // existing file is truncated. The data is flushed when `out` is destroyed on return, so later
    // reads see it.
    QString write(const QString& relative, const QByteArray& contents = {})
    {
        const QString file = path(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
        return file;
    }
    QString folder(const QString& relative)
    {
        EXPECT_TRUE(QDir().mkpath(path(relative)));
        return path(relative);
    }
    static QByteArray read(const QString& file)
    {
        QFile in(file);
        // The marker text makes a missing file differ from an empty one; a plain empty result
        // would let a comparison with empty contents pass for a file that is gone.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }
    QStringList entries(const QString& relative) const
    {
        // Hidden and System are included so that dotfiles, sockets and dangling links show up too;
        // a stray leftover of those kinds would otherwise go unnoticed. Sorting by name makes the
        // list comparable with a fixed one.
        return QDir(path(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Runs `operation` and answers the refusal it threw.
    template<typename Operation>
    static std::optional<FileOperationError> refusalOf(Operation operation)
    {
        // Only FileOperationError is turned into a value; any other exception escapes and fails
        // the test. An empty optional means the operation finished, so callers assert on the
        // result before dereferencing it.
        try {
            operation();
        } catch (const FileOperationError& error) {
            return error;
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
};

// ---------------------------------------------------------------- create

TEST_F(FileOperationsTest, CreatesAnEmptyFileAndAFolder)
{
    // The spaces around the name are typed on purpose: the returned path must end in "notes.md",
    // so the name is trimmed before the file is made.
    const QString file = FileOperations::createEntry(QStringLiteral(" notes.md "), false, dir.path());
    EXPECT_EQ(file, path(QStringLiteral("notes.md")));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);
    const QString sub = FileOperations::createEntry(QStringLiteral("src"), true, dir.path());
    EXPECT_TRUE(QFileInfo(sub).isDir());
}

TEST_F(FileOperationsTest, CreatingOverAnExistingFileRefusesAndKeepsItsText)
{
    const QString file = write(QStringLiteral("notes.md"), "keep");
    const auto refusal = refusalOf([&] { FileOperations::createEntry(QStringLiteral("notes.md"), false, dir.path()); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->domain(), QStringLiteral("Morwick"));
    EXPECT_EQ(refusal->code(), 2);
    EXPECT_EQ(refusal->errorDescription(), QStringLiteral("“notes.md” already exists in this folder."));
    EXPECT_EQ(read(file), QByteArray("keep"));
    // Asking for a folder this time: the name is taken whatever kind of item holds it, so a file
    // blocks a folder as well.
    EXPECT_TRUE(refusalOf([&] { FileOperations::createEntry(QStringLiteral("notes.md"), true, dir.path()); }));
}

class InvalidNameTest : public FileOperationsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InvalidNameTest, QuotesTheNameAsTypedAndChangesNothing)
{
    const QString typed = QString::fromUtf8(GetParam());
    const QString file = write(QStringLiteral("a.txt"), "a");
    // The message quotes the raw input, not a trimmed form, so three typed spaces appear as three
    // spaces between the quotation marks.
    const QString expected = QStringLiteral("“") + typed + QStringLiteral("” isn’t a valid name.");
    // Both operations run while this list is being built, before the first pass of the loop. The
    // directory check after the loop therefore covers the create and the rename together.
    for (const auto& refusal : {refusalOf([&] { FileOperations::createEntry(typed, false, dir.path()); }),
             refusalOf([&] { FileOperations::rename(file, typed); })}) {
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->code(), 1);
        EXPECT_EQ(refusal->errorDescription(), expected);
    }
    EXPECT_EQ(entries(QString()), QStringList{QStringLiteral("a.txt")});
}

// The two dot names already mean the folder and its parent, "a/b" would reach into another folder,
// and the blank name is empty once trimmed.
INSTANTIATE_TEST_SUITE_P(Names, InvalidNameTest, ::testing::Values("..", ".", "a/b", "   ", ""));

TEST_F(FileOperationsTest, TheFirstFreeUntitledNameCountsFromTwo)
{
    write(QStringLiteral("untitled"));
    write(QStringLiteral("untitled 2"));
    folder(QStringLiteral("untitled folder"));
    // "untitled" and "untitled 2" are taken, so the count goes on to 3. The folder series is
    // counted apart: only "untitled folder" itself exists, so its first free number is 2.
    EXPECT_EQ(FileOperations::unusedName(QStringLiteral("untitled"), dir.path()), QStringLiteral("untitled 3"));
    EXPECT_EQ(FileOperations::unusedName(QStringLiteral("untitled folder"), dir.path()), QStringLiteral("untitled folder 2"));
}

// ---------------------------------------------------------------- rename

TEST_F(FileOperationsTest, RenamingToTheSameNameTouchesNothing)
{
    const QString file = write(QStringLiteral("a.txt"), "a");
    // The name is taken, but by the item itself, so this must succeed instead of giving the code 2
    // refusal that a sibling's name causes. The padded form below is trimmed first and ends up as
    // the same case.
    EXPECT_EQ(FileOperations::rename(file, QStringLiteral("a.txt")), file);
    EXPECT_EQ(FileOperations::rename(file, QStringLiteral("  a.txt ")), file);
    EXPECT_EQ(read(file), QByteArray("a"));
}

TEST_F(FileOperationsTest, RenameMovesTheItemWithinItsFolder)
{
    const QString file = write(QStringLiteral("src/a.txt"), "a");
    // The new name is a bare name, not a path; the result stays in the parent of the renamed item.
    // Renaming a folder carries its contents along, as the read of lib/a.txt shows.
    const QString renamed = FileOperations::rename(path(QStringLiteral("src")), QStringLiteral("lib"));
    EXPECT_EQ(renamed, path(QStringLiteral("lib")));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(read(path(QStringLiteral("lib/a.txt"))), QByteArray("a"));
}

TEST_F(FileOperationsTest, NamesThatDifferOnlyInCaseAreTwoItemsAndBothStay)
{
    // Needs a case-sensitive file system. On one that ignores case, the second write would
    // truncate the first file and the check for "upper" would fail.
    const QString upper = write(QStringLiteral("Notes.md"), "upper");
    const QString lower = write(QStringLiteral("notes.md"), "lower");
    const auto refusal = refusalOf([&] { FileOperations::rename(upper, QStringLiteral(" notes.md")); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->code(), 2);
    EXPECT_EQ(refusal->errorDescription(), QStringLiteral("“notes.md” already exists in this folder."));
    EXPECT_EQ(read(upper), QByteArray("upper"));
    EXPECT_EQ(read(lower), QByteArray("lower"));

    // Moving one of them where the other's twin lives keeps both as well.
    const QString other = write(QStringLiteral("other/notes.md"), "other");
    // The destination already holds "notes.md", which does not clash with "Notes.md", so the move
    // goes through and both files keep their own text.
    const QString moved = FileOperations::move(upper, path(QStringLiteral("other")));
    EXPECT_EQ(moved, path(QStringLiteral("other/Notes.md")));
    EXPECT_EQ(read(moved), QByteArray("upper"));
    EXPECT_EQ(read(other), QByteArray("other"));
}

TEST_F(FileOperationsTest, RenamingOntoASiblingRefusesAndReplacesNothing)
{
    const QString a = write(QStringLiteral("a.txt"), "a");
    const QString b = write(QStringLiteral("b.txt"), "b");
    // A plain POSIX rename replaces an existing target without a word, so the refusal has to come
    // from a check on the name. Both files are read afterwards to prove neither was lost.
    const auto refusal = refusalOf([&] { FileOperations::rename(a, QStringLiteral("b.txt")); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->code(), 2);
    EXPECT_EQ(read(a), QByteArray("a"));
    EXPECT_EQ(read(b), QByteArray("b"));
}

// ---------------------------------------------------------------- move

TEST_F(FileOperationsTest, AFolderIsNeverMovedIntoItselfOrBelowItself)
{
    write(QStringLiteral("a/b/x.txt"), "x");
    // Covers the folder itself and a folder below it. The canMove and canCopy predicates must give
    // the same verdict as the operations.
    for (const QString& destination : {path(QStringLiteral("a")), path(QStringLiteral("a/b"))}) {
        const auto refusal = refusalOf([&] { FileOperations::move(path(QStringLiteral("a")), destination); });
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->code(), 3);
        EXPECT_EQ(refusal->errorDescription(), QStringLiteral("A folder can’t be moved into itself."));
        EXPECT_FALSE(FileOperations::canMove(path(QStringLiteral("a")), destination));
        EXPECT_FALSE(FileOperations::canCopy(path(QStringLiteral("a")), destination));
    }
    // Also when the subfolder is reached through a link.
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("a/b"))).constData(), QFile::encodeName(path(QStringLiteral("link"))).constData()), 0);
    // The link's path does not begin with the path of "a", so comparing path text would miss this
    // case; the destination has to be resolved to a/b first. Copying is refused too, since the
    // copy would land inside its own source.
    EXPECT_TRUE(refusalOf([&] { FileOperations::move(path(QStringLiteral("a")), path(QStringLiteral("link"))); }));
    EXPECT_TRUE(refusalOf([&] { FileOperations::copy(path(QStringLiteral("a")), path(QStringLiteral("link"))); }));
    EXPECT_EQ(read(path(QStringLiteral("a/b/x.txt"))), QByteArray("x"));
    EXPECT_EQ(entries(QString()), (QStringList{QStringLiteral("a"), QStringLiteral("link")}));
}

TEST_F(FileOperationsTest, AMoveOntoATakenNameRefusesAndReplacesNothing)
{
    const QString source = write(QStringLiteral("a/x.txt"), "moving");
    const QString kept = write(QStringLiteral("b/x.txt"), "kept");
    EXPECT_FALSE(FileOperations::canMove(source, path(QStringLiteral("b"))));
    const auto refusal = refusalOf([&] { FileOperations::move(source, path(QStringLiteral("b"))); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->code(), 2);
    EXPECT_EQ(refusal->errorDescription(), QStringLiteral("“x.txt” already exists in this folder."));
    EXPECT_EQ(read(source), QByteArray("moving"));
    EXPECT_EQ(read(kept), QByteArray("kept"));
}

TEST_F(FileOperationsTest, AMoveIntoTheHoldingFolderOrAFileIsRefused)
{
    const QString source = write(QStringLiteral("a/x.txt"));
    const QString file = write(QStringLiteral("y.txt"));
    // The file's own folder counts as an impossible destination for a move, code 3 with its own
    // wording, and not as a taken name, although an item called x.txt is there. A copy to the same
    // place gives code 2 instead.
    const auto same = refusalOf([&] { FileOperations::move(source, path(QStringLiteral("a"))); });
    ASSERT_TRUE(same);
    EXPECT_EQ(same->code(), 3);
    EXPECT_EQ(same->errorDescription(), QStringLiteral("“x.txt” is already in this folder."));
    const auto notFolder = refusalOf([&] { FileOperations::move(source, file); });
    ASSERT_TRUE(notFolder);
    EXPECT_EQ(notFolder->code(), 3);
    EXPECT_EQ(notFolder->errorDescription(), QStringLiteral("“y.txt” isn’t a folder."));
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(FileOperationsTest, AMovedFolderTakesItsContentsAndLinksStayLinks)
{
    write(QStringLiteral("a/x.txt"), "x");
    // The link target is relative, so it is resolved from wherever the link sits. After the move
    // it must lead to b/a/x.txt, which holds only if the link was carried over as a link with its
    // text unchanged.
    ASSERT_EQ(::symlink("x.txt", QFile::encodeName(path(QStringLiteral("a/link"))).constData()), 0);
    folder(QStringLiteral("b"));
    EXPECT_TRUE(FileOperations::canMove(path(QStringLiteral("a")), path(QStringLiteral("b"))));
    const QString moved = FileOperations::move(path(QStringLiteral("a")), path(QStringLiteral("b")));
    EXPECT_EQ(moved, path(QStringLiteral("b/a")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a"))));
    EXPECT_EQ(read(path(QStringLiteral("b/a/x.txt"))), QByteArray("x"));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("b/a/link"))).symLinkTarget(), path(QStringLiteral("b/a/x.txt")));
}

// ---------------------------------------------------------------- copy

TEST_F(FileOperationsTest, ACopyKeepsContentsModesAndLinksAsLinks)
{
    write(QStringLiteral("a/x.sh"), "#!/bin/sh\n");
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("a/x.sh")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // "../outside" is never created, so a copy that followed the link would find nothing to read.
    // Only recreating the link itself can work.
    ASSERT_EQ(::symlink("../outside", QFile::encodeName(path(QStringLiteral("a/dangling"))).constData()), 0);
    folder(QStringLiteral("b"));
    const QString copied = FileOperations::copy(path(QStringLiteral("a")), path(QStringLiteral("b")));
    EXPECT_EQ(copied, path(QStringLiteral("b/a")));
    EXPECT_EQ(read(path(QStringLiteral("b/a/x.sh"))), QByteArray("#!/bin/sh\n"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("b/a/x.sh"))).isExecutable());
    // readlink adds no terminating zero. The buffer starts zeroed and one byte is held back, so
    // the result is a valid C string for the comparison. Reading the raw text matters, as
    // symLinkTarget would return an absolute path.
    char target[64] = {};
    ASSERT_GT(::readlink(QFile::encodeName(path(QStringLiteral("b/a/dangling"))).constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "../outside");
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a/x.sh"))));
}

TEST_F(FileOperationsTest, ACopyIntoItsOwnFolderOrOntoATakenNameIsRefused)
{
    const QString source = write(QStringLiteral("a/x.txt"), "x");
    const QString taken = write(QStringLiteral("b/x.txt"), "b");
    // For a copy, the source's own folder is simply a place where the name is taken, by the source
    // itself, so both destinations give code 2 and no numbered duplicate appears.
    for (const QString& destination : {path(QStringLiteral("a")), path(QStringLiteral("b"))}) {
        EXPECT_FALSE(FileOperations::canCopy(source, destination));
        const auto refusal = refusalOf([&] { FileOperations::copy(source, destination); });
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->code(), 2);
    }
    EXPECT_EQ(entries(QStringLiteral("a")), QStringList{QStringLiteral("x.txt")});
    EXPECT_EQ(read(taken), QByteArray("b"));
}

TEST_F(FileOperationsTest, ACopyThatFailsMidwayRemovesWhatItMadeAndSaysSo)
{
    write(QStringLiteral("a/one.txt"), "1");
    write(QStringLiteral("a/sub/two.txt"), "2");
    // A socket cannot be copied.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path(QStringLiteral("a/sub/socket")));
    // The strict comparison leaves room for a terminating zero, which the zeroed address already
    // supplies. A very long temporary path stops the test here instead of overrunning sun_path.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // Binding is what creates the socket entry on disk, and it stays there after the descriptor is
    // closed. Placed in a/sub, it makes the copy fail below the top level, next to ordinary files
    // that can be copied.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
    folder(QStringLiteral("b"));

    const auto failure = refusalOf([&] { FileOperations::copy(path(QStringLiteral("a")), path(QStringLiteral("b"))); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), QStringLiteral("POSIX"));
    // The message names the item the user asked to copy, "a", and not the nested socket that
    // stopped it. Only the start is compared, leaving the rest of the text free.
    EXPECT_TRUE(failure->errorDescription().startsWith(QStringLiteral("“a” couldn’t be copied"))) << failure->what();
    // The partial copy must be gone completely. The listing includes special files, so a leftover
    // of any kind would be printed here.
    EXPECT_TRUE(entries(QStringLiteral("b")).isEmpty()) << entries(QStringLiteral("b")).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(read(path(QStringLiteral("a/sub/two.txt"))), QByteArray("2"));
}

// ---------------------------------------------------------------- drops

TEST_F(FileOperationsTest, ADropWithOneBadItemIsRefusedWhole)
{
    using Op = FileOperationRules::DropOperation;
    const QString good = write(QStringLiteral("outside/new.txt"), "new");
    const QString taken = write(QStringLiteral("outside/same.txt"), "outside");
    write(QStringLiteral("tree/same.txt"), "inside");
    const QString target = path(QStringLiteral("tree"));
    // The predicate tells canDrop whether an item belongs to the tree. Answering false for
    // everything makes all items here foreign ones.
    const auto nothingInTree = [](const QString&) { return false; };
    EXPECT_TRUE(FileOperations::canDrop({good}, target, Op::copy, nothingInTree));
    // new.txt alone is accepted above, but same.txt already exists in the target, and that one
    // clash refuses the whole set. An empty list and the operation `none` are refused as well.
    EXPECT_FALSE(FileOperations::canDrop({good, taken}, target, Op::copy, nothingInTree));
    EXPECT_FALSE(FileOperations::canDrop({}, target, Op::copy, nothingInTree));
    EXPECT_FALSE(FileOperations::canDrop({good}, target, Op::none, nothingInTree));

    // A row of the tree dropped into the folder that holds it does not move.
    const QString row = write(QStringLiteral("tree/a.txt"), "a");
    const auto inTree = [this](const QString& item) { return item.startsWith(path(QStringLiteral("tree"))); };
    EXPECT_FALSE(FileOperations::canDrop({row}, target, Op::move, inTree));
    // The same row may move to "outside", which holds new.txt and same.txt but no a.txt, so
    // neither the holding folder nor a taken name stands in the way.
    EXPECT_TRUE(FileOperations::canDrop({row}, path(QStringLiteral("outside")), Op::move, inTree));
}

TEST(FileDropOperation, OwnRowsMoveUnlessTheCopyModifierIsHeldOthersCopy)
{
    using Op = FileOperationRules::DropOperation;
    // The cases show the order of the flags: the row is the tree's own, the copy modifier is held,
    // copying is allowed, moving is allowed.
    EXPECT_EQ(FileOperationRules::dropOperation(true, false, true, true), Op::move);
    EXPECT_EQ(FileOperationRules::dropOperation(true, true, true, true), Op::copy);
    // The modifier asks for a copy, but the source does not allow one, so the result falls back to
    // a move. Foreign items do the same two cases further down, and with neither allowed nothing
    // remains but `none`.
    EXPECT_EQ(FileOperationRules::dropOperation(true, true, false, true), Op::move);
    EXPECT_EQ(FileOperationRules::dropOperation(false, false, true, true), Op::copy);
    EXPECT_EQ(FileOperationRules::dropOperation(false, false, false, true), Op::move);
    EXPECT_EQ(FileOperationRules::dropOperation(false, false, false, false), Op::none);
}

// ---------------------------------------------------------------- trash

TEST_F(FileOperationsTest, TrashingAsksFirstWithTheTrashWordingEvenWithoutAWindow)
{
    std::shared_ptr<Prompter::Pending> asked;
    // The script only stores the prompt, so the test can inspect it before answering. The next
    // confirmTrash call overwrites `asked` with its own prompt.
    Prompter::setScript([&](const std::shared_ptr<Prompter::Pending>& pending) { asked = pending; });
    int confirmed = 0;
    // With no window to attach to, the prompt must still appear, as an application-modal one. The
    // `true` marks a folder and selects the wording about everything in it; the later call with
    // `false` gets the shorter question.
    FileOperations::confirmTrash(nullptr, path(QStringLiteral("src")), true, [&] { ++confirmed; });
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->isApplicationModal());
    EXPECT_EQ(asked->alert().style, AlertStyle::Warning);
    EXPECT_EQ(asked->alert().messageText, QStringLiteral("Move “src” and everything in it to the Trash?"));
    EXPECT_EQ(asked->alert().buttons, (QStringList{QStringLiteral("Move to Trash"), QStringLiteral("Cancel")}));
    // The callback must run for the confirming button alone, so the counter stays at 0 after
    // Cancel and reaches 1 only after "Move to Trash".
    ASSERT_TRUE(asked->answerButton(QStringLiteral("Cancel")));
    EXPECT_EQ(confirmed, 0);

    FileOperations::confirmTrash(nullptr, path(QStringLiteral("a.txt")), false, [&] { ++confirmed; });
    EXPECT_EQ(asked->alert().messageText, QStringLiteral("Move “a.txt” to the Trash?"));
    ASSERT_TRUE(asked->answerButton(QStringLiteral("Move to Trash")));
    EXPECT_EQ(confirmed, 1);
}

TEST_F(FileOperationsTest, TrashingMovesTheItemIntoTheTrash)
{
    const QString file = write(QStringLiteral("old.txt"), "old");
    FileOperations::moveToTrash(file);
    EXPECT_FALSE(QFileInfo::exists(file));
    // Follows the freedesktop layout, where trashed items lie in Trash/files below the user's data
    // folder. Reading the text there shows that the file was moved and not just deleted.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    EXPECT_EQ(read(trash + QStringLiteral("/old.txt")), QByteArray("old"));
}

TEST_F(FileOperationsTest, AFailedTrashIsReportedAndNeverBecomesADelete)
{
    // No trash folder can be made: the data folder is a plain file.
    const QString blocker = write(QStringLiteral("not-a-folder"));
    // Qt takes the generic data location from this variable. Since it now names a plain file, no
    // Trash folder can be created beneath it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    const QString file = write(QStringLiteral("stays.txt"), "stays");
    QTemporaryDir working;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    const auto failure = refusalOf([&] { FileOperations::moveToTrash(file); });
    // Restored before the assertion, because a failing ASSERT leaves the test at once and the
    // process would stay in a directory that `working` is about to remove. refusalOf has already
    // caught the expected error, so that cannot skip this line either.
    QDir::setCurrent(previous);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), QStringLiteral("Morwick"));
    EXPECT_TRUE(failure->errorDescription().contains(QStringLiteral("“stays.txt”"))) << failure->what();
    // The essential rule: when the trash is unavailable, the file stays where it was with its
    // contents intact, and the caller gets an error naming it.
    EXPECT_EQ(read(file), QByteArray("stays"));
}

} // namespace

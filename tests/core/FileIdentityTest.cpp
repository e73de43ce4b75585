/*
 * Checks when two paths count as the same file, whether they meet through symbolic links, hard
 * links or a linked folder, and which paths have an identity at all. Each test builds a fresh
 * temporary folder with real files and links, and the table names its entries relative to that
 * folder. Names are handled as raw bytes until the last step, so that one that is not valid UTF-8
 * can take part.
 */
#include "core/FileIdentity.h"

#include "platform/NativePath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace morwick;

namespace {

// One folder laid out for every row: two files with the same bytes, links
// to the first (a chain among them), a hard link to it, a dangling link, a
// folder reached through a link and a name whose bytes are not UTF-8.
class FileIdentityFolder {
public:
    // The files are written before the links. A hard link needs an existing target, while a
    // symbolic link may be made to a missing one, as "dangling.txt" is on purpose.
    FileIdentityFolder()
    {
        write("a.txt");
        write("b.txt");
        write("sub/c.txt");
        write("odd\xff.txt");
        link("a.txt", "link.txt");
        link("link.txt", "chain.txt");
        link("sub", "alias");
        link("gone.txt", "dangling.txt");
        ::link(bytes("a.txt").constData(), bytes("hard.txt").constData());
        link("odd\xff.txt", "odd-link.txt");
    }

    // Turns the full byte path into the string form that the functions under test expect,
    // including for the name with the byte 0xff.
    QString path(const QByteArray& name) const { return NativePath::decode(bytes(name)); }

private:
    QByteArray bytes(const QByteArray& name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }
    // Written by its bytes: Qt's own file names cannot hold every name.
    void write(const QByteArray& name)
    {
        const QByteArray full = bytes(name);
        // Creates "sub" when a name contains a folder. Only the folder part goes through Qt's
        // decoding here; the file itself is opened by its bytes.
        QDir().mkpath(QFileInfo(QFile::decodeName(full)).path());
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The text is exactly 11 bytes long, so a short write counts as a failure too. ADD_FAILURE
        // is used because the fatal ASSERT macros cannot be used in a constructor, from which this
        // is called.
        if (fd < 0 || ::write(fd, "same bytes\n", 11) != 11)
            ADD_FAILURE() << "cannot write " << full.constData();
        if (fd >= 0)
            ::close(fd);
    }
    void link(const QByteArray& target, const QByteArray& name)
    {
        // The target is stored as given, without the folder, and the system resolves it relative
        // to the place of the link. The global function is qualified with :: because this class
        // has members of similar names.
        if (::symlink(target.constData(), bytes(name).constData()) != 0)
            ADD_FAILURE() << "cannot link " << name.constData();
    }

    // Removes the folder and its contents when the object is destroyed, so the rows cannot
    // influence each other.
    QTemporaryDir m_dir;
};

struct SameFileCase {
    const char* name;
    QByteArray path;
    QByteArray other;
    bool same;
};

void PrintTo(const SameFileCase& row, std::ostream* out)
{
    *out << row.name;
}

class FileIdentityTable : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(FileIdentityTable, TellsWhetherTwoPathsNameOneFile)
{
    const FileIdentityFolder folder;
    const SameFileCase& row = GetParam();
    const QString path = folder.path(row.path);
    const QString other = folder.path(row.other);
    EXPECT_EQ(FileIdentity::isSameFile(path, other), row.same);
    // Asked the other way round as well, since the answer may not depend on which path is the
    // link. The third check passes an identity taken beforehand and must agree with the other two.
    EXPECT_EQ(FileIdentity::isSameFile(other, path), row.same);
    EXPECT_EQ(FileIdentity::names(path, FileIdentity::of(path), other), row.same);
}

// Missing files have no identity to compare, so the spelling decides: "new.txt" matches itself but
// not "other-new.txt". The dangling link follows the same rule and matches just its own spelling.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileIdentityTable,
    ::testing::Values(SameFileCase{"same_path", "a.txt", "a.txt", true},
                      SameFileCase{"symbolic_link", "link.txt", "a.txt", true},
                      SameFileCase{"chain_of_links", "chain.txt", "a.txt", true},
                      SameFileCase{"two_links_to_one_file", "chain.txt", "link.txt", true},
                      SameFileCase{"hard_link", "hard.txt", "a.txt", true},
                      SameFileCase{"hard_link_and_symbolic_link", "hard.txt", "chain.txt", true},
                      SameFileCase{"folder_through_a_link", "alias/c.txt", "sub/c.txt", true},
                      SameFileCase{"name_not_utf8_through_a_link", "odd-link.txt", "odd\xff.txt", true},
                      // Equal bytes are not one file.
                      SameFileCase{"different_files", "a.txt", "b.txt", false},
                      SameFileCase{"link_and_another_file", "link.txt", "b.txt", false},
                      SameFileCase{"missing_file_and_its_own_spelling", "new.txt", "new.txt", true},
                      SameFileCase{"two_missing_files", "new.txt", "other-new.txt", false},
                      SameFileCase{"missing_file_and_an_existing_one", "new.txt", "a.txt", false},
                      // A link to nothing is no file another path could reach.
                      SameFileCase{"dangling_link_and_its_target_name", "dangling.txt", "gone.txt", false},
                      SameFileCase{"dangling_link_and_its_own_spelling", "dangling.txt", "dangling.txt", true}),
    [](const ::testing::TestParamInfo<SameFileCase>& info) { return std::string(info.param.name); });

// The identity belongs to the file a link leads to, so a link and its target share one. A missing
// file, a link to nothing and an empty path all give none.
TEST(FileIdentity, OnlyAnExistingFileHasAnIdentity)
{
    const FileIdentityFolder folder;
    EXPECT_TRUE(FileIdentity::of(folder.path("a.txt")));
    EXPECT_EQ(FileIdentity::of(folder.path("link.txt")), FileIdentity::of(folder.path("a.txt")));
    EXPECT_FALSE(FileIdentity::of(folder.path("new.txt")));
    EXPECT_FALSE(FileIdentity::of(folder.path("dangling.txt")));
    EXPECT_FALSE(FileIdentity::of(QString()));
}

} // namespace

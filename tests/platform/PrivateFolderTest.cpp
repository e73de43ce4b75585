/*
 * Checks how a folder meant for one user alone is made or refused. Each row has make() put one
 * kind of thing at a path in a fresh temporary directory; lookAt() records it, the code under test
 * runs, and the verdict and the state of the path are compared. The first suite gives prepare() a
 * path directly. The second sets XDG_RUNTIME_DIR and TMPDIR and checks which of the two places
 * runtime() settles on, or that it gives none. Rows that need another user's folder are skipped
 * unless root runs them.
 */
#include "platform/PrivateFolder.h"

#include "platform/NativePath.h"

#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;
using morwick::test::ScopedVariable;

namespace {

using Verdict = PrivateFolder::Verdict;

// Another user, for what only root can give away.
constexpr uid_t nobody = 65534;

// What stands at a folder's path before it is asked for.
enum class Standing {
    nothing,
    privateFolder,     // a folder of this user's, mode 0700
    otherOwner,        // a folder of mode 0700 that belongs to another user
    openToAll,         // a folder of this user's, mode 0777
    readableByAll,     // a folder of this user's, mode 0755
    openToTheGroup,    // a folder of this user's, mode 0770
    linkToAPrivateOne, // a symbolic link to a folder of this user's, mode 0700
    linkToNothing,     // a symbolic link to where nothing is
    plainFile,
    missingParent,     // the folder above it is missing too
};

// What is at a path, as lstat tells it.
struct Found {
    // These defaults describe a path where nothing is, so two looks at a missing path compare
    // equal.
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    // The tests use this to say "unchanged": same existence, same type and permission bits, same
    // owner. Contents and times are not compared.
    bool operator==(const Found&) const = default;
};

// Uses lstat so that a link is described itself and not what it points to. A failed call, whatever
// the reason, reads as nothing there.
Found lookAt(const QString& path)
{
    struct stat status {};
    if (::lstat(NativePath::encode(path).constData(), &status) != 0)
        return {};
    return {true, status.st_mode, status.st_uid};
}

// Giving a folder away with chown takes root's rights, so the tests skip such rows for other
// users.
bool needsRoot(Standing standing)
{
    return standing == Standing::otherOwner;
}

// Makes what `standing` says at `path`; the path's parent exists.
void make(const QString& path, Standing standing)
{
    const QByteArray name = NativePath::encode(path);
    // mkdir's mode is cut down by the umask, so chmod sets the exact mode afterwards. With a umask
    // of 022, a plain mkdir of 0777 would give 0755 and the row would test the wrong thing.
    const auto folder = [&](mode_t mode) {
        ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
    };
    const auto linkTo = [&](const QString& target) {
        ASSERT_EQ(::symlink(NativePath::encode(target).constData(), name.constData()), 0);
    };
    // The ASSERT macros return only from the function or lambda they stand in, so callers must
    // check HasFatalFailure() before going on.
    switch (standing) {
    case Standing::nothing:
    case Standing::missingParent:
        return;
    case Standing::privateFolder:
        return folder(0700);
    case Standing::otherOwner:
        folder(0700);
        ASSERT_EQ(::chown(name.constData(), nobody, nobody), 0);
        return;
    case Standing::openToAll:
        return folder(0777);
    case Standing::readableByAll:
        return folder(0755);
    case Standing::openToTheGroup:
        return folder(0770);
    // The target gets the link's own path plus "-target". The test looks at that same name later
    // to see that the target was left alone.
    case Standing::linkToAPrivateOne: {
        const QString target = path + QStringLiteral("-target");
        ASSERT_EQ(::mkdir(NativePath::encode(target).constData(), 0700), 0);
        return linkTo(target);
    }
    // The target is named but not made, so the link dangles.
    case Standing::linkToNothing:
        return linkTo(path + QStringLiteral("-target"));
    case Standing::plainFile: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("not a folder\n"), 13);
        ASSERT_TRUE(file.flush());
        return;
    }
    }
}

struct FolderCase {
    friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Standing standing;
    Verdict verdict;
};

// GoogleTest builds a new fixture for each row, so each one starts with an empty directory of its
// own, which is removed with the fixture.
class PrivateFolderCases : public testing::TestWithParam<FolderCase> {
protected:
    QTemporaryDir root;
};

TEST_P(PrivateFolderCases, OnlyAFolderOfTheUsersAloneIsUsed)
{
    const FolderCase& c = GetParam();
    if (needsRoot(c.standing) && ::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder that belongs to another user";
    ASSERT_TRUE(root.isValid());
    // For the missing parent, "gone" is not made either. prepare() is expected to refuse rather
    // than make two levels.
    const QString path = c.standing == Standing::missingParent ? root.filePath(QStringLiteral("gone/morwick-1"))
                                                               : root.filePath(QStringLiteral("morwick-1"));
    make(path, c.standing);
    if (HasFatalFailure())
        return;
    const Found before = lookAt(path);
    // In rows without a link nothing is at this path, before or after, and the comparison below
    // holds trivially. For the dangling link it shows that no folder was made at the far end.
    const Found target = lookAt(path + QStringLiteral("-target"));

    EXPECT_EQ(PrivateFolder::prepare(path), c.verdict);
    // The explanation must be empty for the usable verdict and must say something for each refusal
    // in the table.
    EXPECT_EQ(PrivateFolder::problem(c.verdict).isEmpty(), c.verdict == Verdict::usable);

    const Found after = lookAt(path);
    if (c.verdict == Verdict::usable) {
        ASSERT_TRUE(after.exists);
        EXPECT_TRUE(S_ISDIR(after.mode));
        EXPECT_EQ(after.owner, ::geteuid());
        // The mask drops the file type and keeps the permission, set-id and sticky bits: a
        // folder's 040700 becomes 0700.
        EXPECT_EQ(after.mode & 07777, mode_t(0700));
    } else {
        // Refused as it is: nothing is made, mended or followed.
        EXPECT_EQ(after, before) << "what was at the path changed";
        EXPECT_EQ(lookAt(path + QStringLiteral("-target")), target) << "the link's target changed";
    }
}

// Any access for group or others counts as open, even read-only access as in 0755. A loose folder
// is refused, not tightened.
INSTANTIATE_TEST_SUITE_P(
    Standing, PrivateFolderCases,
    testing::Values(FolderCase{"missing_is_made", Standing::nothing, Verdict::usable},
                    FolderCase{"private", Standing::privateFolder, Verdict::usable},
                    FolderCase{"other_owner", Standing::otherOwner, Verdict::otherOwner},
                    FolderCase{"open_to_all", Standing::openToAll, Verdict::openToOthers},
                    FolderCase{"readable_by_all", Standing::readableByAll, Verdict::openToOthers},
                    FolderCase{"open_to_the_group", Standing::openToTheGroup, Verdict::openToOthers},
                    FolderCase{"link_to_a_private_folder", Standing::linkToAPrivateOne, Verdict::link},
                    // The link is not followed to make a folder where it points.
                    FolderCase{"link_to_nothing", Standing::linkToNothing, Verdict::link},
                    FolderCase{"plain_file", Standing::plainFile, Verdict::notAFolder},
                    FolderCase{"missing_parent", Standing::missingParent, Verdict::cannotBeMade}),
    [](const auto& info) { return std::string(info.param.name); });

// Which folder the runtime folder turns out to be.
enum class Chosen { runtimeVariable, temporary, none };

struct RuntimeCase {
    friend void PrintTo(const RuntimeCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::optional<Standing> runtimeVariable; // none: $XDG_RUNTIME_DIR is unset
    // Standing::nothing here means that runtime() has to make the folder itself when it falls
    // back.
    Standing temporary;                      // at the temporary folder's morwick-UID
    Chosen chosen;
};

class RuntimeFolderCases : public testing::TestWithParam<RuntimeCase> {
protected:
    QTemporaryDir root;
};

TEST_P(RuntimeFolderCases, TheRuntimeFolderIsPrivateOrThereIsNone)
{
    const RuntimeCase& c = GetParam();
    if ((needsRoot(c.temporary) || (c.runtimeVariable && needsRoot(*c.runtimeVariable))) && ::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder that belongs to another user";
    ASSERT_TRUE(root.isValid());
    // The temporary folder is shared, as the system's is.
    const QString shared = root.filePath(QStringLiteral("tmp"));
    ASSERT_EQ(::mkdir(NativePath::encode(shared).constData(), 0700), 0);
    // Mode 01777 is open to everyone with the sticky bit set, as /tmp usually is. It needs chmod,
    // as the umask would cut it down in mkdir.
    ASSERT_EQ(::chmod(NativePath::encode(shared).constData(), 01777), 0);
    // The name runtime() is expected to build from the effective user id: for user 1000 it is
    // "morwick-1000" in the shared folder.
    const QString temporary = shared + QStringLiteral("/morwick-") + QString::number(::geteuid());
    make(temporary, c.temporary);
    const QString runtime = root.filePath(QStringLiteral("run"));
    // With the variable unset nothing is made at this path, and the comparison at the end then
    // checks that it stays missing.
    if (c.runtimeVariable)
        make(runtime, *c.runtimeVariable);
    if (HasFatalFailure())
        return;
    // Both variables must be in place before runtime() is called. They point into this row's
    // directory, so the user's real folders do not decide the result.
    const ScopedVariable temporaryVariable("TMPDIR", NativePath::encode(shared));
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR",
                                         c.runtimeVariable ? std::optional(NativePath::encode(runtime)) : std::nullopt);
    const Found runtimeBefore = lookAt(runtime);

    QString why;
    const std::optional<QString> folder = PrivateFolder::runtime(&why);
    switch (c.chosen) {
    case Chosen::runtimeVariable:
        EXPECT_EQ(folder, runtime);
        // A good runtime folder must end the search at once; even an unused fallback folder left
        // behind counts as a failure.
        EXPECT_FALSE(lookAt(temporary).exists) << "a temporary folder was made beside a good runtime folder";
        break;
    case Chosen::temporary:
        EXPECT_EQ(folder, temporary);
        EXPECT_EQ(lookAt(temporary).mode & 07777, mode_t(0700));
        break;
    case Chosen::none:
        EXPECT_FALSE(folder.has_value()) << folder.value_or(QString()).toStdString();
        // When there is no folder, the reason must name the fallback path, the last place tried.
        EXPECT_TRUE(why.contains(temporary)) << why.toStdString();
        break;
    }
    // Holds for each outcome: a runtime folder that is passed over is left as it was, not mended.
    EXPECT_EQ(lookAt(runtime), runtimeBefore) << "the runtime folder was changed";
}

// An unusable runtime folder leads on to the temporary one, but an unusable temporary folder ends
// the search with none. The code does not try a second name there.
INSTANTIATE_TEST_SUITE_P(
    Environment, RuntimeFolderCases,
    testing::Values(
        RuntimeCase{"private_runtime_folder", Standing::privateFolder, Standing::nothing, Chosen::runtimeVariable},
        RuntimeCase{"unset_makes_one_in_the_temporary_folder", std::nullopt, Standing::nothing, Chosen::temporary},
        RuntimeCase{"unset_finds_the_users_own", std::nullopt, Standing::privateFolder, Chosen::temporary},
        RuntimeCase{"loose_runtime_folder_is_passed_over", Standing::readableByAll, Standing::nothing,
                    Chosen::temporary},
        RuntimeCase{"linked_runtime_folder_is_passed_over", Standing::linkToAPrivateOne, Standing::nothing,
                    Chosen::temporary},
        RuntimeCase{"another_users_runtime_folder_is_passed_over", Standing::otherOwner, Standing::nothing,
                    Chosen::temporary},
        // Another user made the temporary folder's name first.
        RuntimeCase{"unset_and_another_users_folder", std::nullopt, Standing::otherOwner, Chosen::none},
        RuntimeCase{"unset_and_an_open_folder", std::nullopt, Standing::openToAll, Chosen::none},
        RuntimeCase{"unset_and_a_link", std::nullopt, Standing::linkToAPrivateOne, Chosen::none},
        RuntimeCase{"unset_and_a_file", std::nullopt, Standing::plainFile, Chosen::none}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Checks the rules that file operations follow before they touch anything: accepting a typed name,
 * finding a free one, joining and comparing paths, refusing a move or copy, and reading the held
 * keys. The tests create no files. Paths are plain strings, and the state of the disk is given as
 * flags in a Placement, which place() fills and two helpers then alter by one field. Most rules
 * are driven by tables, where one row holds an input and the expected answer, so a new case is
 * usually a new row.
 */
#include "core/FileOperationRules.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace morwick;
namespace Rules = morwick::FileOperationRules;

namespace {

struct ValidNameRow {
    const char* typed;
    const char* valid; // nullptr: invalid
};

class ValidNameTest : public ::testing::TestWithParam<ValidNameRow> {};

// A null valid means that the rule must return an empty optional; otherwise the trimmed name must
// come back unchanged.
TEST_P(ValidNameTest, TrimsAndRefusesWhatCannotNameAnItem)
{
    const ValidNameRow row = GetParam();
    const std::optional<QString> result = Rules::validName(QString::fromUtf8(row.typed));
    if (!row.valid) {
        EXPECT_FALSE(result) << row.typed;
    } else {
        // Comparing the optional itself makes an empty result a plain test failure, with no
        // dereference of a missing value.
        EXPECT_EQ(result, QString::fromUtf8(row.valid));
    }
}

// Trimming comes before the checks: " .. " is refused because it becomes "..", and three spaces
// because nothing is left. Only the whole names "." and ".." are refused, so "..hidden" passes. A
// slash is refused wherever it stands.
INSTANTIATE_TEST_SUITE_P(Names, ValidNameTest,
    ::testing::Values(ValidNameRow{"notes.md", "notes.md"}, ValidNameRow{"  notes.md \n", "notes.md"}, ValidNameRow{".draft.txt", ".draft.txt"},
        ValidNameRow{"..hidden", "..hidden"}, ValidNameRow{"", nullptr}, ValidNameRow{"   ", nullptr}, ValidNameRow{".", nullptr},
        ValidNameRow{"..", nullptr}, ValidNameRow{" .. ", nullptr}, ValidNameRow{"a/b", nullptr}, ValidNameRow{"/", nullptr}));

struct UnusedRow {
    const char* base;
    // The names that count as existing in the folder; their order has no effect because they go
    // into a set.
    std::vector<const char*> taken;
    const char* expected;
};

class UnusedNameTest : public ::testing::TestWithParam<UnusedRow> {};

TEST_P(UnusedNameTest, CountsFromTwoKeepingTheExtension)
{
    const UnusedRow row = GetParam();
    QSet<QString> taken;
    for (const char* name : row.taken)
        taken.insert(QString::fromUtf8(name));
    // The rule knows nothing of folders and asks the callback about each candidate. With
    // "untitled" and "untitled 2" taken, the answer is "untitled 3".
    EXPECT_EQ(Rules::unusedName(QString::fromUtf8(row.base), [&](const QString& name) { return taken.contains(name); }),
        QString::fromUtf8(row.expected));
}

// The first gap wins, not the number after the highest: "untitled" and "untitled 3" leave
// "untitled 2" free. The number goes before the extension, as in "notes 2.md".
INSTANTIATE_TEST_SUITE_P(Names, UnusedNameTest,
    ::testing::Values(UnusedRow{"untitled", {}, "untitled"}, UnusedRow{"untitled", {"untitled", "untitled 2"}, "untitled 3"},
        UnusedRow{"untitled folder", {"untitled folder"}, "untitled folder 2"},
        UnusedRow{"notes.md", {"notes.md"}, "notes 2.md"},
        UnusedRow{"untitled", {"untitled", "untitled 3"}, "untitled 2"},
        // A leading dot starts a hidden name, not an extension.
        UnusedRow{".env", {".env"}, ".env 2"}));

struct StemRow {
    const char* name;
    const char* stem;
};

class StemTest : public ::testing::TestWithParam<StemRow> {};

TEST_P(StemTest, DropsOnlyTheLastExtension)
{
    EXPECT_EQ(Rules::stem(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().stem));
}

// Only the text from the last dot is dropped, so "archive.tar.gz" keeps ".tar". A dot that is the
// first or the last character starts no extension, which leaves ".env" and "notes." whole.
INSTANTIATE_TEST_SUITE_P(Names, StemTest,
    ::testing::Values(StemRow{"notes.txt", "notes"}, StemRow{"archive.tar.gz", "archive.tar"}, StemRow{"README", "README"},
        StemRow{".env", ".env"}, StemRow{".draft.txt", ".draft"}, StemRow{"notes.", "notes."}, StemRow{"", ""},
        StemRow{"untitled folder", "untitled folder"}, StemRow{"Ölçü.md", "Ölçü"}));

// The texts are compared exactly, so a straight quote or apostrophe in a message fails here.
TEST(FileOperationRules, MessagesQuoteTheNameWithCurlyQuotes)
{
    EXPECT_EQ(Rules::invalidNameMessage(QStringLiteral("..")), QStringLiteral("“..” isn’t a valid name."));
    EXPECT_EQ(Rules::alreadyExistsMessage(QStringLiteral("x")), QStringLiteral("“x” already exists in this folder."));
    EXPECT_EQ(Rules::notAFolderMessage(QStringLiteral("a.txt")), QStringLiteral("“a.txt” isn’t a folder."));
    EXPECT_EQ(Rules::alreadyInFolderMessage(QStringLiteral("a.txt")), QStringLiteral("“a.txt” is already in this folder."));
    EXPECT_EQ(Rules::movedIntoItselfMessage(), QStringLiteral("A folder can’t be moved into itself."));
    EXPECT_EQ(Rules::trashQuestion(QStringLiteral("x"), false), QStringLiteral("Move “x” to the Trash?"));
    EXPECT_EQ(Rules::trashQuestion(QStringLiteral("src"), true),
        QStringLiteral("Move “src” and everything in it to the Trash?"));
}

TEST(FileOperationRules, PathsBelowTheRootFolderHaveOneSlash)
{
    // The root already ends in a slash; joining with another one would give "//a".
    EXPECT_EQ(Rules::childPath(QStringLiteral("/"), QStringLiteral("a")), QStringLiteral("/a"));
    EXPECT_EQ(Rules::childPath(QStringLiteral("/x"), QStringLiteral("a")), QStringLiteral("/x/a"));
    // The parent of a top-level item is "/", not an empty string.
    EXPECT_EQ(Rules::parentPath(QStringLiteral("/a")), QStringLiteral("/"));
    EXPECT_EQ(Rules::parentPath(QStringLiteral("/a/b")), QStringLiteral("/a"));
    EXPECT_TRUE(Rules::isInside(QStringLiteral("/a"), QStringLiteral("/")));
    EXPECT_TRUE(Rules::isInside(QStringLiteral("/a/b"), QStringLiteral("/a")));
    // "/ab" starts with "/a" but is its sibling, so a bare prefix comparison is not enough; the
    // next character must be a slash.
    EXPECT_FALSE(Rules::isInside(QStringLiteral("/ab"), QStringLiteral("/a")));
    EXPECT_FALSE(Rules::isInside(QStringLiteral("/a"), QStringLiteral("/a")));
    // Gives the new path of something that was at or below a moved item: the old prefix "/a" is
    // swapped for "/z" and the rest, "/b", is kept.
    EXPECT_EQ(Rules::afterMove(QStringLiteral("/a/b"), QStringLiteral("/a"), QStringLiteral("/z")), QStringLiteral("/z/b"));
    EXPECT_EQ(Rules::afterMove(QStringLiteral("/a"), QStringLiteral("/a"), QStringLiteral("/z")), QStringLiteral("/z"));
    // A path the move did not touch gives an empty optional, which callers can tell from a changed
    // path.
    EXPECT_FALSE(Rules::afterMove(QStringLiteral("/ab"), QStringLiteral("/a"), QStringLiteral("/z")));
}

// One planned move or copy and the refusal each gives (0: none).
struct PlacementRow {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Rules::Placement placement;
    int moveCode;
    int copyCode;
};

// Builds a plan whose destination is a folder. Nothing is derived from the paths: a caller whose
// target name is taken must say so through exists.
Rules::Placement place(const char* source, bool folder, const char* destination, bool exists = false, bool isSource = false)
{
    Rules::Placement p;
    // Equal plain and resolved paths stand for a plan without links.
    p.source = p.resolvedSource = QString::fromUtf8(source);
    p.sourceIsDirectory = folder;
    p.destination = p.resolvedDestination = QString::fromUtf8(destination);
    p.destinationIsDirectory = true;
    p.targetExists = exists;
    p.targetIsSource = isSource;
    return p;
}

class PlacementTest : public ::testing::TestWithParam<PlacementRow> {};

TEST_P(PlacementTest, RefusesBeforeAnythingChanges)
{
    const PlacementRow& row = GetParam();
    const auto move = Rules::moveRefusal(row.placement);
    const auto copy = Rules::copyRefusal(row.placement);
    // An empty optional means the plan is allowed, which the table writes as 0.
    EXPECT_EQ(move ? move->code() : 0, row.moveCode);
    EXPECT_EQ(copy ? copy->code() : 0, row.copyCode);
    if (move) {
        EXPECT_EQ(move->domain(), QStringLiteral("Morwick"));
    }
}

// The target name is left free, so the refusal can come only from the destination not being a
// folder.
Rules::Placement notAFolder()
{
    Rules::Placement p = place("/a/x.txt", false, "/a/y.txt");
    p.destinationIsDirectory = false;
    return p;
}

Rules::Placement throughALink()
{
    // /l is a link to /a/b: moving /a into /l is moving it below itself.
    Rules::Placement p = place("/a", true, "/l");
    // Only the resolved path shows the problem, since "/l" itself does not lie below "/a".
    p.resolvedDestination = QStringLiteral("/a/b");
    return p;
}

// Code 2 is a taken name, 3 a destination that cannot work. Moving a file into its own folder
// gives 3 although the name is taken, so that check must win over the taken name; copying there
// gives 2. When the target is the source under another case, a move is a rename and passes, while
// a copy is still refused.
INSTANTIATE_TEST_SUITE_P(Plans, PlacementTest,
    ::testing::Values(PlacementRow{"file_into_other_folder", place("/a/x.txt", false, "/b"), 0, 0},
        PlacementRow{"file_into_its_own_folder", place("/a/x.txt", false, "/a", true), 3, 2},
        PlacementRow{"folder_into_itself", place("/a", true, "/a"), 3, 3},
        PlacementRow{"folder_into_its_subfolder", place("/a", true, "/a/b"), 3, 3},
        PlacementRow{"folder_into_a_sibling_with_its_prefix", place("/a", true, "/ab"), 0, 0},
        PlacementRow{"folder_below_itself_through_a_link", throughALink(), 3, 3},
        PlacementRow{"onto_a_taken_name", place("/a/x.txt", false, "/b", true), 2, 2},
        PlacementRow{"onto_itself_under_another_case", place("/a/X.txt", false, "/A", true, true), 0, 2},
        PlacementRow{"into_a_file", notAFolder(), 3, 3}),
    [](const ::testing::TestParamInfo<PlacementRow>& info) { return std::string(info.param.name); });

TEST(FileOperationRules, MoveIntoItsOwnFolderNamesTheItem)
{
    const auto refusal = Rules::moveRefusal(place("/a/x.txt", false, "/a", true));
    // Stops the test here if there is no refusal, before the optional is dereferenced below.
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->errorDescription(), QStringLiteral("“x.txt” is already in this folder."));
    EXPECT_TRUE(refusal->recoverySuggestion().isEmpty());
}

} // namespace

namespace {

struct CopyKeysRow {
    const char* name;
    Qt::KeyboardModifiers held;
    bool copies;
};

class CopyModifierTest : public ::testing::TestWithParam<CopyKeysRow> {};

TEST_P(CopyModifierTest, AltWithOrWithoutCtrlOrCtrlAloneCopies)
{
    EXPECT_EQ(Rules::isCopyModifier(GetParam().held), GetParam().copies);
}

// Testing for a single bit would not do: Ctrl copies but Ctrl with Shift does not, and Alt stops
// copying once Meta is held too.
INSTANTIATE_TEST_SUITE_P(Keys, CopyModifierTest,
    ::testing::Values(CopyKeysRow{"none", Qt::NoModifier, false}, CopyKeysRow{"alt", Qt::AltModifier, true},
        CopyKeysRow{"ctrl_alt", Qt::ControlModifier | Qt::AltModifier, true}, CopyKeysRow{"ctrl", Qt::ControlModifier, true},
        CopyKeysRow{"shift", Qt::ShiftModifier, false},
        // Ctrl+Shift links in file managers; Meta is the desktop's own.
        CopyKeysRow{"ctrl_shift", Qt::ControlModifier | Qt::ShiftModifier, false},
        CopyKeysRow{"meta_alt", Qt::MetaModifier | Qt::AltModifier, false},
        // The keypad flag is not a key held.
        CopyKeysRow{"alt_keypad", Qt::AltModifier | Qt::KeypadModifier, true}),
    [](const ::testing::TestParamInfo<CopyKeysRow>& info) { return std::string(info.param.name); });

} // namespace

// What the launch does with each save a dead process left, and which files
// count as a save's own temporary files.
#include "platform/SaveRecovery.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <ostream>

using namespace morwick;
using SaveRecovery::Action;
using SaveRecovery::Kind;
using SaveRecovery::Stage;

namespace {

// The facts are filled in by position and five of them are bools, so two swapped values still
// compile. Check a new row against the order given above the table.
struct DecisionRow {
    const char* name;
    SaveRecovery::Facts facts;
    Action action;
};

std::ostream& operator<<(std::ostream& out, const DecisionRow& row) { return out << row.name; }

class SaveRecoveryDecision : public testing::TestWithParam<DecisionRow> {};

// The facts are passed in, so no files are needed. In these rows a copy that is missing, not ours
// or in use by a live save means forgetEntry. Otherwise a rename, or an in-place save whose copy
// was incomplete, means removeCopy, as the document was not yet touched. With a complete in-place
// copy the document decides: {inPlace, copyComplete, true, false, true, true, true} matches and
// gives removeCopy, while false in last place gives offerBothTexts.
TEST_P(SaveRecoveryDecision, DecidesWhatToDo)
{
    EXPECT_EQ(SaveRecovery::decide(GetParam().facts), GetParam().action);
}

// Facts in order: kind, stage, named as ours, used by a live save, copy
// exists, document exists, document matches copy.
INSTANTIATE_TEST_SUITE_P(
    SaveRecovery, SaveRecoveryDecision,
    testing::Values(
        DecisionRow{"rename_leaves_the_document_whole",
                    {Kind::rename, Stage::writingCopy, true, false, true, true, false}, Action::removeCopy},
        DecisionRow{"rename_with_its_temporary_file_written",
                    {Kind::rename, Stage::copyComplete, true, false, true, true, false}, Action::removeCopy},
        DecisionRow{"rename_of_a_new_document",
                    {Kind::rename, Stage::writingCopy, true, false, true, false, false}, Action::removeCopy},
        DecisionRow{"rename_whose_temporary_file_is_not_ours",
                    {Kind::rename, Stage::writingCopy, false, false, true, true, false}, Action::forgetEntry},
        DecisionRow{"rename_whose_file_a_live_save_writes",
                    {Kind::rename, Stage::writingCopy, true, true, true, true, false}, Action::forgetEntry},
        DecisionRow{"in_place_stopped_before_the_copy_was_whole",
                    {Kind::inPlace, Stage::writingCopy, true, false, true, true, false}, Action::removeCopy},
        DecisionRow{"in_place_that_finished_writing_the_document",
                    {Kind::inPlace, Stage::copyComplete, true, false, true, true, true}, Action::removeCopy},
        DecisionRow{"in_place_stopped_while_writing_the_document",
                    {Kind::inPlace, Stage::copyComplete, true, false, true, true, false}, Action::offerBothTexts},
        DecisionRow{"in_place_whose_document_went_away",
                    {Kind::inPlace, Stage::copyComplete, true, false, true, false, false}, Action::offerBothTexts},
        DecisionRow{"in_place_whose_copy_went_away",
                    {Kind::inPlace, Stage::copyComplete, true, false, false, true, false}, Action::forgetEntry},
        // A path in a damaged or forged entry is never removed.
        DecisionRow{"in_place_whose_copy_is_not_ours",
                    {Kind::inPlace, Stage::copyComplete, false, false, true, true, true}, Action::forgetEntry},
        DecisionRow{"in_place_whose_copy_a_live_save_writes",
                    {Kind::inPlace, Stage::copyComplete, true, true, true, true, false}, Action::forgetEntry}),
    [](const testing::TestParamInfo<DecisionRow>& info) { return std::string(info.param.name); });

TEST(SaveRecovery, ComparesTheDocumentOnlyForACompleteCopyOfAnInPlaceSave)
{
    // The one case that needs comparing. Each check below starts again from it and changes a
    // single field, so a wrong answer points to that field.
    const SaveRecovery::Facts mixed{Kind::inPlace, Stage::copyComplete, true, false, true, true, false};
    EXPECT_TRUE(SaveRecovery::needsComparison(mixed));
    SaveRecovery::Facts facts = mixed;
    // A rename never writes into the document itself, so its copy can go without reading either
    // file.
    facts.kind = Kind::rename;
    EXPECT_FALSE(SaveRecovery::needsComparison(facts));
    facts = mixed;
    // A copy that isn't whole can't be offered as a text, so the comparison would change nothing.
    facts.stage = Stage::writingCopy;
    EXPECT_FALSE(SaveRecovery::needsComparison(facts));
    facts = mixed;
    // There is nothing to compare with, and decide offers both texts without it.
    facts.documentExists = false;
    EXPECT_FALSE(SaveRecovery::needsComparison(facts));
}

// Paths are bytes and not QString because a Unix file name need not be valid UTF-8, and decoding
// could change it.
struct RecoveryNameRow {
    const char* name;
    QByteArray document;
    QByteArray copy;
    bool ours;
};

std::ostream& operator<<(std::ostream& out, const RecoveryNameRow& row) { return out << row.name; }

class SaveRecoveryNames : public testing::TestWithParam<RecoveryNameRow> {};

// The last argument is the application's own folder, the only place besides the document's folder
// where a copy counts as ours. For "/d/a.txt" the name must be ".a.txt.morwick-" and six more
// characters: "Ab12Cd" fits, "Ab12C" has five, "Ab12Cde" has seven, and "Ab.2Cd" has six but
// contains a dot.
TEST_P(SaveRecoveryNames, TellsOurTemporaryFilesFromOthers)
{
    EXPECT_EQ(SaveRecovery::isTemporaryOf(GetParam().document, GetParam().copy, "/data/Morwick/saves"), GetParam().ours);
}

// Paths are judged as written, not resolved: "/d/../d/" leads back to the document's folder and is
// still refused. A yes here is what lets a launch delete the file, so a doubtful path has to count
// as not ours.
INSTANTIATE_TEST_SUITE_P(
    SaveRecovery, SaveRecoveryNames,
    testing::Values(
        RecoveryNameRow{"beside_the_document", "/d/a.txt", "/d/.a.txt.morwick-Ab12Cd", true},
        RecoveryNameRow{"in_our_own_folder", "/d/a.txt", "/data/Morwick/saves/.a.txt.morwick-Ab12Cd", true},
        RecoveryNameRow{"a_name_that_is_not_utf8", "/d/\xff.txt", "/d/.\xff.txt.morwick-Ab12Cd", true},
        RecoveryNameRow{"in_another_folder", "/d/a.txt", "/e/.a.txt.morwick-Ab12Cd", false},
        RecoveryNameRow{"in_a_folder_below", "/d/a.txt", "/d/e/.a.txt.morwick-Ab12Cd", false},
        RecoveryNameRow{"the_document_itself", "/d/a.txt", "/d/a.txt", false},
        RecoveryNameRow{"another_documents_file", "/d/a.txt", "/d/.b.txt.morwick-Ab12Cd", false},
        RecoveryNameRow{"a_short_suffix", "/d/a.txt", "/d/.a.txt.morwick-Ab12C", false},
        RecoveryNameRow{"a_long_suffix", "/d/a.txt", "/d/.a.txt.morwick-Ab12Cde", false},
        RecoveryNameRow{"a_suffix_with_a_dot", "/d/a.txt", "/d/.a.txt.morwick-Ab.2Cd", false},
        RecoveryNameRow{"a_climb_out_of_the_folder", "/d/a.txt", "/d/../d/.a.txt.morwick-Ab12Cd", false},
        RecoveryNameRow{"a_document_path_that_climbs", "/d/../etc/passwd", "/d/../etc/.passwd.morwick-Ab12Cd", false},
        RecoveryNameRow{"a_relative_path", "d/a.txt", "d/.a.txt.morwick-Ab12Cd", false},
        RecoveryNameRow{"a_folder_path", "/d/a.txt", "/d/.a.txt.morwick-Ab12Cd/", false},
        RecoveryNameRow{"an_empty_path", "/d/a.txt", "", false}),
    [](const testing::TestParamInfo<RecoveryNameRow>& info) { return std::string(info.param.name); });

TEST(SaveRecovery, NamesATemporaryFileAfterItsDocument)
{
    // The first argument is the bare file name. The folder is added by the caller, as the next
    // check does.
    EXPECT_EQ(SaveRecovery::temporaryName("a.txt", "Ab12Cd"), QByteArray(".a.txt.morwick-Ab12Cd"));
    // Ties the naming to the recognition. If one changed without the other, copies left by dead
    // saves would no longer count as ours and would stay on disk.
    EXPECT_TRUE(SaveRecovery::isTemporaryOf("/d/a.txt", QByteArray("/d/" + SaveRecovery::temporaryName("a.txt", "Ab12Cd")), ""));
}

} // namespace

/*
 * Checks how a SessionRecord goes to JSON and back: what encode() writes, what decode() reads or
 * refuses, and what salvage() still gets out of damaged text. Small builders put records together
 * in memory, while document() and paneJson() wrap fragments of JSON in an otherwise complete file,
 * so that a test changes one spot. RefusedFile runs through texts that must fail as a whole, and
 * EmptySplit writes windows that contain an empty split and expects it gone after reading, with
 * the focus path adjusted.
 */
#include "app/SessionRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

using namespace morwick;

namespace {

using Record = SessionRecord;

// Members not set here keep their defaults, which exampleJson spells out as 0 and false.
Record::Tab tab(const QString& id, std::optional<QString> path = std::nullopt, std::optional<QString> scratch = std::nullopt)
{
    Record::Tab result;
    result.documentID = id;
    result.path = std::move(path);
    result.scratchID = std::move(scratch);
    return result;
}

// active is an index into tabs and is stored as given, also for an empty list.
Record::Layout pane(QList<Record::Tab> tabs, qint64 active = 0)
{
    return {Record::Pane{std::move(tabs), active}};
}

// The ratios are stored as given, neither checked against the children nor scaled to a sum of one.
Record::Layout split(bool vertical, QList<double> ratios, std::vector<Record::Layout> children)
{
    return {Record::Split{vertical, std::move(ratios), std::move(children)}};
}

// The frame and the sidebar are those of exampleJson, so exampleRecord() has just the folder, the
// focus and the layout to add.
Record::Window window(Record::Layout layout)
{
    Record::Window result;
    result.frame = {180, 140, 1280, 820};
    result.isSidebarVisible = true;
    result.sidebarWidth = 240;
    result.layout = std::move(layout);
    return result;
}

// The window of a folder with two panes side by side: the right one holds a
// second tab on the left one's document and an untitled tab whose text the
// session holds.
Record exampleRecord()
{
    Record::Tab todo = tab(QStringLiteral("5B7C1E2A-9D34-4F61-8A0B-C3E2D1F4A567"), QStringLiteral("/Users/user/Notes/todo.md"));
    todo.selectionLocation = 42;
    todo.scrollY = 310.5;
    // Shares the identifier and path of the first tab but has its own selection and scroll
    // position, left at zero.
    Record::Tab preview = tab(todo.documentID, todo.path);
    preview.isPreviewing = true;
    Record::Tab untitled = tab(QStringLiteral("E19A4C7D-2B58-4A3E-9F06-7D8C5B4A3E21"), std::nullopt,
                               QStringLiteral("E19A4C7D-2B58-4A3E-9F06-7D8C5B4A3E21"));
    untitled.selectionLocation = 17;
    untitled.selectionLength = 5;

    Record::Window notes = window(split(true, {0.5, 0.5}, {pane({todo}), pane({preview, untitled}, 1)}));
    notes.folderPath = QStringLiteral("/Users/user/Notes");
    // The path lists child indexes from the root split down, so {1} is the right pane.
    notes.focusedPanePath = {1};
    Record record;
    record.windows = {notes};
    return record;
}

// A layout is an object with one key, pane or split, whose payload sits under "_0". The text is
// compared after reading, as a record, so its spaces and the order of its members do not matter.
const char* const exampleJson = R"({"version": 1, "windows": [{
  "frame": {"x": 180, "y": 140, "width": 1280, "height": 820},
  "folderPath": "\/Users\/user\/Notes", "isSidebarVisible": true, "sidebarWidth": 240,
  "layout": {"split": {"_0": {"isVertical": true, "ratios": [0.5, 0.5], "children": [
    {"pane": {"_0": {"tabs": [
      {"documentID": "5B7C1E2A-9D34-4F61-8A0B-C3E2D1F4A567", "path": "\/Users\/user\/Notes\/todo.md",
       "selectionLocation": 42, "selectionLength": 0, "scrollX": 0, "scrollY": 310.5, "isPreviewing": false}],
      "activeIndex": 0}}},
    {"pane": {"_0": {"tabs": [
      {"documentID": "5B7C1E2A-9D34-4F61-8A0B-C3E2D1F4A567", "path": "\/Users\/user\/Notes\/todo.md",
       "selectionLocation": 0, "selectionLength": 0, "scrollX": 0, "scrollY": 0, "isPreviewing": true},
      {"documentID": "E19A4C7D-2B58-4A3E-9F06-7D8C5B4A3E21", "scratchID": "E19A4C7D-2B58-4A3E-9F06-7D8C5B4A3E21",
       "selectionLocation": 17, "selectionLength": 5, "scrollX": 0, "scrollY": 0, "isPreviewing": false}],
      "activeIndex": 1}}}]}}},
  "focusedPanePath": [1]}]})";

// One window whose layout is `layout` and whose tab members are `tabMembers`.
QByteArray document(const QString& layout, const QString& top = QString())
{
    // Both fragments go in with one arg() call, which does not search inserted text for further
    // place markers. top stands before another member and so has to end with its own comma.
    return QStringLiteral(R"({"version": 1, %1 "windows": [{"frame": {"x": 0, "y": 0, "width": 800, "height": 600},
        "isSidebarVisible": false, "sidebarWidth": 200, "layout": %2, "focusedPanePath": []}]})")
        .arg(top, layout)
        .toUtf8();
}

QString paneJson(const QString& tabMembers = QStringLiteral(R"("selectionLocation": 4, "selectionLength": 0)"),
                 const QString& extra = QString())
{
    // tabMembers brings the two selection members, so a row can spoil or leave out one of them and
    // keep the rest of the tab valid.
    return QStringLiteral(R"({"pane": {"_0": {%2 "tabs": [{"documentID": "A", %1, "scrollX": 0, "scrollY": 310,
        "isPreviewing": false}], "activeIndex": 0}}})")
        .arg(tabMembers, extra);
}

TEST(SessionRecord, TheExampleFileReadsAsItsRecord)
{
    Record::DecodingError error;
    const std::optional<Record> decoded = Record::decode(exampleJson, &error);
    ASSERT_TRUE(decoded) << error.codingPath.toStdString() << ": " << error.description.toStdString();
    EXPECT_EQ(*decoded, exampleRecord());
    EXPECT_EQ(decoded->referencedScratchIDs(), QSet<QString>{QStringLiteral("E19A4C7D-2B58-4A3E-9F06-7D8C5B4A3E21")});
}

TEST(SessionRecord, AFullRecordSurvivesWritingAndReading)
{
    Record record = exampleRecord();
    // Empty panes come back as they were, unlike the empty splits further down.
    Record::Window closed = window(split(false, {0.25, 0.75}, {pane({}), split(true, {1.0 / 3, 2.0 / 3}, {pane({tab("c")}), pane({})})}));
    closed.frame = {-12.5, 1e-3, 640.125, 480};
    // Second child of the root, then its first: the pane that holds tab c.
    closed.focusedPanePath = {1, 0};
    record.closedWindows = QList<Record::Window>{closed};
    Record::Tab closedTab = tab(QStringLiteral("F"), QStringLiteral("/tmp/ä ö/x.txt"), QStringLiteral("F"));
    // This is 2^53 + 1; on the way through a double it would come back as 9007199254740992.
    closedTab.selectionLocation = 9007199254740993; // beyond a double's exact integers
    closedTab.scrollX = 0.1;
    record.closedTabs = QList<Record::Tab>{closedTab};

    const std::optional<QByteArray> json = Record::encode(record);
    ASSERT_TRUE(json);
    EXPECT_EQ(Record::decode(*json), record);
}

TEST(SessionRecord, APathOfBytesThatAreNoUtf8SurvivesInJsonThatStrictReadersAccept)
{
    // "/tmp/caf\xe9.txt" on disk, as NativePath spells it.
    const QString bytePath = QStringLiteral("/tmp/caf") + QChar(0xDCE9) + QStringLiteral(".txt");
    // The byte E9 cannot stand here in valid UTF-8, so the path carries it as the lone surrogate
    // DC00 + E9 = DCE9, which UTF-8 cannot encode either. The file therefore gets the path with a
    // replacement character, and beside it a member with the bytes in base64, without which
    // decode() could not restore the surrogate.
    Record record;
    record.windows = {window(pane({tab(QStringLiteral("A"), bytePath), tab(QStringLiteral("B"), QStringLiteral("/tmp/\u00e9.txt"))}))};
    // The window's folder too: "/tmp/p\xe9n".
    record.windows[0].folderPath = QStringLiteral("/tmp/p") + QChar(0xDCE9) + QStringLiteral("n");
    record.closedTabs = QList<Record::Tab>{tab(QStringLiteral("C"), bytePath)};
    const std::optional<QByteArray> json = Record::encode(record);
    ASSERT_TRUE(json);
    EXPECT_EQ(Record::decode(*json), record);
    // No lone surrogate, escaped or not: the text is valid UTF-8 JSON.
    EXPECT_FALSE(json->toLower().contains("\\udc")) << json->toStdString();
    // fromUtf8() puts replacement characters where bytes are not valid, so the text comes back
    // unchanged when all of it was valid.
    EXPECT_EQ(QString::fromUtf8(*json).toUtf8(), *json);
    EXPECT_TRUE(json->contains("\"path\":\"\\/tmp\\/caf\xef\xbf\xbd.txt\",\"pathBytes\":\"L3RtcC9jYWbpLnR4dA==\""))
        << json->toStdString();
    // These are tabs A and C. The search minds the case, so folderPathBytes, with its capital P,
    // is not counted.
    EXPECT_EQ(json->count("pathBytes"), 2); // a path that is text needs none
    EXPECT_TRUE(json->contains("\"folderPath\":\"\\/tmp\\/p\xef\xbf\xbdn\",\"folderPathBytes\":\"L3RtcC9w6W4=\""))
        << json->toStdString();
}

TEST(SessionRecord, APathWithoutItsBytesOrWithDamagedBytesReadsAsWritten)
{
    const QByteArray json = R"({"version":1,"windows":[],"closedTabs":[
        {"documentID":"A","path":"\/tmp\/a.txt","selectionLocation":0,"selectionLength":0,"scrollX":0,"scrollY":0,
         "isPreviewing":false},
        {"documentID":"B","path":"\/tmp\/b.txt","pathBytes":"not base64!","selectionLocation":0,"selectionLength":0,
         "scrollX":0,"scrollY":0,"isPreviewing":false}]})";
    // Damaged bytes do not fail the read: tab B falls back to its path, just as tab A does without
    // any bytes.
    const std::optional<Record> decoded = Record::decode(json);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->closedTabs->size(), 2);
    EXPECT_EQ(decoded->closedTabs->at(0).path, QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(decoded->closedTabs->at(1).path, QStringLiteral("/tmp/b.txt"));
}

TEST(SessionRecord, ADiskStampSurvivesWritingAndReadingToTheNanosecond)
{
    Record record = exampleRecord();
    Record::Tab held = tab(QStringLiteral("S"), QStringLiteral("/tmp/s.txt"), QStringLiteral("S"));
    // The time has 19 digits and the inode number lies above the signed 64-bit range. A double
    // holds neither exactly, so both would change if they were read as one.
    held.diskStamp = DiskStamp(DiskStamp::Time(std::chrono::nanoseconds(1765700000123456789LL)), 42,
                               DiskStamp::Identity{dev_t(2049), ino_t(18446744073709551000ULL)});
    Record::Tab beforeTheEpoch = held;
    // One and a half seconds before the epoch: the sign and the fraction both have to survive. A
    // size of zero and a missing identity have to come back too.
    beforeTheEpoch.diskStamp = DiskStamp(DiskStamp::Time(std::chrono::nanoseconds(-1500000000LL)), 0, std::nullopt);
    record.closedTabs = QList<Record::Tab>{held, beforeTheEpoch};
    const std::optional<QByteArray> json = Record::encode(record);
    ASSERT_TRUE(json);
    EXPECT_TRUE(json->contains(R"("modified":"1765700000.123456789")"));
    EXPECT_EQ(Record::decode(*json), record);
}

// Neither a time that is no number nor a stamp that is no object fails the read, whereas a wrong
// selectionLocation refuses the whole file.
TEST(SessionRecord, ADamagedDiskStampReadsAsNone)
{
    const QByteArray json = R"({"version":1,"windows":[],"closedTabs":[
        {"documentID":"A","selectionLocation":0,"selectionLength":0,"scrollX":0,"scrollY":0,"isPreviewing":false,
         "diskStamp":{"modified":"soon","size":1}},
        {"documentID":"B","selectionLocation":0,"selectionLength":0,"scrollX":0,"scrollY":0,"isPreviewing":false,
         "diskStamp":7}]})";
    const std::optional<Record> decoded = Record::decode(json);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->closedTabs->size(), 2);
    EXPECT_EQ(decoded->closedTabs->at(0).diskStamp, std::nullopt);
    EXPECT_EQ(decoded->closedTabs->at(1).diskStamp, std::nullopt);
}

TEST(SessionRecord, WritesCompactTextWithEscapedSlashesAndNoAbsentKeys)
{
    Record record;
    record.windows = {window(pane({tab(QStringLiteral("A"))}))};
    const QByteArray json = *Record::encode(record);
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains(' '));
    // A plain search that minds the case, so "path" does not hit focusedPanePath. An absent member
    // is left out instead of being written as null.
    for (const char* key : {"closedWindows", "closedTabs", "path", "scratchID", "folderPath", "null"})
        EXPECT_FALSE(json.contains(key)) << key;

    const QByteArray withPaths = *Record::encode(exampleRecord());
    EXPECT_TRUE(withPaths.contains(R"("\/Users\/user\/Notes")"));
    EXPECT_FALSE(withPaths.contains(R"("/Users)"));
}

TEST(SessionRecord, ANumberThatIsNotFiniteFailsTheWholeWriting)
{
    // JSON has no spelling for these numbers. One of them makes encode() return nothing rather
    // than part of a file, and the error names the member.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        Record record = exampleRecord();
        record.windows[0].sidebarWidth = bad;
        QString error;
        EXPECT_EQ(Record::encode(record, &error), std::nullopt);
        EXPECT_TRUE(error.contains(QStringLiteral("sidebarWidth"))) << error.toStdString();
    }
}

struct ReadRow {
    const char* name;
    QByteArray json;
    const char* description; // empty: only failing counts
};

std::ostream& operator<<(std::ostream& out, const ReadRow& row) { return out << row.name; }

class RefusedFile : public testing::TestWithParam<ReadRow> {};

TEST_P(RefusedFile, FailsTheWholeRead)
{
    Record::DecodingError error;
    EXPECT_EQ(Record::decode(GetParam().json, &error), std::nullopt);
    EXPECT_FALSE(error.description.isEmpty());
    // An empty description ends at its first character, so the exact words are compared just where
    // a row gives them.
    if (*GetParam().description) {
        EXPECT_EQ(error.description, QString::fromUtf8(GetParam().description)) << error.codingPath.toStdString();
    }
}

// Told when a layout does not hold exactly one of pane and split. Other keys do not count:
// {"note": 1} is refused, while a note beside a pane is read.
const char* const oneKey = "Invalid number of keys found, expected one.";

// A missing or null member is refused where the record needs a value, as with version and windows,
// while closedTabs may be null. A string is not converted to a number, and 4.5 is not rounded to
// an integer.
INSTANTIATE_TEST_SUITE_P(
    SessionRecord, RefusedFile,
    testing::Values(
        ReadRow{"pane_and_split", document(QStringLiteral(R"({"pane": {"_0": {"tabs": [], "activeIndex": 0}},
            "split": {"_0": {"isVertical": true, "ratios": [], "children": []}}})")), oneKey},
        ReadRow{"empty_layout", document(QStringLiteral("{}")), oneKey},
        ReadRow{"fractional_selection_location",
                document(paneJson(QStringLiteral(R"("selectionLocation": 4.5, "selectionLength": 0)"))), ""},
        ReadRow{"windows_null", R"({"version": 1, "windows": null})", ""},
        ReadRow{"missing_version", R"({"windows": []})", ""},
        ReadRow{"missing_required_tab_member", document(paneJson(QStringLiteral(R"("selectionLocation": 4)"))), ""},
        ReadRow{"null_in_required_member",
                document(paneJson(QStringLiteral(R"("selectionLocation": null, "selectionLength": 0)"))), ""},
        ReadRow{"string_for_integer",
                document(paneJson(QStringLiteral(R"("selectionLocation": "4", "selectionLength": 0)"))), ""},
        ReadRow{"payload_without_0", document(QStringLiteral(R"({"pane": {"tabs": [], "activeIndex": 0}})")), ""},
        ReadRow{"split_child_without_case", document(QStringLiteral(R"({"split": {"_0": {"isVertical": true,
            "ratios": [1], "children": [{"note": 1}]}}})")), oneKey},
        ReadRow{"top_level_array", "[]", ""},
        ReadRow{"not_json", "{\"version\": 1,", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionRecord, AFailureNamesWhereItHappened)
{
    Record::DecodingError error;
    Record::decode(document(paneJson(QStringLiteral(R"("selectionLocation": 4.5, "selectionLength": 0)"))), &error);
    // Members are joined with dots and list indexes stand in brackets; the "_0" of the payload is
    // a step of its own.
    EXPECT_EQ(error.codingPath, QStringLiteral("windows[0].layout.pane._0.tabs[0].selectionLocation"));
}

TEST(SessionRecord, ReadingToleratesWhatTheShapeAllows)
{
    // For an optional member null means the same as leaving it out.
    const std::optional<Record> nullTabs = Record::decode(document(paneJson(), QStringLiteral(R"("closedTabs": null,)")));
    ASSERT_TRUE(nullTabs);
    EXPECT_EQ(nullTabs->closedTabs, std::nullopt);

    // Unknown keys are passed over, both beside the pane and within its payload.
    const std::optional<Record> noted = Record::decode(
        document(QStringLiteral(R"({"pane": {"_0": {"tabs": [], "activeIndex": 0, "width": 3}}, "note": 1})")));
    ASSERT_TRUE(noted);
    EXPECT_TRUE(noted->windows[0].layout.pane());

    // What counts is the value and not its spelling: 4.0 reads as the integer 4, and the 310 that
    // paneJson() writes reads as a double.
    const std::optional<Record> whole =
        Record::decode(document(paneJson(QStringLiteral(R"("selectionLocation": 4.0, "selectionLength": 0)"))));
    ASSERT_TRUE(whole);
    const Record::Tab& read = whole->windows[0].layout.pane()->tabs[0];
    EXPECT_EQ(read.selectionLocation, 4);
    EXPECT_EQ(read.scrollY, 310.0);

    const std::optional<Record> plainSlash =
        Record::decode(document(paneJson(), QStringLiteral(R"("closedTabs": [{"documentID": "B", "path": "/a/b",
            "selectionLocation": 0, "selectionLength": 0, "scrollX": 0, "scrollY": 0, "isPreviewing": false}],)")));
    ASSERT_TRUE(plainSlash);
    EXPECT_EQ(plainSlash->closedTabs->at(0).path, QStringLiteral("/a/b"));
}

TEST(SessionRecord, OtherVersionsAndEmptyWindowListsStillRead)
{
    QByteArray version2 = document(paneJson());
    // The replacement needs the exact spacing that document() writes; if it found nothing, the
    // check on the version below would fail.
    version2.replace("\"version\": 1", "\"version\": 2");
    const std::optional<Record> later = Record::decode(version2);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->version, 2);

    Record closedOnly;
    closedOnly.closedWindows = QList<Record::Window>{window(pane({}))};
    const std::optional<Record> read = Record::decode(*Record::encode(closedOnly));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->windows.isEmpty());
    EXPECT_EQ(read->closedWindows->size(), 1);
}

TEST(SessionRecord, ScratchIdentifiersAreCollectedFromEveryDepthOnce)
{
    Record record;
    record.windows = {window(split(true, {0.5, 0.5}, {
        pane({tab("a", std::nullopt, QStringLiteral("one"))}),
        split(false, {0.5, 0.5}, {pane({}), split(true, {1}, {pane({tab("b", std::nullopt, QStringLiteral("deep"))})})}),
    }))};
    record.closedWindows = QList<Record::Window>{window(pane({tab("c", std::nullopt, QStringLiteral("closed"))}))};
    record.closedTabs = QList<Record::Tab>{tab("d", std::nullopt, QStringLiteral("one")), tab("e")};
    // "one" occurs in an open window and in a closed tab and counts once, and "deep" sits three
    // splits down. Tab e has no scratchID and adds nothing.
    EXPECT_EQ(record.referencedScratchIDs(),
              (QSet<QString>{QStringLiteral("one"), QStringLiteral("deep"), QStringLiteral("closed")}));
}

// ---- Empty splits

// An empty split stands for a pane that is gone: a damaged row puts a number
// where the pane object of `damaged` belongs, which salvaging drops.
const QByteArray damagedPaneJson = R"({"pane":{"_0":{"activeIndex":0,"tabs":[{"documentID":"DAMAGED")";

struct EmptySplitRow {
    const char* name;
    Record::Layout layout;
    // Child indexes from the root down. Dropping a split can shift or shorten the path: {2}
    // becomes {1} when the middle of three children goes, and {1} becomes {} when a single child
    // is left.
    QList<qint64> focus;
    Record::Layout expected;
    QList<qint64> expectedFocus;
    bool damaged = false; // read by salvage(): decode() refuses it
};

std::ostream& operator<<(std::ostream& out, const EmptySplitRow& row) { return out << row.name; }

class EmptySplit : public testing::TestWithParam<EmptySplitRow> {};

TEST_P(EmptySplit, IsDroppedAndItsSiblingTakesItsPlace)
{
    const EmptySplitRow& row = GetParam();
    Record::Window written = window(row.layout);
    written.focusedPanePath = row.focus;
    Record record;
    record.windows = {written};
    // The same window goes in as a closed one, whose layout has to be tidied alike.
    record.closedWindows = QList<Record::Window>{written};
    std::optional<QByteArray> json = Record::encode(record);
    ASSERT_TRUE(json);
    std::optional<Record> read;
    if (row.damaged) {
        // Each damaged pane, with its tab, becomes the number 5.
        ASSERT_TRUE(json->contains(damagedPaneJson));
        // damagedPaneJson matches the compact text and member order that encode() writes. A tab
        // ends in "}]", so the first "}}}" after the match closes the pane itself, and + 3 takes
        // those braces along. Each replacement removes a match, so searching again from the start
        // comes to an end.
        for (qsizetype at = json->indexOf(damagedPaneJson); at >= 0; at = json->indexOf(damagedPaneJson))
            json->replace(at, json->indexOf("}}}", at) + 3 - at, "5");
        // Makes sure the text is really damaged, so that the row tests salvage() and not a plain
        // read.
        ASSERT_FALSE(Record::decode(*json));
        read = Record::salvage(*json);
    } else {
        read = Record::decode(*json);
    }
    ASSERT_TRUE(read);
    ASSERT_EQ(read->windows.size(), 1);
    EXPECT_EQ(read->windows[0].layout, row.expected);
    // As vectors: Qt compares empty lists of numbers through a null pointer.
    const QList<qint64>& focus = read->windows[0].focusedPanePath;
    EXPECT_EQ(std::vector<qint64>(focus.begin(), focus.end()),
              std::vector<qint64>(row.expectedFocus.begin(), row.expectedFocus.end()));
    ASSERT_EQ(read->closedWindows->size(), 1);
    EXPECT_EQ(read->closedWindows->at(0).layout, row.expected);
}

// The second tab is the active one, so the rows show that the tabs and the active index move up
// unchanged.
const Record::Layout twoTexts = pane({tab("A", std::nullopt, QStringLiteral("A")), tab("B", std::nullopt, QStringLiteral("B"))}, 1);

// A split left with one child is replaced by that child; with more left the ratios are scaled to a
// sum of one, 0.2 and 0.5 to 0.2 / 0.7 and 0.5 / 0.7. A split whose children are all dropped goes
// as well. In the nested row pane L moves up a level while the focus {1, 1}, in the other branch,
// stays. A focus inside a dropped split passes to the pane that remains, and a window with nothing
// but an empty split gets an empty pane.
INSTANTIATE_TEST_SUITE_P(
    SessionRecord, EmptySplit,
    testing::Values(
        EmptySplitRow{"beside_a_pane", split(true, {0.5, 0.5}, {split(false, {}, {}), twoTexts}), {1}, twoTexts, {}},
        EmptySplitRow{"whose_only_pane_is_damaged",
                      split(true, {0.5, 0.5}, {split(false, {1}, {pane({tab("DAMAGED")})}), twoTexts}), {1}, twoTexts,
                      {}, true},
        EmptySplitRow{"between_two_panes",
                      split(true, {0.2, 0.3, 0.5}, {pane({tab("L")}), split(false, {}, {}), pane({tab("R")})}), {2},
                      split(true, {0.2 / 0.7, 0.5 / 0.7}, {pane({tab("L")}), pane({tab("R")})}), {1}},
        EmptySplitRow{"nested_with_the_focus_below",
                      split(false, {0.5, 0.5},
                            {split(true, {0.5, 0.5}, {split(true, {}, {}), pane({tab("L")})}),
                             split(true, {0.5, 0.5}, {pane({tab("R1")}), pane({tab("R2")})})}),
                      {1, 1},
                      split(false, {0.5, 0.5},
                            {pane({tab("L")}), split(true, {0.5, 0.5}, {pane({tab("R1")}), pane({tab("R2")})})}),
                      {1, 1}},
        EmptySplitRow{"holding_the_focus", split(true, {0.5, 0.5}, {twoTexts, split(false, {1}, {split(true, {}, {})})}),
                      {1, 0}, twoTexts, {}},
        EmptySplitRow{"alone_in_the_window", split(true, {}, {}), {}, pane({}), {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

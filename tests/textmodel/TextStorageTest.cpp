/*
 * Checks what a text storage tells its listeners, how it splits text into paragraphs, and how
 * offsets are carried through a set of replacements. Recording listeners copy the arguments of
 * each announcement while it is being made, and the tests compare those copies after the edit has
 * returned. Paragraph starts are read back from the storage and compared either with literal lists
 * or with a scan of the whole text. The random tests use fixed seeds, so a failing step comes up
 * again on the next run. Each storage is declared before its listeners and so outlives them, which
 * the listeners' destructor relies on.
 */
#include "textview/MarkedText.h"

#include "textview/LayoutManager.h"
#include "textmodel/ParagraphTable.h"
#include "textmodel/TextChange.h"
#include "textmodel/TextStorage.h"
#include "textmodel/TextStorageListener.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QRandomGenerator>

using namespace morwick;
using namespace morwick::test;

namespace {

// A listener of the document's kind that leaves its storage as it goes.
struct Listener : TextStorageListener {
    // Set by the storage through setTextStorage(). Null for a listener that was not added, and
    // then the destructor has nothing to leave.
    TextStorage* storage = nullptr;
    ~Listener() override
    {
        if (storage)
            storage->removeListener(this);
    }
    // The document kind is what puts a recorder ahead of the layouts, whatever the order in which
    // they were added.
    Kind listenerKind() const override { return Kind::Document; }
    void setTextStorage(TextStorage* s) override { storage = s; }
};

struct Recorder : Listener {
    // One announcement as it was received. The text is kept with it to show that the characters
    // had already been replaced when the listener was told.
    struct Call {
        EditMask mask;
        Range range;
        int delta;
        QString textAtTime;
    };
    QList<Call> calls;
    int recolours = 0;
    // A list shared with the layouts' signal handlers, so that one sequence shows who was told
    // when. Null in tests that don't look at the order.
    QStringList* order = nullptr;
    void textStorageDidChangeTextColor() override { ++recolours; }
    void didProcessEditing(TextStorage* storage, EditMask mask, Range range, int delta) override
    {
        calls.append({mask, range, delta, storage->string()});
        if (order)
            order->append(QStringLiteral("document"));
    }
};

// Keeps the pieces of the latest announcement. Each call overwrites the ones before, so a test
// that needs a single announcement checks the call count too.
struct PieceRecorder : Listener {
    std::vector<TextChange::Piece> pieces;
    int calls = 0;
    Range edited;
    int delta = 0;
    void didProcessEditing(TextStorage* storage, EditMask, Range range, int change) override
    {
        ++calls;
        // Copied here because the test reads the pieces after the edit has ended, when the storage
        // is no longer processing this change.
        pieces = storage->processingChange().pieces;
        edited = range;
        delta = change;
    }
};

// Every paragraph start of `text`, computed the slow way.
QList<int> naiveStarts(const QString& text)
{
    // Offset 0 starts a paragraph even in an empty text, so the list has at least one entry.
    QList<int> starts{0};
    // The end of the text is tried as well: in "a\n" offset 2 starts an empty last paragraph.
    for (int p = 1; p <= text.size(); ++p) {
        // The rule for one offset is the table's own, so this scan checks how the table is kept up
        // through edits. The rule itself is checked against literal starts in ParagraphBreaks.
        if (ParagraphTable::isStartAt(text, p))
            starts.append(p);
    }
    return starts;
}

QList<int> tableStarts(const TextStorage& storage)
{
    QList<int> starts;
    for (int i = 0; i < storage.paragraphCount(); ++i)
        starts.append(storage.paragraphStart(i));
    return starts;
}

} // namespace

TEST(TextStorage, EditTellsTheDocumentThenEachLayoutInTheOrderAdded)
{
    TextStorage storage;
    storage.setString(QStringLiteral("hello world"));
    // Declared before the layouts, so it is still there for as long as their handlers can append
    // to it.
    QStringList order;
    LayoutManager first;
    LayoutManager second;
    storage.addListener(&first);
    Recorder recorder;
    recorder.order = &order;
    // Added after a layout, the document is still told first.
    storage.addListener(&recorder);
    storage.addListener(&second);
    // Connected after the layouts were added, so that the list holds nothing from the adding
    // itself.
    QObject::connect(&first, &LayoutManager::layoutInvalidated, [&] { order.append(QStringLiteral("first")); });
    QObject::connect(&second, &LayoutManager::layoutInvalidated, [&] { order.append(QStringLiteral("second")); });

    // "world" (5) becomes "moon" (4): the announced range is 6 to 10 in the new text and the
    // change in length is -1.
    storage.replaceCharacters(Range(6, 5), QStringLiteral("moon"));

    EXPECT_EQ(storage.string(), QStringLiteral("hello moon"));
    EXPECT_EQ(order, (QStringList{"document", "first", "second"}));
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].range, Range(6, 4)); // in the new text
    EXPECT_EQ(recorder.calls[0].delta, -1);
    EXPECT_TRUE(recorder.calls[0].mask.testFlag(EditAction::Characters));
    EXPECT_EQ(recorder.calls[0].textAtTime, QStringLiteral("hello moon"));
    EXPECT_EQ(storage.listeners(), (QList<TextStorageListener*>{&recorder, &first, &second}));
    EXPECT_EQ(first.textStorage(), &storage);

    // Removal also clears the layout's pointer to the storage, and the next edit no longer reaches
    // it.
    storage.removeListener(&first);
    EXPECT_EQ(first.textStorage(), nullptr);
    order.clear();
    storage.replaceCharacters(Range(0, 0), QStringLiteral("O "));
    EXPECT_EQ(order, (QStringList{"document", "second"}));
}

TEST(TextStorage, NestedBatchIsAnnouncedOnceWithUnionAndTotalChange)
{
    TextStorage storage;
    storage.setString(QStringLiteral("0123456789"));
    Recorder recorder;
    storage.addListener(&recorder);

    // The first edit leaves "xyz" at 8 to 11. The deletion at 1 moves it two back, to 6 to 9, so
    // the union is 1 to 9, which is Range(1, 8). The lengths change by +2 and -2, 0 in total.
    storage.beginEditing();
    storage.replaceCharacters(Range(8, 1), QStringLiteral("xyz")); // 01234567xyz9
    storage.beginEditing();
    storage.replaceCharacters(Range(1, 2), QString()); // 034567xyz9
    storage.endEditing();
    // Ending the inner batch announces nothing; the outer one is still open.
    EXPECT_TRUE(recorder.calls.isEmpty());
    storage.endEditing();

    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(storage.string(), QStringLiteral("034567xyz9"));
    EXPECT_EQ(recorder.calls[0].range, Range(1, 8)); // from the deletion to the end of "xyz"
    EXPECT_EQ(recorder.calls[0].delta, 0);
}

TEST(TextStorage, AttributeChangeIsAnAttributeOnlyEdit)
{
    TextStorage storage;
    storage.setString(QStringLiteral("abc"));
    Recorder recorder;
    storage.addListener(&recorder);
    TextAttributes attributes;
    attributes.lineSpacing = 4;
    storage.setTextAttributes(attributes);
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_FALSE(recorder.calls[0].mask.testFlag(EditAction::Characters));
    EXPECT_TRUE(recorder.calls[0].mask.testFlag(EditAction::Attributes));
    EXPECT_EQ(recorder.calls[0].delta, 0);
    EXPECT_EQ(storage.textAttributes().lineSpacing, 4);
    EXPECT_EQ(storage.attributeEditCount(), 1u);
    EXPECT_EQ(recorder.recolours, 0);

    // A new text colour alone is no edit: the listeners only paint again.
    attributes.foreground = QColor(0x12, 0x34, 0x56);
    // The line spacing is still 4 in this object, so the colour is the one difference from what
    // the storage holds.
    storage.setTextAttributes(attributes);
    EXPECT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.recolours, 1);
    EXPECT_EQ(storage.attributeEditCount(), 1u);
    EXPECT_EQ(storage.textAttributes().foreground, QColor(0x12, 0x34, 0x56));
}

struct ParagraphCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    QString text;
    QList<int> starts;
};

class ParagraphBreaks : public ::testing::TestWithParam<ParagraphCase> {};

TEST_P(ParagraphBreaks, SplitAtEveryLineTerminator)
{
    TextStorage storage;
    storage.setString(GetParam().text);
    EXPECT_EQ(tableStarts(storage), GetParam().starts);
}

// In "\r\r\n" the first CR is a break of its own and the second belongs to the LF, so paragraphs
// start at 1 and 3 but not at 2, between CR and LF.
INSTANTIATE_TEST_SUITE_P(
    TextStorage, ParagraphBreaks,
    ::testing::Values(ParagraphCase{"empty", QString(), {0}},
                      ParagraphCase{"lf", QStringLiteral("a\nb"), {0, 2}},
                      ParagraphCase{"final_break_gives_empty_paragraph", QStringLiteral("a\n"), {0, 2}},
                      ParagraphCase{"crlf_is_one_break", QStringLiteral("a\r\nb"), {0, 3}},
                      ParagraphCase{"lone_cr", QStringLiteral("a\rb"), {0, 2}},
                      ParagraphCase{"unicode_terms", QStringLiteral("a\u0085b\u2028c\u2029d"), {0, 2, 4, 6}},
                      ParagraphCase{"cr_cr_lf", QStringLiteral("\r\r\n"), {0, 1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextStorage, ParagraphTableFollowsRandomEditsAcrossBlocks)
{
    // Edits that join CR and LF, split them, and cross block boundaries.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += (i % 7 == 0) ? QStringLiteral("x\r") : QStringLiteral("line\n");
    TextStorage storage;
    storage.setString(text);
    QRandomGenerator random(42);
    const QStringList pieces{QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("ab"),
                             QStringLiteral("\r\n"), QString(), QStringLiteral("q\nq\nq\n")};
    for (int step = 0; step < 400; ++step) {
        const int length = storage.length();
        // bounded() leaves out its upper limit, so the + 1 lets an edit start at the very end of
        // the text.
        const int loc = int(random.bounded(length + 1));
        // Most steps replace up to 4 characters; each fifth may replace up to 9000, cut off at the
        // end of the text.
        const int len = int(random.bounded(std::min(length - loc, step % 5 == 0 ? 9000 : 4) + 1));
        storage.replaceCharacters(Range(loc, len), pieces[int(random.bounded(int(pieces.size())))]);
        // The comparison scans the whole text, so it is made at every 40th step and once more
        // after the loop.
        if (step % 40 == 0) {
            ASSERT_EQ(tableStarts(storage), naiveStarts(storage.string())) << "step " << step;
        }
    }
    EXPECT_EQ(tableStarts(storage), naiveStarts(storage.string()));
    for (int offset : {0, 1, storage.length() / 2, storage.length()}) {
        const int i = storage.paragraphIndex(offset);
        EXPECT_LE(storage.paragraphStart(i), offset);
        // The last paragraph has no next start; the count is tested first so that none is asked
        // for.
        EXPECT_TRUE(i + 1 == storage.paragraphCount() || storage.paragraphStart(i + 1) > offset);
    }
}

// The CR LF at 2 and the LF at 6 lie outside the contents but inside the paragraph's range: the
// first has contents up to 2 and a range up to 4. The last has no break, so its contents end with
// the text, at 9.
TEST(TextStorage, ContentsEndStopsBeforeTheBreak)
{
    TextStorage storage;
    storage.setString(QStringLiteral("ab\r\ncd\nef"));
    EXPECT_EQ(storage.paragraphContentsEnd(0), 2);
    EXPECT_EQ(storage.paragraphContentsEnd(1), 6);
    EXPECT_EQ(storage.paragraphContentsEnd(2), 9);
    EXPECT_EQ(storage.paragraphRange(0), Range(0, 4));
}

// ---- Change sets: many replacements in one pass, announced once with every piece

namespace {

// Marked text before, the change set, marked text after: the marks are
// carried by TextChange::map.
struct OffsetMapRow {
    const char* name;
    QString before;
    // The ranges are offsets in the text before the whole set, in ascending order and without
    // overlap.
    QList<TextEdit> edits;
    QString after;
};

class ChangeSetMapping : public testing::TestWithParam<OffsetMapRow> {};

TEST_P(ChangeSetMapping, CarriesEveryRangeThroughEveryPiece)
{
    const OffsetMapRow& row = GetParam();
    // Takes the marks out of the text: "|" is a caret and "[...]" a selection, both kept as ranges
    // in the unmarked text.
    const Marked before = parseMarked(row.before);
    TextStorage storage;
    storage.setString(before.text);
    PieceRecorder recorder;
    storage.addListener(&recorder);
    storage.replaceCharacters(row.edits);
    // The change is put together again from the recorded pieces, since the mapping is tried after
    // the edit has ended.
    TextChange change;
    change.pieces = recorder.pieces;
    EXPECT_EQ(printMarked(storage.string(), change.map(before.ranges)), row.after);
}

// In the third row the carets are at 2 and 7 of "abcd efgh". The first lies in the deleted 1 to 3
// and goes to 1; the second lies in the replaced 6 to 9 and goes to that piece's new start, 6 - 2
// = 4. In the last row the two edits act as one piece from 0 to 4, so the caret at 2 is inside it
// and goes to 0, not between "1" and "2".
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeSetMapping,
    testing::Values(
        OffsetMapRow{"insert_at_each_caret_keeps_carets_before_it", QStringLiteral("a|b|c"),
               {{Range(1, 0), QStringLiteral("X")}, {Range(2, 0), QStringLiteral("Y")}}, QStringLiteral("a|Xb|Yc")},
        OffsetMapRow{"insert_before_a_caret_shifts_it", QStringLiteral("ab|cd|"),
               {{Range(0, 0), QStringLiteral(">>")}, {Range(3, 0), QStringLiteral("!")}}, QStringLiteral(">>ab|c!d|")},
        OffsetMapRow{"delete_across_a_caret_collapses_it_to_the_start", QStringLiteral("ab|cd ef|gh"),
               {{Range(1, 2), QString()}, {Range(6, 3), QStringLiteral("Z")}}, QStringLiteral("a|d e|Z")},
        OffsetMapRow{"selection_over_a_replaced_piece_covers_the_replacement", QStringLiteral("[abc] [def]"),
               {{Range(0, 3), QStringLiteral("x")}, {Range(4, 3), QStringLiteral("yyyy")}},
               QStringLiteral("[x] [yyyy]")},
        OffsetMapRow{"touching_edits_are_joined", QStringLiteral("ab|cd"),
               {{Range(0, 2), QStringLiteral("1")}, {Range(2, 2), QStringLiteral("2")}}, QStringLiteral("|12")}),
    [](const testing::TestParamInfo<OffsetMapRow>& info) { return std::string(info.param.name); });

TEST(TextStorageChangeSet, IsAnnouncedOnceWithEveryPiece)
{
    TextStorage storage;
    storage.setString(QStringLiteral("0123456789"));
    PieceRecorder recorder;
    storage.addListener(&recorder);
    // Read after setString(), so that the comparison below counts the change set alone.
    const quint64 edits = storage.editCount();
    storage.replaceCharacters({{Range(1, 1), QStringLiteral("ab")}, {Range(5, 2), QString()}, {Range(9, 0), QStringLiteral("z")}});
    EXPECT_EQ(storage.string(), QStringLiteral("0ab23478z9"));
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(storage.editCount(), edits + 1);
    ASSERT_EQ(recorder.pieces.size(), 3u);
    // A piece is the old start and length, then the new start and length. New starts are shifted
    // by the pieces before: 5 becomes 6 after one character was gained, and 9 becomes 8 after two
    // more were lost.
    EXPECT_EQ(recorder.pieces[0], (TextChange::Piece{1, 1, 1, 2}));
    EXPECT_EQ(recorder.pieces[1], (TextChange::Piece{5, 2, 6, 0}));
    EXPECT_EQ(recorder.pieces[2], (TextChange::Piece{9, 0, 8, 1}));
    // From the start of the first piece to the end of the last one in the new text, 1 to 9.
    EXPECT_EQ(recorder.edited, Range(1, 8));
    EXPECT_EQ(recorder.delta, 0);
}

TEST(TextStorageChangeSet, ParagraphTableFollowsRandomChangeSets)
{
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += (i % 7 == 0) ? QStringLiteral("x\r") : QStringLiteral("line\n");
    TextStorage storage;
    storage.setString(text);
    QRandomGenerator random(7);
    const QStringList pieces{QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("ab"), QStringLiteral("\r\n"),
                             QString(), QStringLiteral("q\nq\n")};
    for (int step = 0; step < 60; ++step) {
        QList<TextEdit> edits;
        int at = 0;
        while (true) {
            // At least one character is left between two edits, so they stay in order and don't
            // touch.
            at += int(random.bounded(1, 900));
            const int len = int(random.bounded(4));
            if (at + len > storage.length())
                break;
            edits.append({Range(at, len), pieces[int(random.bounded(int(pieces.size())))]});
            at += len;
        }
        QString expected = storage.string();
        // Applied from the last to the first, so that no replacement moves the offsets of those
        // still to come.
        for (auto it = edits.crbegin(); it != edits.crend(); ++it)
            expected.replace(it->range.loc, it->range.len, it->replacement);
        storage.replaceCharacters(edits);
        ASSERT_EQ(storage.string(), expected) << "step " << step;
        ASSERT_EQ(tableStarts(storage), naiveStarts(storage.string())) << "step " << step;
    }
}

} // namespace

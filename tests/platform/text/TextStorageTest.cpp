/*
 * Checks how a text storage announces edits and how its paragraph starts follow the text. The
 * announcement tests fill the storage before attaching a Recorder, so the recorded calls come from
 * the edit under test and not from the setup. The paragraph tests read the starts back through
 * tableStarts and compare them with offsets written by hand, or with naiveStarts, which asks
 * ParagraphTable::isStartAt about one position after another.
 */
#include "platform/NotificationCenter.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/ParagraphTable.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextStorageDelegate.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QRandomGenerator>

using namespace morwick;

namespace {

struct Recorder : TextStorageDelegate {
    struct Call {
        EditMask mask;
        Range range;
        int delta;
        // Copied during the callback, so a test can tell whether the new characters were already
        // in place when the delegate was called, whatever is edited later.
        QString textAtTime;
    };
    QList<Call> calls;
    // Stays null unless a test checks the order of the receivers; it then points at a list that
    // the other receivers append to as well.
    QStringList* order = nullptr;
    void didProcessEditing(TextStorage* storage, EditMask mask, Range range, int delta) override
    {
        calls.append({mask, range, delta, storage->string()});
        if (order)
            order->append(QStringLiteral("delegate"));
    }
};

// Every paragraph start of `text`, computed the slow way.
QList<int> naiveStarts(const QString& text)
{
    // Offset 0 starts a paragraph even in empty text, so the result is never empty.
    QList<int> starts{0};
    // The loop includes text.size(), because a final break opens an empty paragraph there: "a\n"
    // gives 0 and 2.
    for (int p = 1; p <= text.size(); ++p) {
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

TEST(TextStorage, EditTellsDelegateThenLayoutManagersThenObservers)
{
    TextStorage storage;
    storage.setString(QStringLiteral("hello world"));
    QStringList order;
    Recorder recorder;
    recorder.order = &order;
    storage.setDelegate(&recorder);
    LayoutManager first;
    LayoutManager second;
    storage.addLayoutManager(&first);
    storage.addLayoutManager(&second);
    QObject::connect(&first, &LayoutManager::layoutInvalidated, [&] { order.append(QStringLiteral("first")); });
    QObject::connect(&second, &LayoutManager::layoutInvalidated, [&] { order.append(QStringLiteral("second")); });
    QObject context;
    NotificationCenter::shared().observe(TextStorage::DidProcessEditingNotification, &storage, &context,
                                         [&](const Notification& n) {
                                             order.append(QStringLiteral("notification"));
                                             // Four characters replace five, so the length changes
                                             // by 4 - 5 = -1.
                                             EXPECT_EQ(n.info.value(QStringLiteral("changeInLength")).toInt(), -1);
                                         });

    storage.replaceCharacters(Range(6, 5), QStringLiteral("moon"));

    EXPECT_EQ(storage.string(), QStringLiteral("hello moon"));
    EXPECT_EQ(order, (QStringList{"delegate", "first", "second", "notification"}));
    // Stops the test here if nothing was recorded, since the checks below index calls[0].
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].range, Range(6, 4)); // in the new text
    EXPECT_EQ(recorder.calls[0].delta, -1);
    EXPECT_TRUE(recorder.calls[0].mask.testFlag(EditAction::Characters));
    EXPECT_EQ(recorder.calls[0].textAtTime, QStringLiteral("hello moon"));
    EXPECT_EQ(storage.layoutManagers(), (QList<LayoutManager*>{&first, &second}));
}

TEST(TextStorage, NestedBatchIsAnnouncedOnceWithUnionAndTotalChange)
{
    TextStorage storage;
    storage.setString(QStringLiteral("0123456789"));
    Recorder recorder;
    storage.setDelegate(&recorder);

    storage.beginEditing();
    storage.replaceCharacters(Range(8, 1), QStringLiteral("xyz")); // 01234567xyz9
    storage.beginEditing();
    // The range counts in the text as the first edit left it, so this removes "12" and moves "xyz"
    // from 8 down to 6.
    storage.replaceCharacters(Range(1, 2), QString()); // 034567xyz9
    storage.endEditing();
    // The inner endEditing closes only its own level; the announcement waits for the outer one.
    EXPECT_TRUE(recorder.calls.isEmpty());
    storage.endEditing();

    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(storage.string(), QStringLiteral("034567xyz9"));
    // After the deletion "xyz" covers 6 to 9, and the deletion itself sits at 1, so the union runs
    // from 1 to 9, a length of 8. The changes of +2 and -2 add up to 0.
    EXPECT_EQ(recorder.calls[0].range, Range(1, 8)); // from the deletion to the end of "xyz"
    EXPECT_EQ(recorder.calls[0].delta, 0);
}

TEST(TextStorage, AttributeChangeIsAnAttributeOnlyEdit)
{
    TextStorage storage;
    storage.setString(QStringLiteral("abc"));
    Recorder recorder;
    storage.setDelegate(&recorder);
    TextAttributes attributes;
    attributes.lineSpacing = 4;
    storage.setTextAttributes(attributes);
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_FALSE(recorder.calls[0].mask.testFlag(EditAction::Characters));
    EXPECT_TRUE(recorder.calls[0].mask.testFlag(EditAction::Attributes));
    EXPECT_EQ(recorder.calls[0].delta, 0);
    EXPECT_EQ(storage.textAttributes().lineSpacing, 4);
}

// One text with the paragraph starts expected for it, as offsets in QString's UTF-16 units. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct ParagraphCase {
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

// In "\r\r\n" the first CR ends a paragraph alone, while the second joins the LF into one break.
// The starts are therefore 0, 1 and 3, the last being an empty paragraph at the end of the text.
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
    // Each CR is followed by an "x" or an "l" here, so CR LF pairs arise only through the edits
    // below.
    for (int i = 0; i < 5000; ++i)
        text += (i % 7 == 0) ? QStringLiteral("x\r") : QStringLiteral("line\n");
    TextStorage storage;
    storage.setString(text);
    // The fixed seed repeats the same edits on each run, so a failing step can be reproduced.
    QRandomGenerator random(42);
    const QStringList pieces{QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("ab"),
                             QStringLiteral("\r\n"), QString(), QStringLiteral("q\nq\nq\n")};
    for (int step = 0; step < 400; ++step) {
        const int length = storage.length();
        const int loc = int(random.bounded(length + 1));
        // bounded() excludes its upper limit, hence the + 1. With loc at the end of the text the
        // limit is 1 and len is 0, a plain insertion. Every fifth step may remove up to 9000
        // characters, the others up to 4.
        const int len = int(random.bounded(std::min(length - loc, step % 5 == 0 ? 9000 : 4) + 1));
        storage.replaceCharacters(Range(loc, len), pieces[int(random.bounded(int(pieces.size())))]);
        // The slow scan walks the whole text, so it runs only once in 40 steps.
        if (step % 40 == 0) {
            ASSERT_EQ(tableStarts(storage), naiveStarts(storage.string())) << "step " << step;
        }
    }
    // The last check in the loop is at step 360; this one covers the 39 edits after it.
    EXPECT_EQ(tableStarts(storage), naiveStarts(storage.string()));
    // The paragraph found must start at or before the offset, and the next one, if there is one,
    // after it. The end of the text counts as a valid offset too.
    for (int offset : {0, 1, storage.length() / 2, storage.length()}) {
        const int i = storage.paragraphIndex(offset);
        EXPECT_LE(storage.paragraphStart(i), offset);
        EXPECT_TRUE(i + 1 == storage.paragraphCount() || storage.paragraphStart(i + 1) > offset);
    }
}

TEST(TextStorage, ContentsEndStopsBeforeTheBreak)
{
    TextStorage storage;
    storage.setString(QStringLiteral("ab\r\ncd\nef"));
    // The starts are 0, 4 and 7. The contents end before the whole CR LF at 2 and before the LF at
    // 6; the last paragraph has no break and ends with the text at 9. paragraphRange, in contrast,
    // includes the break.
    EXPECT_EQ(storage.paragraphContentsEnd(0), 2);
    EXPECT_EQ(storage.paragraphContentsEnd(1), 6);
    EXPECT_EQ(storage.paragraphContentsEnd(2), 9);
    EXPECT_EQ(storage.paragraphRange(0), Range(0, 4));
}

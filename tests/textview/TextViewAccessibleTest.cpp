// What a screen reader is told of a text view: each edit through the event
// class that carries its position and its removed and inserted text, the
// caret and the selection as they change, the caret at the moving end of a
// selection.

#include "TextViewFixture.h"
#include "platform/commands/ActionName.h"

#include "support/AccessibleEventRecorder.h"

#include "textview/TextViewAccessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <functional>

using namespace morwick;
using namespace morwick::test;

namespace {

using Kind = AccessibleEventRecorder::Kind;

// The text events of `view`, one a line: "insert@2 +c", "remove@1 -b",
// "update@1 -bc +x".
QString textEvents(const AccessibleEventRecorder& recorder, const TextView& view)
{
    QStringList out;
    for (const AccessibleEventRecorder::Event& e : recorder.events(&view)) {
        switch (e.kind) {
        case Kind::Insert:
            out << QStringLiteral("insert@%1 +%2").arg(e.position).arg(e.inserted);
            break;
        case Kind::Remove:
            out << QStringLiteral("remove@%1 -%2").arg(e.position).arg(e.removed);
            break;
        case Kind::Update:
            out << QStringLiteral("update@%1 -%2 +%3").arg(e.position).arg(e.removed, e.inserted);
            break;
        default:
            break;
        }
    }
    return out.join(QLatin1Char('\n'));
}

// The caret and selection events of `view`: "cursor 3", "selection 1-3 cursor 1".
QString caretEvents(const AccessibleEventRecorder& recorder, const TextView& view)
{
    QStringList out;
    for (const AccessibleEventRecorder::Event& e : recorder.events(&view)) {
        if (e.kind == Kind::Cursor)
            out << QStringLiteral("cursor %1").arg(e.cursor);
        else if (e.kind == Kind::Selection)
            out << QStringLiteral("selection %1-%2 cursor %3").arg(e.selectionStart).arg(e.selectionEnd).arg(e.cursor);
    }
    return out.join(QLatin1Char('\n'));
}

struct EditCase {
    const char* name;
    QString before;
    std::function<void(TextView&)> edit;
    QString events;
    QString after;
};

} // namespace

class AccessibleEditEvents : public ::testing::TestWithParam<EditCase> {};

TEST_P(AccessibleEditEvents, EachEditIsToldWithItsPositionAndText)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, GetParam().before);
    AccessibleEventRecorder recorder;
    ASSERT_TRUE(recorder.isActive());
    GetParam().edit(*view);
    EXPECT_EQ(marked(*view), GetParam().after);
    EXPECT_EQ(textEvents(recorder, *view), GetParam().events);
    // Nothing reaches the bridge as a bare event its reader would take for
    // a text change.
    for (const AccessibleEventRecorder::Event& e : recorder.events()) {
        if (e.type == QAccessible::TextInserted || e.type == QAccessible::TextRemoved
            || e.type == QAccessible::TextUpdated || e.type == QAccessible::TextCaretMoved
            || e.type == QAccessible::TextSelectionChanged) {
            EXPECT_NE(e.kind, Kind::Other) << "a bare event of type " << int(e.type);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextView, AccessibleEditEvents,
    ::testing::Values(
        EditCase{"typing_a_letter", "ab|", [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("c")); },
                 "insert@2 +c", "abc|"},
        EditCase{"typing_two_letters_tells_each", "|", [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("hi")); },
                 "insert@0 +h\ninsert@1 +i", "hi|"},
        EditCase{"backspace", "ab|c", [](TextView& v) { key(v, Qt::Key_Backspace); }, "remove@1 -b", "a|c"},
        EditCase{"backspace_over_a_surrogate_pair", "a" + surrogatePair() + "|b", [](TextView& v) { key(v, Qt::Key_Backspace); },
                 "remove@1 -" + surrogatePair(), "a|b"},
        EditCase{"delete_forward", "a|bc", [](TextView& v) { key(v, Qt::Key_Delete); }, "remove@1 -b", "a|c"},
        EditCase{"backspace_over_a_selection", "a[bc]d", [](TextView& v) { key(v, Qt::Key_Backspace); }, "remove@1 -bc",
                 "a|d"},
        EditCase{"typing_over_a_selection", "a[bc]d", [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("x")); },
                 "update@1 -bc +x", "ax|d"},
        EditCase{"paste_over_a_selection", "a[bc]d",
                 [](TextView& v) {
                     QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
                     v.doCommand(ActionName::paste);
                 },
                 "update@1 -bc +XYZ", "aXYZ|d"},
        EditCase{"return_inserts_a_line_break", "ab|", [](TextView& v) { key(v, Qt::Key_Return); }, "insert@2 +\n",
                 "ab\n|"},
        EditCase{"undo_tells_the_edit_it_makes", "ab|",
                 [](TextView& v) {
                     QTest::keyClicks(&v, QStringLiteral("c"));
                     QCoreApplication::processEvents();
                     v.doCommand(ActionName::undo);
                 },
                 "insert@2 +c\nremove@2 -c", "ab|"},
        // Each edit of a change set is told where the ones before it left
        // the text, so that together they turn the old text into the new.
        EditCase{"a_change_set_tells_each_edit_in_order", "abcdef|",
                 [](TextView& v) {
                     v.replaceTexts({TextEdit{Range(0, 1), QStringLiteral("XY")}, TextEdit{Range(2, 2), QString()},
                                     TextEdit{Range(5, 0), QStringLiteral("Z")}},
                                    QStringLiteral("Edit"));
                 },
                 "update@0 -a +XY\nremove@3 -cd\ninsert@4 +Z", "XYbeZf|"},
        EditCase{"a_refused_edit_tells_nothing", "ab|",
                 [](TextView& v) {
                     v.setEditable(false);
                     QTest::keyClicks(&v, QStringLiteral("c"));
                 },
                 "", "ab|"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(TextViewAccessibleEvents, TheEditIsToldBeforeTheCaretThatMovedWithIt)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("ab|"));
    AccessibleEventRecorder recorder;
    QTest::keyClicks(view.get(), QStringLiteral("c"));
    const QList<AccessibleEventRecorder::Event> events = recorder.events(view.get());
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.first().kind, Kind::Insert);
    EXPECT_EQ(events.first().cursor, 3);
    EXPECT_EQ(caretEvents(recorder, *view), QStringLiteral("cursor 3"));

    // The caret carried back by a deletion is told once, after it.
    recorder.clear();
    key(*view, Qt::Key_Backspace);
    ASSERT_EQ(marked(*view), QStringLiteral("ab|"));
    EXPECT_EQ(textEvents(recorder, *view), QStringLiteral("remove@2 -c"));
    ASSERT_FALSE(recorder.events(view.get()).isEmpty());
    EXPECT_EQ(recorder.events(view.get()).first().kind, Kind::Remove);
    EXPECT_EQ(caretEvents(recorder, *view), QStringLiteral("cursor 2"));
}

TEST(TextViewAccessibleEvents, ComposedTextIsToldAsItChangesAndAsItIsCommitted)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("a[xy]b"));
    AccessibleEventRecorder recorder;
    QInputMethodEvent preedit(QStringLiteral("ni"), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)});
    QCoreApplication::sendEvent(view.get(), &preedit);
    QInputMethodEvent longer(QStringLiteral("nih"), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 3, 1)});
    QCoreApplication::sendEvent(view.get(), &longer);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(view.get(), &commit);
    EXPECT_EQ(marked(*view), QStringLiteral("a你|b"));
    EXPECT_EQ(textEvents(recorder, *view),
              QStringLiteral("update@1 -xy +ni\nupdate@1 -ni +nih\nupdate@1 -nih +你"));

    // An abandoned composition gives back what was there before it.
    setMarked(*view, QStringLiteral("a[xy]b"));
    recorder.clear();
    QCoreApplication::sendEvent(view.get(), &preedit);
    QInputMethodEvent abandon;
    QCoreApplication::sendEvent(view.get(), &abandon);
    EXPECT_EQ(view->string(), QStringLiteral("axyb"));
    EXPECT_EQ(textEvents(recorder, *view), QStringLiteral("update@1 -xy +ni\nupdate@1 -ni +xy"));
}

// A huge paste or deletion is told in parts of at most the limit, never cut
// inside a surrogate pair, each at its own place: a reader that applies them
// in order has the text the view has.
TEST(TextViewAccessibleEvents, AHugeEditIsToldInPartsThatMakeTheSameEdit)
{
    constexpr int limit = TextViewAccessible::ReportedTextLimit;
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("<>|"));
    view->setSelectedRange(Range(1, 0));
    AccessibleEventRecorder recorder;

    const QString huge = QString(limit - 1, QLatin1Char('a')) + surrogatePair() + QString(limit, QLatin1Char('b'))
        + QStringLiteral("tail");
    QGuiApplication::clipboard()->setText(huge);
    view->doCommand(ActionName::paste);
    ASSERT_EQ(view->string(), QStringLiteral("<") + huge + QStringLiteral(">"));
    QString mirror = QStringLiteral("<>");
    const QList<AccessibleEventRecorder::Event> inserts = recorder.events(view.get(), Kind::Insert);
    ASSERT_EQ(inserts.size(), 3);
    for (const AccessibleEventRecorder::Event& insert : inserts) {
        EXPECT_LE(insert.inserted.size(), limit);
        mirror.insert(insert.position, insert.inserted);
    }
    EXPECT_EQ(inserts[0].inserted, huge.left(limit - 1));
    EXPECT_EQ(inserts[1].position, limit);
    EXPECT_EQ(mirror, view->string());

    recorder.clear();
    view->doCommand(ActionName::selectAll);
    key(*view, Qt::Key_Backspace);
    ASSERT_EQ(view->string(), QString());
    for (const AccessibleEventRecorder::Event& remove : recorder.events(view.get(), Kind::Remove)) {
        EXPECT_LE(remove.removed.size(), limit);
        ASSERT_EQ(mirror.mid(remove.position, remove.removed.size()), remove.removed);
        mirror.remove(remove.position, remove.removed.size());
    }
    EXPECT_EQ(mirror, QString());

    const QString exact(limit, QLatin1Char('b'));
    recorder.clear();
    QGuiApplication::clipboard()->setText(exact);
    view->doCommand(ActionName::paste);
    const QList<AccessibleEventRecorder::Event> one = recorder.events(view.get(), Kind::Insert);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().inserted, exact);
}

namespace {

// Applies the text events of `view` to `mirror`, as a reader that keeps its
// own copy of the text does.
void applyTextEvents(const AccessibleEventRecorder& recorder, const TextView& view, QString& mirror)
{
    for (const AccessibleEventRecorder::Event& e : recorder.events(&view)) {
        if (e.kind == Kind::Remove || e.kind == Kind::Update) {
            ASSERT_EQ(mirror.mid(e.position, e.removed.size()), e.removed);
            mirror.remove(e.position, e.removed.size());
        }
        if (e.kind == Kind::Insert || e.kind == Kind::Update)
            mirror.insert(e.position, e.inserted);
    }
}

struct ForeignEditCase {
    const char* name;
    std::function<void(SharedText&, TextView& other)> edit;
    QString after;
};

} // namespace

class ForeignEditEvents : public ::testing::TestWithParam<ForeignEditCase> {};

// An edit that does not go through a view's own edit path (another view of
// the text, the whole text replaced at many places at once, a reload) still
// reaches the reader of every view of the text, as the text it removed and
// the text it inserted.
TEST_P(ForeignEditEvents, EveryViewsReaderHearsTheEdit)
{
    SharedText doc;
    auto view = doc.makeView();
    auto other = doc.makeView();
    setMarked(*view, QStringLiteral("one a\ntwo a\nthree|"));
    AccessibleEventRecorder recorder;
    GetParam().edit(doc, *other);
    ASSERT_EQ(view->string(), GetParam().after);
    QString mirror = QStringLiteral("one a\ntwo a\nthree");
    applyTextEvents(recorder, *view, mirror);
    EXPECT_EQ(mirror, GetParam().after);
    EXPECT_FALSE(recorder.events(view.get()).isEmpty());
    QString otherMirror = QStringLiteral("one a\ntwo a\nthree");
    applyTextEvents(recorder, *other, otherMirror);
    EXPECT_EQ(otherMirror, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    TextView, ForeignEditEvents,
    ::testing::Values(
        ForeignEditCase{"typing_in_another_view",
                        [](SharedText&, TextView& other) {
                            other.setSelectedRange(Range(3, 0));
                            QTest::keyClicks(&other, QStringLiteral("!"));
                        },
                        QStringLiteral("one! a\ntwo a\nthree")},
        ForeignEditCase{"every_match_replaced_at_once",
                        [](SharedText& doc, TextView&) {
                            doc.storage.replaceCharacters(QList<TextEdit>{TextEdit{Range(4, 1), QStringLiteral("A")},
                                                                          TextEdit{Range(10, 1), QStringLiteral("A")}});
                        },
                        QStringLiteral("one A\ntwo A\nthree")},
        ForeignEditCase{"several_edits_in_one_batch",
                        [](SharedText& doc, TextView&) {
                            doc.storage.beginEditing();
                            doc.storage.replaceCharacters(Range(10, 1), QStringLiteral("AA"));
                            doc.storage.replaceCharacters(Range(0, 3), QStringLiteral("1"));
                            doc.storage.endEditing();
                        },
                        QStringLiteral("1 a\ntwo AA\nthree")},
        ForeignEditCase{"the_whole_text_reloaded",
                        [](SharedText& doc, TextView&) { doc.storage.setString(QStringLiteral("fresh\ntext")); },
                        QStringLiteral("fresh\ntext")}),
    [](const ::testing::TestParamInfo<ForeignEditCase>& info) { return std::string(info.param.name); });

TEST(TextViewAccessibleEvents, SelectionChangesAreToldAndBareCaretMovesAreNot)
{
    SharedText doc;
    auto view = doc.makeView();
    view->setWrapsLines(false);
    setMarked(*view, QStringLiteral("a|bcd"));
    AccessibleEventRecorder recorder;

    key(*view, Qt::Key_Right);
    EXPECT_EQ(caretEvents(recorder, *view), QStringLiteral("cursor 2"));

    recorder.clear();
    key(*view, Qt::Key_Right, Qt::ShiftModifier);
    key(*view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(caretEvents(recorder, *view),
              QStringLiteral("cursor 3\nselection 2-3 cursor 3\ncursor 4\nselection 2-4 cursor 4"));

    // Collapsing the selection changes what is selected: nothing now.
    recorder.clear();
    key(*view, Qt::Key_Left);
    EXPECT_EQ(caretEvents(recorder, *view), QStringLiteral("cursor 2\nselection 2-2 cursor 2"));

    recorder.clear();
    view->doCommand(ActionName::selectAll);
    EXPECT_EQ(caretEvents(recorder, *view), QStringLiteral("cursor 4\nselection 0-4 cursor 4"));

    // Typing over the selection: the text first, then where the caret
    // ended up and the selection that is gone, not the carets the edit
    // passed through.
    recorder.clear();
    QTest::keyClicks(view.get(), QStringLiteral("x"));
    const QList<AccessibleEventRecorder::Event> events = recorder.events(view.get());
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().kind, Kind::Update);
    EXPECT_EQ(caretEvents(recorder, *view), QStringLiteral("cursor 1\nselection 1-1 cursor 1"));
}

// End, then Shift+Left twice: the caret is at the moving end of the
// selection, for the caret offset and for every caret event.
TEST(TextViewAccessibleEvents, TheCaretOfABackwardSelectionIsItsMovingEnd)
{
    SharedText doc;
    auto view = doc.makeView();
    view->setWrapsLines(false);
    setMarked(*view, QStringLiteral("|hello"));
    AccessibleEventRecorder recorder;
    key(*view, Qt::Key_End);
    key(*view, Qt::Key_Left, Qt::ShiftModifier);
    key(*view, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(marked(*view), QStringLiteral("hel[lo]"));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->cursorPosition(), 3);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(caretEvents(recorder, *view),
              QStringLiteral("cursor 5\ncursor 4\nselection 4-5 cursor 4\ncursor 3\nselection 3-5 cursor 3"));

    // A selection made forwards has its caret at its end.
    key(*view, Qt::Key_Home);
    key(*view, Qt::Key_Right, Qt::ShiftModifier);
    key(*view, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(marked(*view), QStringLiteral("[he]llo"));
    EXPECT_EQ(text->cursorPosition(), 2);
}

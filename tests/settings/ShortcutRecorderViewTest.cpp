/*
 * Drives the shortcut field with real key events in an active window and watches how a recording
 * ends. From rest, start() puts the field into recording and waits for its focus; a key then
 * records a binding, gives up, or, for a lone modifier, leaves the recording open. The fixture
 * logs each callback and whether the field was already at rest when it came. Other tests cover the
 * text, colour and accessible value in both states, and the contest with menu shortcuts.
 */
#include "core/KeyBindingPrinting.h"
#include "settings/ShortcutRecorderView.h"
#include "support/AccessibleEventRecorder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <ostream>

using namespace morwick;

namespace {

// A window with a recorder and a field to take the focus elsewhere; every
// callback is counted.
class Recorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Made without a parent: adding it to the layout hands it to the window, which deletes it,
        // and the line edit too.
        recorder = new ShortcutRecorderView;
        recorder->setFixedSize(150, 21);
        other = new QLineEdit;
        layout->addWidget(recorder);
        layout->addWidget(other);
        // The field that takes the focus away in one test is also where the recorder sends it back
        // when it ends.
        recorder->focusReturnsTo = other;
        recorder->onRecord = [this](const KeyBinding& binding) {
            recorded.append(binding);
            // Callbacks come after the cell is back at rest.
            restingWhenCalled.append(!recorder->isRecording());
        };
        recorder->onCancel = [this] {
            ++cancels;
            restingWhenCalled.append(!recorder->isRecording());
        };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The window goes first: closing it ends a recording, which calls back.
    void TearDown() override { window.reset(); }

    // The focus may arrive after beginRecording() returns, and capture() refuses keys until it
    // does, so a test that typed at once could lose its key.
    void start()
    {
        recorder->beginRecording();
        ASSERT_EVENTUALLY(recorder->hasFocus());
    }

    // The recorder is searched for a label of any name, so this relies on the first one found
    // being the one that shows the binding.
    QString shownText() const { return recorder->findChild<QLabel*>()->text(); }

    std::unique_ptr<QWidget> window;
    ShortcutRecorderView* recorder = nullptr;
    QLineEdit* other = nullptr;
    QList<KeyBinding> recorded;
    // One entry per callback of either kind: a list equal to {true} proves both that the field was
    // at rest and that exactly one callback came.
    QList<bool> restingWhenCalled;
    int cancels = 0;
};

// A key press as Qt reports it, and the binding it must turn into.
struct ChordRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    KeyBinding expected;
};

// Lets a failing case be printed by its name.
std::ostream& operator<<(std::ostream& out, const ChordRow& row)
{
    return out << row.name;
}

class RecordedChord : public Recorder, public ::testing::WithParamInterface<ChordRow> {};

// Qt's Control modifier must come out as command, and Alt as option.
TEST_P(RecordedChord, BecomesTheBindingHandedToTheOwner)
{
    start();
    const ChordRow& row = GetParam();
    QTest::keyClick(recorder, row.key, row.modifiers);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.front(), row.expected);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(restingWhenCalled, QList<bool>{true});
}

// Qt reports Shift+/ as the question mark, yet the binding must hold the unshifted "/" together
// with shift. Escape and Backspace give up or clear when pressed alone, so both are tried here
// with a modifier, which makes them ordinary chords. A function key needs no modifier and is
// stored as one private-use character, 0xF708 for F5.
INSTANTIATE_TEST_SUITE_P(
    ShortcutRecorder, RecordedChord,
    ::testing::Values(
        ChordRow{"shift_command_a_is_a_with_shift_and_command", Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier,
                 KeyBinding("a", KeyBinding::shift | KeyBinding::command)},
        ChordRow{"command_equals_keeps_its_key", Qt::Key_Equal, Qt::ControlModifier, KeyBinding("=", KeyBinding::command)},
        ChordRow{"shifted_question_mark_is_slash_with_shift", Qt::Key_Question, Qt::ShiftModifier | Qt::ControlModifier,
                 KeyBinding("/", KeyBinding::shift | KeyBinding::command)},
        ChordRow{"option_escape_is_a_chord", Qt::Key_Escape, Qt::AltModifier, KeyBinding("\x1b", KeyBinding::option)},
        ChordRow{"command_backspace_is_a_chord", Qt::Key_Backspace, Qt::ControlModifier,
                 KeyBinding("\b", KeyBinding::command)},
        ChordRow{"function_key_alone", Qt::Key_F5, Qt::NoModifier, KeyBinding(QString(QChar(0xF708)), 0)}));

TEST_F(Recorder, EscapeGivesUpWithoutRecording)
{
    start();
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(restingWhenCalled, QList<bool>{true});
    // The focus goes back to the view named for it.
    EXPECT_EVENTUALLY(other->hasFocus());
}

// Clearing is a recording, not a cancel: the owner is handed the unbound binding and sets it back
// on the field, which then shows a dash. The second pass also shows that a field can record again
// after it has finished once.
TEST_F(Recorder, BackspaceAndDeleteRecordNoShortcut)
{
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        recorded.clear();
        start();
        QTest::keyClick(recorder, key);
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded.front(), KeyBinding::unbound());
        recorder->setBinding(recorded.front());
        EXPECT_EQ(shownText(), QStringLiteral("—"));
    }
}

// A modifier pressed on the way to a chord must not end the recording; the J that follows is
// recorded with its own modifier only, not with the Shift pressed earlier.
TEST_F(Recorder, ALoneModifierKeepsRecording)
{
    start();
    QTest::keyClick(recorder, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(recorder, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(recorded.isEmpty());
    QTest::keyClick(recorder, Qt::Key_J, Qt::ControlModifier);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.front(), KeyBinding("j", KeyBinding::command));
}

TEST_F(Recorder, LosingTheFocusGivesUpOnce)
{
    start();
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_EVENTUALLY(other->hasFocus());
    // Exactly one: ending the recording may move the focus itself, and that must not count as a
    // second cancel.
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(recorded.isEmpty());
}

TEST_F(Recorder, AKeyWithoutTheFocusIsNeverTaken)
{
    // Goes round start(), so nothing has given the field the focus. The event is passed to
    // capture() directly, and false means that the key was left alone.
    recorder->setRecording(true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    EXPECT_FALSE(recorder->capture(&press));
    EXPECT_TRUE(recorded.isEmpty());
}

TEST_F(Recorder, ShowsTheBindingAtRestAndAPromptWhileRecording)
{
    recorder->setBinding(KeyBinding("f", KeyBinding::shift | KeyBinding::command));
    EXPECT_EQ(shownText(), KeyBinding("f", KeyBinding::shift | KeyBinding::command).displayText());
    EXPECT_EQ(recorder->displayText(), shownText());
    // Taken before the field is marked as customised, as the baseline for both comparisons below.
    const QColor plain = recorder->labelColor();
    recorder->setCustomised(true);
    EXPECT_NE(recorder->labelColor(), plain);
    start();
    EXPECT_EQ(shownText(), QStringLiteral("Type a shortcut…"));
    // The customised colour belongs to the resting state: the prompt is drawn in the plain one
    // although the mark is still set.
    EXPECT_EQ(recorder->labelColor(), plain);
    EXPECT_EQ(recorder->accessibilityHelp(),
              QStringLiteral("Press the shortcut you want. Delete clears it, Escape gives up."));
}

TEST_F(Recorder, TheAccessibleValueIsTheTextShown)
{
    recorder->setBinding(KeyBinding("k", KeyBinding::option | KeyBinding::command));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(recorder);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Shortcut"));
    EXPECT_EQ(accessible->text(QAccessible::Value), shownText());
    // Kept now because recording replaces the text. The listener is made after setBinding(), so it
    // hears only the change that start() causes.
    const QString atRest = shownText();
    test::AccessibleEventRecorder listening;
    start();
    EXPECT_EQ(accessible->text(QAccessible::Value), shownText());
    // A reader reads a text field's text, and is told its change as text
    // replaced (a value change of a text field never reaches it).
    ASSERT_NE(accessible->textInterface(), nullptr);
    EXPECT_EQ(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), shownText());
    const QList<test::AccessibleEventRecorder::Event> told = listening.events(recorder, test::AccessibleEventRecorder::Kind::Update);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().removed, atRest);
    EXPECT_EQ(told.first().inserted, shownText());
}

TEST_F(Recorder, AMenuShortcutIsRecordedNotPerformed)
{
    int performed = 0;
    auto* action = new QAction(window.get());
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // In this context the action answers Ctrl+S wherever the focus is in the application, so the
    // recorder has to claim the key before the shortcut fires.
    action->setShortcutContext(Qt::ApplicationShortcut);
    window->addAction(action);
    QObject::connect(action, &QAction::triggered, [&performed] { ++performed; });
    start();
    QTest::keyClick(recorder, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(performed, 0);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.front(), KeyBinding("s", KeyBinding::command));
    // At rest the shortcut works again.
    QTest::keyClick(other, Qt::Key_S, Qt::ControlModifier);
    // Proves that the action was live all along, so the zero above came from the recorder and not
    // from a shortcut that never worked.
    EXPECT_EQ(performed, 1);
}

} // namespace

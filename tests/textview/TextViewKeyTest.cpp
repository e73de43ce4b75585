/*
 * Drives text views with simulated keys and compares the text and selection that result, written
 * in marked notation, where | is a caret and [ ] encloses a selection. Tables of before and after
 * strings feed the parameterized tests for editing, movement, surrogate pairs and key equivalents;
 * the separate tests cover state that lasts over several keys, such as the clipboard, the kept
 * column and shortcuts. Tests that only need the view's own response send keys to a view that is
 * never shown, while those about shortcut routing show and activate a window first.
 */
#include "TextViewFixture.h"

#include "textview/KeyBindings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

using namespace morwick;
using namespace morwick::test;

namespace {

// One row of the table: `before` is loaded with its marks, the key is sent once, and the view must
// then print as `after`. A row therefore states both the text and the selection it expects.
struct KeyCase {
    const char* name;
    QString before;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString after;
};

} // namespace

class KeyCommands : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCommands, KeyGivesTextAndSelection)
{
    SharedText doc;
    auto view = doc.makeView();
    // Without wrapping, each line of the text is one row, so the Home, End, Up and Down cases
    // don't depend on the view's width.
    view->setWrapsLines(false);
    setMarked(*view, GetParam().before);
    QTest::keyClick(view.get(), Qt::Key(GetParam().key), GetParam().modifiers);
    EXPECT_EQ(marked(*view), GetParam().after);
}

const Qt::KeyboardModifiers None = Qt::NoModifier;
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Ctrl+Left stops at the start of a word but Ctrl+Right at the end of one: from the front of "foo
// bar" it stops at 3, before the space. Up from column 3 of "bcd" clamps to column 1 on the
// shorter line "a". A step covers a whole user-visible character: Left over e with its combining
// accent goes from 3 to 1, and one Backspace removes both CR and LF. The row names become test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    TextView, KeyCommands,
    ::testing::Values(
        KeyCase{"left_moves_one", "ab|c", Qt::Key_Left, None, "a|bc"},
        KeyCase{"left_at_start_stays", "|abc", Qt::Key_Left, None, "|abc"},
        KeyCase{"left_collapses_selection_to_start", "a[bc]", Qt::Key_Left, None, "a|bc"},
        KeyCase{"right_at_end_stays", "abc|", Qt::Key_Right, None, "abc|"},
        KeyCase{"right_collapses_selection_to_end", "[ab]c", Qt::Key_Right, None, "ab|c"},
        KeyCase{"shift_right_extends", "a|bc", Qt::Key_Right, Shift, "a[b]c"},
        KeyCase{"shift_left_from_selection_end_shrinks", "[abc]", Qt::Key_Left, Shift, "[ab]c"},
        KeyCase{"ctrl_left_goes_to_word_start", "foo bar|", Qt::Key_Left, Ctrl, "foo |bar"},
        KeyCase{"ctrl_left_skips_spaces", "foo   |bar", Qt::Key_Left, Ctrl, "|foo   bar"},
        KeyCase{"ctrl_right_goes_to_word_end", "|foo bar", Qt::Key_Right, Ctrl, "foo| bar"},
        KeyCase{"ctrl_shift_right_selects_word", "|foo bar", Qt::Key_Right, CtrlShift, "[foo] bar"},
        KeyCase{"home_goes_to_row_start", "ab\ncd|e", Qt::Key_Home, None, "ab\n|cde"},
        KeyCase{"end_goes_before_the_break", "a|b\ncd", Qt::Key_End, None, "ab|\ncd"},
        KeyCase{"shift_end_selects_to_row_end", "a|bc\nd", Qt::Key_End, Shift, "a[bc]\nd"},
        KeyCase{"ctrl_home_goes_to_document_start", "ab\ncd|", Qt::Key_Home, Ctrl, "|ab\ncd"},
        KeyCase{"ctrl_end_goes_to_document_end", "|ab\ncd", Qt::Key_End, Ctrl, "ab\ncd|"},
        KeyCase{"ctrl_shift_end_selects_to_end", "a|b\ncd", Qt::Key_End, CtrlShift, "a[b\ncd]"},
        KeyCase{"down_keeps_column", "ab|c\ndef", Qt::Key_Down, None, "abc\nde|f"},
        KeyCase{"down_on_last_row_goes_to_end", "ab\nc|d", Qt::Key_Down, None, "ab\ncd|"},
        KeyCase{"up_on_first_row_goes_to_start", "a|b\ncd", Qt::Key_Up, None, "|ab\ncd"},
        KeyCase{"up_to_shorter_line_clamps", "a\nbcd|", Qt::Key_Up, None, "a|\nbcd"},
        KeyCase{"backspace_deletes_previous", "ab|c", Qt::Key_Backspace, None, "a|c"},
        KeyCase{"backspace_deletes_selection", "a[bc]d", Qt::Key_Backspace, None, "a|d"},
        KeyCase{"backspace_at_start_does_nothing", "|abc", Qt::Key_Backspace, None, "|abc"},
        KeyCase{"delete_deletes_next", "a|bc", Qt::Key_Delete, None, "a|c"},
        KeyCase{"ctrl_backspace_deletes_word", "foo bar|", Qt::Key_Backspace, Ctrl, "foo |"},
        KeyCase{"ctrl_delete_deletes_word_forward", "|foo bar", Qt::Key_Delete, Ctrl, "| bar"},
        KeyCase{"return_inserts_newline", "ab|cd", Qt::Key_Return, None, "ab\n|cd"},
        KeyCase{"tab_inserts_tab", "a|b", Qt::Key_Tab, None, "a\t|b"},
        KeyCase{"typing_replaces_selection", "a[bc]d", Qt::Key_X, None, "ax|d"},
        KeyCase{"ctrl_a_selects_all", "a|bc", Qt::Key_A, Ctrl, "[abc]"},
        KeyCase{"backspace_crlf_is_one_break", "a\r\n|b", Qt::Key_Backspace, None, "a|b"},
        KeyCase{"left_over_combining_mark", QStringLiteral("ae\u0301|b"), Qt::Key_Left, None,
                QStringLiteral("a|e\u0301b")}),
    [](const auto& info) { return std::string(info.param.name); });

// Same shape as KeyCase, but a capital E in `before` and `after` stands for one surrogate pair, so
// a row can't use that letter for itself.
struct SurrogateCase {
    const char* name;
    QString before;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString after;
};

class SurrogatePairs : public ::testing::TestWithParam<SurrogateCase> {};

TEST_P(SurrogatePairs, AreNeverSplit)
{
    SharedText doc;
    auto view = doc.makeView();
    QString before = GetParam().before;
    QString after = GetParam().after;
    // The pair goes in before the marks are parsed, so that offsets count both of its units.
    // "aE|b" puts the caret at 3, and Left must take it to 1; stopping at 2 would split the pair.
    before.replace(u'E', surrogatePair());
    after.replace(u'E', surrogatePair());
    setMarked(*view, before);
    QTest::keyClick(view.get(), Qt::Key(GetParam().key), GetParam().modifiers);
    EXPECT_EQ(marked(*view), after);
}

INSTANTIATE_TEST_SUITE_P(TextView, SurrogatePairs,
                         ::testing::Values(SurrogateCase{"left", "aE|b", Qt::Key_Left, None, "a|Eb"},
                                           SurrogateCase{"right", "a|Eb", Qt::Key_Right, None, "aE|b"},
                                           SurrogateCase{"shift_right", "a|Eb", Qt::Key_Right, Shift, "a[E]b"},
                                           SurrogateCase{"backspace", "aE|b", Qt::Key_Backspace, None, "a|b"},
                                           SurrogateCase{"delete", "a|Eb", Qt::Key_Delete, None, "a|b"},
                                           SurrogateCase{"two_in_a_row", "EE|", Qt::Key_Backspace, None, "E|"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty selector means the key table has no command for the chord. Ctrl+A, Ctrl+X and Ctrl+V
// still work in other tests here, so they reach the view by another way than this table.
TEST(TextViewKeys, MenuCommandsAreNotInTheKeyTable)
{
    for (const auto& [key, mods] : {std::pair{Qt::Key_Z, Ctrl}, std::pair{Qt::Key_Z, CtrlShift},
                                    std::pair{Qt::Key_X, Ctrl}, std::pair{Qt::Key_C, Ctrl},
                                    std::pair{Qt::Key_V, Ctrl}, std::pair{Qt::Key_A, Ctrl}}) {
        EXPECT_TRUE(KeyBindings::selector(key, mods).isEmpty());
    }
}

TEST(TextViewKeys, ReadOnlyViewMovesButNeverEdits)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("ab|c"));
    // The text is loaded first and editing turned off after. Backspace and X must then leave "abc"
    // alone, while Left still moves the caret from 2 to 1. The undo check also relies on setMarked
    // leaving no undo step, as it writes to the storage directly.
    view->setEditable(false);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_X);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(marked(*view), QStringLiteral("a|bc"));
    EXPECT_FALSE(doc.undo.canUndo());
}

TEST(TextViewKeys, CopyCutPasteGoThroughTheClipboard)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("[one] two"));
    QTest::keyClick(view.get(), Qt::Key_X, Ctrl);
    EXPECT_EQ(marked(*view), QStringLiteral("| two"));
    // End moves the caret behind " two", so the pasted "one" lands at the other end from where it
    // was cut, and the result can't be mistaken for an undone cut.
    QTest::keyClick(view.get(), Qt::Key_End);
    QTest::keyClick(view.get(), Qt::Key_V, Ctrl);
    EXPECT_EQ(marked(*view), QStringLiteral(" twoone|"));
    EXPECT_EQ(doc.undo.undoMenuItemTitle(), QStringLiteral("Undo Paste"));
}

TEST(TextViewKeys, VerticalMovesKeepTheirColumnUntilTheCaretMovesOtherwise)
{
    SharedText doc;
    auto view = doc.makeView();
    view->setWrapsLines(false);
    // The caret starts at column 6. The first Down is held to column 1 by the short line "x", yet
    // the second must return to column 6, so the view has to remember the column it started from.
    setMarked(*view, QStringLiteral("abcdef|\nx\nabcdef"));
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(marked(*view), QStringLiteral("abcdef\nx\nabcdef|"));
    // Setting the selection must drop the remembered column. From column 1 the two moves end at
    // column 1 of the last line; a column left over from before would put the caret at 6 again.
    view->setSelectedRange(Range(1, 0));
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(marked(*view), QStringLiteral("abcdef\nx\na|bcdef"));
}

// Ctrl+Down from inside "two" stops at the end of that paragraph, at 7, before the break and not
// in the next paragraph. Ctrl+Shift+Up then extends back to its start, at 4.
TEST(TextViewKeys, CtrlUpAndDownMoveByParagraph)
{
    SharedText doc;
    auto view = doc.makeView();
    setMarked(*view, QStringLiteral("one\ntw|o\nthree"));
    QTest::keyClick(view.get(), Qt::Key_Down, Ctrl);
    EXPECT_EQ(marked(*view), QStringLiteral("one\ntwo|\nthree"));
    QTest::keyClick(view.get(), Qt::Key_Up, CtrlShift);
    EXPECT_EQ(marked(*view), QStringLiteral("one\n[two]\nthree"));
}

namespace {

// Counts the key events that reach the widget it watches itself.
class KeyEventsAbove : public QObject {
public:
    explicit KeyEventsAbove(QObject* watched)
        : m_watched(watched)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    // An event the view leaves unaccepted goes on to its parent, where this filter sees it.
    // Presses are not counted, only shortcut overrides and releases. Returning false lets the
    // event continue, so watching changes nothing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_watched
            && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyRelease))
            ++count;
        return false;
    }

private:
    QObject* m_watched;
};

} // namespace

TEST(TextViewKeys, ATypedCharacterIsTextNeverAShortcutAndGoesNoFurtherThanTheView)
{
    SharedText doc;
    QWidget window;
    window.resize(400, 300);
    auto view = doc.makeView();
    // The window is now the view's parent, but the unique_ptr still owns the view. The view is
    // declared after the window and so is destroyed first, which removes it from the window's
    // children and prevents a second delete.
    view->setParent(&window);
    int plainTriggered = 0;
    int ctrlTriggered = 0;
    QAction plain(&window);
    plain.setShortcut(QKeySequence(Qt::Key_Q));
    // With the application context the action can fire whichever widget has focus, so a plain Q
    // stays text only if the view claims the key before shortcuts are matched.
    plain.setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(&plain, &QAction::triggered, [&] { ++plainTriggered; });
    QAction ctrl(&window);
    ctrl.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ctrl.setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(&ctrl, &QAction::triggered, [&] { ++ctrlTriggered; });
    window.addAction(&plain);
    window.addAction(&ctrl);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    setMarked(*view, QStringLiteral("ab|"));
    // Installed once the window is active and the text is loaded, so the count covers just the
    // keys sent below.
    KeyEventsAbove above(&window);

    QTest::keyClick(view.get(), Qt::Key_Q);
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_EQ(marked(*view), QStringLiteral("abq |"));
    EXPECT_EQ(plainTriggered, 0);
    // Zero means that neither the shortcut override nor the release of the two typed keys went
    // past the view.
    EXPECT_EQ(above.count, 0);

    // A chord with Ctrl is still a shortcut, and its events go up as before.
    QTest::keyClick(view.get(), Qt::Key_Q, Ctrl);
    EXPECT_EQ(ctrlTriggered, 1);
    EXPECT_EQ(marked(*view), QStringLiteral("abq |"));
    EXPECT_GT(above.count, 0);
}

namespace {

// A view that counts the keys offered to its key equivalents and takes the
// ones it is told to.
class OfferCountingView final : public TextView {
public:
    using TextView::TextView;
    bool performKeyEquivalent(QKeyEvent* event) override
    {
        ++offers;
        return event->key() == taken;
    }
    int offers = 0;
    // Zero matches none of the keys sent here, so by default every offer is declined.
    int taken = 0;
};

// `taken` says whether the view's key equivalents claim the key. If they do, `after` equals the
// starting text, because a claimed key must neither type nor run a command.
struct OfferCase {
    const char* name;
    int key;
    bool taken;
    // Through a shown window (shortcut override, then the press), or the
    // press sent to the view straight.
    bool throughWindow;
    QString after;
};

class KeyOffers : public ::testing::TestWithParam<OfferCase> {};

} // namespace

// A key sent through the window reaches the view twice, as a shortcut override and then as a
// press, while a straight key arrives only as a press. The count must be 1 on both routes, so a
// view that offered the key at both stages would fail with 2.
TEST_P(KeyOffers, EveryKeyIsOfferedToTheKeyEquivalentsOnce)
{
    const OfferCase& row = GetParam();
    SharedText doc;
    QWidget window;
    window.resize(400, 300);
    auto* layout = new LayoutManager;
    doc.storage.addListener(layout);
    auto view = std::make_unique<OfferCountingView>(layout);
    // The view's constructor needs the layout manager, so the layout is created without a parent
    // and handed to the view afterwards, to be deleted with it.
    layout->setParent(view.get());
    view->setDelegate(&doc);
    view->resize(400, 300);
    view->taken = row.taken ? row.key : 0;
    setMarked(*view, QStringLiteral("ab|"));
    if (row.throughWindow) {
        view->setParent(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        ASSERT_TRUE(view->hasFocus());
        QTest::keyClick(view.get(), Qt::Key(row.key));
    } else {
        // A press built by hand carries only the text given to it. X needs "x" to be typed, while
        // Left has no text and acts as a command.
        const QString text = row.key == Qt::Key_X ? QStringLiteral("x") : QString();
        QKeyEvent press(QEvent::KeyPress, row.key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(view.get(), &press);
    }
    EXPECT_EQ(view->offers, 1);
    EXPECT_EQ(marked(*view), row.after);
    // The view is destroyed while its possible parent window still exists, so the window never
    // deletes it as a child.
    view.reset();
}

// Each of the three outcomes, typed, run as a command and claimed, appears once per route and must
// end in the same text on both.
INSTANTIATE_TEST_SUITE_P(
    TextView, KeyOffers,
    ::testing::Values(OfferCase{"typed_through_the_window", Qt::Key_X, false, true, QStringLiteral("abx|")},
                      OfferCase{"command_through_the_window", Qt::Key_Left, false, true, QStringLiteral("a|b")},
                      OfferCase{"taken_through_the_window", Qt::Key_X, true, true, QStringLiteral("ab|")},
                      OfferCase{"typed_straight", Qt::Key_X, false, false, QStringLiteral("abx|")},
                      OfferCase{"command_straight", Qt::Key_Left, false, false, QStringLiteral("a|b")},
                      OfferCase{"taken_straight", Qt::Key_X, true, false, QStringLiteral("ab|")}),
    [](const testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

/*
 * Drives line commands through an open editor window and checks what is left behind: text, carets,
 * clipboard and undo state. Actions go through send() and the command router, shortcuts through
 * press(), and the results are compared with marked text. The tables run commands at several
 * carets, where edits made together must count as one change and one undo step. Other tests check
 * the opposite, that a command with nothing to do, or in a read-only view, records no step. The
 * last test listens to the view's callbacks to see what a status readout would show.
 */
#include "EditorViewFixture.h"

#include "editor/CaretReadout.h"
#include "editor/LineClipboard.h"
#include "platform/commands/CommandRouter.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>

#include <algorithm>

using namespace morwick;
using namespace morwick::test;

namespace {

// Opens documents with four-space indentation; a row with a file name opens
// a file of that name (its name gives the language).
class LineCommandsView : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        // The indent rows depend on these two values: a unit is four spaces, so "a" becomes "
        // a" and no tab is written.
        AppSettings::setTabWidth(4);
        AppSettings::setIndentUsingTabs(false);
    }

    void openNamed(const char* fileName, const QString& marked)
    {
        if (!fileName) {
            open(marked);
            return;
        }
        const QString path = QDir::home().filePath(QString::fromUtf8(fileName));
        QFile file(path);
        // A failed ASSERT returns from this helper, not from the calling test. WriteOnly also
        // truncates, so a name used more than once, as Main.java is, starts as an empty file each
        // time before openFile() supplies the text.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        openFile(path, marked);
    }

    // Sends an action along the responder walk, as a menu item or a chord does.
    void send(const char* action)
    {
        // The router must report that something took the action, even when the command then
        // changes nothing. Tests of ignored commands therefore fail if the action finds no
        // receiver.
        ASSERT_TRUE(CommandRouter::send(QString::fromLatin1(action), nullptr, window.get())) << action;
        nextTurn();
    }

    QString undoTitle() const { return document->undoManager()->undoMenuItemTitle(); }
};

// before and after are marked text, with | for a caret and brackets for a selection. undoName
// leaves out the "Undo " that the menu title puts in front.
struct CommandRow {
    const char* name;
    const char* fileName; // none: an untitled document
    const char* before;
    const char* action;
    const char* after;
    const char* undoName;
};

void PrintTo(const CommandRow& row, std::ostream* os)
{
    *os << row.name;
}

// WithParamInterface adds the parameter without a second testing::Test base. TestWithParam would
// bring one, next to the base that the fixture already has.
class LineCommandAtThreeCarets : public LineCommandsView, public testing::WithParamInterface<CommandRow> {};

TEST_P(LineCommandAtThreeCarets, IsOneNamedUndoStep)
{
    const CommandRow& row = GetParam();
    openNamed(row.fileName, QString::fromUtf8(row.before));
    // Guards the table itself: a row with a mistyped marker would otherwise test fewer carets than
    // the suite promises.
    ASSERT_EQ(view->carets().size(), 3);
    const QString original = view->string();

    send(row.action);

    EXPECT_EQ(marked(), QString::fromUtf8(row.after));
    EXPECT_EQ(undoTitle(), QStringLiteral("Undo ") + QString::fromUtf8(row.undoName));

    undo();
    EXPECT_EQ(view->string(), original);
    // One undo has restored the text, and nothing more can be undone. Together these show that the
    // three edits were recorded as a single step.
    EXPECT_FALSE(document->undoManager()->canUndo());
    // An undo goes through the view like any edit outside a replay, which
    // leaves a single caret.
    EXPECT_EQ(view->carets().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, LineCommandAtThreeCarets, testing::Values(
    CommandRow{"move_up_swaps_each_line_with_the_one_above", nullptr,
               "a\nb|\nc\nd|\ne\nf|", "moveLinesUp:", "b|\na\nd|\nc\nf|\ne", "Move Line Up"},
    CommandRow{"move_down_keeps_each_caret_column", nullptr,
               "a|\nb\nc|\nd\ne|\nf", "moveLinesDown:", "b\na|\nd\nc|\nf\ne|", "Move Line Down"},
    CommandRow{"duplicate_puts_each_copy_below_with_the_caret_on_it", nullptr,
               "a|b\ncd|\ne|f", "duplicateLines:", "ab\na|b\ncd\ncd|\nef\ne|f", "Duplicate Line"},
    CommandRow{"indent_moves_each_caret_past_the_unit", nullptr,
               "a|\nb|\nc|", "indentLines:", "    a|\n    b|\n    c|", "Indent"},
    CommandRow{"unindent_removes_a_tab_or_up_to_one_unit_of_spaces", nullptr,
               "    a|\n\tb|\n  c|", "outdentLines:", "a|\nb|\nc|", "Unindent"},
    CommandRow{"insert_line_after_repeats_the_indentation", nullptr,
               "  a|b\nc|d\ne|f", "insertLineAfter:", "  ab\n  |\ncd\n|\nef\n|", "Insert Line After"},
    CommandRow{"insert_line_before_opens_above_each_line", nullptr,
               "  a|b\nc|d\ne|f", "insertLineBefore:", "  |\n  ab\n|\ncd\n|\nef", "Insert Line Before"},
    CommandRow{"toggle_comment_in_java_at_each_line", "Main.java",
               "  a|\n  b|\n  c|", "toggleComment:", "  // a|\n  // b|\n  // c|", "Toggle Comment"},
    CommandRow{"toggle_comment_in_css_wraps_each_line", "site.css",
               "|a\n|b\n|c", "toggleComment:", "/* |a */\n/* |b */\n/* |c */", "Toggle Comment"},
    CommandRow{"toggle_block_comment_keeps_each_word_selected", "Main.java",
               "[x] [y] [z]", "toggleBlockComment:", "/* [x] */ /* [y] */ /* [z] */", "Toggle Block Comment"},
    CommandRow{"snake_case_selects_each_converted_word", nullptr,
               "foo|Bar barB|az bazQux|", "convertToSnakeCase:", "[foo_bar] [bar_baz] [baz_qux]", "Convert Case"},
    CommandRow{"upper_case_of_sharp_s_selects_both_letters", nullptr,
               "[ab] c|d [\u00DF]", "convertToUpperCase:", "[AB] [CD] [SS]", "Convert Case"},
    CommandRow{"sort_each_selected_block", nullptr,
               "[b\na]\nx\n[d\nc]\ny\n[f\ne]", "sortLines:", "[a\nb]\nx\n[c\nd]\ny\n[e\nf]", "Sort Lines"},
    CommandRow{"case_sensitive_sort_puts_capitals_first", nullptr,
               "[b\nA]\nx\n[item10\nitem9]\ny\n[a\nB]", "sortLinesCaseSensitive:",
               "[A\nb]\nx\n[item9\nitem10]\ny\n[B\na]", "Sort Lines"},
    CommandRow{"reverse_each_selected_block", nullptr,
               "[1\n2]\nx\n[3\n4]\ny\n[5\n6]", "reverseLines:", "[2\n1]\nx\n[4\n3]\ny\n[6\n5]", "Reverse Lines"},
    CommandRow{"unique_shrinks_each_block", nullptr,
               "[a\na]\nx\n[b\nb]\ny\n[c\nc]", "uniqueLines:", "[a]\nx\n[b]\ny\n[c]", "Unique Lines"},
    CommandRow{"trim_moves_carets_in_a_run_to_its_start", nullptr,
               "a  |\nb\t|\nc |", "trimTrailingWhitespace:", "a|\nb|\nc|", "Trim Trailing Whitespace"},
    CommandRow{"whole_line_cut_leaves_a_caret_per_block", nullptr,
               "a|\nb\nc|\nd\ne|", "cut:", "b|\nd|", "Cut"}
), RowName());

TEST_F(LineCommandsView, ShuffleKeepsTheLinesOfTheSelection)
{
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    // The brackets turn the twelve joined lines into one selection over the whole text.
    open(u'[' + lines.join(u'\n') + u']');

    send("shuffleLines:");

    QStringList shuffled = view->string().split(u'\n');
    EXPECT_EQ(view->caretRanges(), QList<Range>{Range(0, int(view->string().size()))});
    std::sort(shuffled.begin(), shuffled.end());
    QStringList sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shuffled, sorted);
    // One order in 12! gives the lines back as they were, with no undo step.
    if (view->string() != lines.join(u'\n')) {
        EXPECT_EQ(undoTitle(), QStringLiteral("Undo Shuffle Lines"));
    }
}

// Each command meets a text it cannot improve: the carets already cover the top line, the lines
// are in order and there is no indentation to remove. An edit that replaced text with the same
// text would still show up as an undo step.
TEST_F(LineCommandsView, CommandWithNothingToDoLeavesNoUndoStep)
{
    open(QStringLiteral("|a\nb|"));
    send("moveLinesUp:");
    send("sortLines:");
    send("outdentLines:");
    // An untitled document has no comment syntax.
    send("toggleComment:");
    EXPECT_EQ(marked(), QStringLiteral("|a\nb|"));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// ---- The line clipboard

TEST_F(LineCommandsView, WholeLineCopyPastesAsALineAboveTheCaret)
{
    open(QStringLiteral("one\ntw|o\nthree"));
    press(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("two\n"));
    // The marker is what makes the later paste go above the line; the text alone would look like
    // an ordinary copy.
    EXPECT_EQ(data->data(LineClipboard::lineType()), QByteArrayLiteral("1"));
    EXPECT_EQ(view->string(), QStringLiteral("one\ntwo\nthree"));

    // Offset 10 is two characters into "three", which starts at 8. The copied line goes in at 8,
    // and the caret stays between "th" and "ree".
    view->setCaretRanges({Range(10, 0)});
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(marked(), QStringLiteral("one\ntwo\ntwo\nth|ree"));
    EXPECT_EQ(undoTitle(), QStringLiteral("Undo Paste"));

    undo();
    EXPECT_EQ(view->string(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(LineCommandsView, LineCopyPastesOnceAboveEveryCaretLine)
{
    open(QStringLiteral("|a\nb\nc"));
    press(Qt::Key_C, Qt::ControlModifier);
    // Offsets 2 and 3 are the start and end of "b", and 4 is the start of "c". The copies
    // therefore go in at two places, 2 and 4, for three carets.
    view->setCaretRanges({Range(2, 0), Range(3, 0), Range(4, 0)});
    press(Qt::Key_V, Qt::ControlModifier);
    // Two carets on the line "b" copy it once; the caret on "c" gets its own.
    EXPECT_EQ(marked(), QStringLiteral("a\na\n|b|\na\n|c"));
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("a\nb\nc"));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// Without the marker the text goes in at the carets themselves instead of above their lines. The
// three insertions still form one undo step.
TEST_F(LineCommandsView, PlainTextFromElsewherePastesAtEveryCaret)
{
    open(QStringLiteral("a|\nb|\nc|"));
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(marked(), QStringLiteral("axy|\nbxy|\ncxy|"));
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("a\nb\nc"));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(LineCommandsView, CopyWithASelectionIsAnOrdinaryCopy)
{
    // One selection is enough to rule out a line copy. The empty caret on the second line adds
    // nothing, so the clipboard holds "ab" and no marker.
    open(QStringLiteral("[ab]c\nd|e"));
    press(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("ab"));
    EXPECT_FALSE(data->hasFormat(LineClipboard::lineType()));

    view->setCaretRanges({Range(3, 0)});
    press(Qt::Key_V, Qt::ControlModifier);
    // Offset 3 is the end of "abc", and the text lands right there. A line paste would have put it
    // above the line.
    EXPECT_EQ(marked(), QStringLiteral("abcab|\nde"));
}

TEST_F(LineCommandsView, WholeLineCutOfTheLastLineTakesTheBreakBeforeIt)
{
    open(QStringLiteral("ab\ncd|"));
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(marked(), QStringLiteral("ab|"));
    // What is removed and what is copied differ here: the text loses "\ncd", but the clipboard
    // gets "cd\n", so that it can be pasted back as a full line.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cd\n"));
    EXPECT_TRUE(LineClipboard::lineCopy(QApplication::clipboard()).has_value());
}

TEST_F(LineCommandsView, WholeLineCutOfAnEmptyTextCopiesABreakAndChangesNothing)
{
    open(QStringLiteral("|"));
    press(Qt::Key_X, Qt::ControlModifier);
    // The copy half of a cut happens even when there is nothing to delete, so the clipboard is
    // written while the undo stack stays empty.
    EXPECT_EQ(LineClipboard::lineCopy(QApplication::clipboard()), std::optional<QString>(QStringLiteral("\n")));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// ---- Refused edits

TEST_F(LineCommandsView, ReadOnlyViewIgnoresEveryLineCommand)
{
    // The Java name matters: an untitled document has no comment syntax, so toggleComment: would
    // change nothing there even in an editable view.
    openNamed("Main.java", QStringLiteral("a|\nb|\n[c]"));
    view->setEditable(false);
    // send() asserts that each action is accepted, so the refusal has to come from the handling of
    // the command and not from a failed delivery.
    for (const char* action : {"moveLinesDown:", "duplicateLines:", "indentLines:", "insertLineAfter:",
                               "toggleComment:", "convertToUpperCase:", "sortLines:", "paste:"})
        send(action);
    EXPECT_EQ(marked(), QStringLiteral("a|\nb|\n[c]"));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

struct OneChangeRow {
    const char* name;
    const char* before;
    const char* action;
    const char* after;
};

void PrintTo(const OneChangeRow& row, std::ostream* os)
{
    *os << row.name;
}

class LineCommandOneChange : public LineCommandsView, public testing::WithParamInterface<OneChangeRow> {};

// A command at several carets is one change of the text: the storage and
// the view hear it once, and one undo takes all of it back.
TEST_P(LineCommandOneChange, MakesEveryEditAtOnce)
{
    const OneChangeRow& row = GetParam();
    open(QString::fromUtf8(row.before));
    int changes = 0;
    // Connected after open(), so that loading the text is not counted. The storage count is
    // likewise taken as a starting value and compared by difference.
    QObject::connect(view, &TextView::textChanged, view, [&changes] { ++changes; });
    const quint64 edits = view->textStorage()->editCount();

    send(row.action);

    EXPECT_EQ(marked(), QString::fromUtf8(row.after));
    // The signal and the storage counter are checked separately: several storage edits could hide
    // behind one signal, and one edit could be announced twice.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view->textStorage()->editCount(), edits + 1);
    undo();
    // The row's text still contains caret marks, so it is parsed again to get the bare string for
    // the comparison.
    EXPECT_EQ(view->string(), parseMarked(QString::fromUtf8(row.before)).text);
}

// Edits made together must shift the later carets by what the earlier ones add. In the snake case
// row the first word grows from 6 to 7 characters, so the second selection starts at 8 although
// its word began at 7.
INSTANTIATE_TEST_SUITE_P(Table, LineCommandOneChange, testing::Values(
    OneChangeRow{"move_down_two_groups", "a|\nb\nc|\nd", "moveLinesDown:", "b\na|\nd\nc|"},
    OneChangeRow{"duplicate_three_lines", "a|\nb|\nc|", "duplicateLines:", "a\na|\nb\nb|\nc\nc|"},
    OneChangeRow{"indent_three_lines", "a|\nb|\nc|", "indentLines:", "    a|\n    b|\n    c|"},
    OneChangeRow{"snake_case_two_words", "fooBar| barBaz|", "convertToSnakeCase:", "[foo_bar] [bar_baz]"}
), RowName());

// ---- The caret readout

// The status bar's readout as the window computes it from the view.
QString readout(EditorTextView* view)
{
    const QList<Range> ranges = view->caretRanges();
    if (ranges.size() >= 2)
        return QString::number(ranges.size()) + QStringLiteral(" selection regions");
    const QString& text = view->string();
    const LineIndex::Starts starts = LineIndex::starts(text);
    const Range r = ranges.first();
    if (r.len == 0)
        return CaretReadout::describe(LineIndex::position(r.loc, text, starts), std::nullopt);
    return CaretReadout::describe(r, text, starts, std::nullopt);
}

TEST_F(LineCommandsView, ReadoutReportsSeeTheCaretsACommandLeaves)
{
    open(QStringLiteral("a|\nb|\nc|"));
    QStringList readouts;
    // A command's edits are reported once they are followed, its other
    // caret moves as selection changes: the readout hears of both.
    view->onSelectionChange = [&] { readouts.append(readout(view)); };
    view->onTextEdited = [&] { readouts.append(readout(view)); };

    send("duplicateLines:");
    // last() needs a non-empty list, so the test stops here if neither callback was called.
    ASSERT_FALSE(readouts.isEmpty());
    EXPECT_EQ(readouts.last(), QStringLiteral("3 selection regions"));

    view->setCaretRanges({Range(2, 0)});
    send("cut:");
    EXPECT_EQ(readouts.last(), QStringLiteral("Line 2, Column 1"));

    // The first five characters are "a\nb\nb": three letters and two breaks. Breaks count as
    // characters, and upper-casing keeps the length, hence 3 lines and 5 characters.
    view->setCaretRanges({Range(0, 5)});
    send("convertToUpperCase:");
    EXPECT_EQ(readouts.last(), QStringLiteral("3 lines, 5 characters selected"));
}

} // namespace

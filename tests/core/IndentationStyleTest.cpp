/*
 * Checks how indentation is guessed from text, how leading whitespace is rewritten to another
 * style, and how a Document uses both. detected() returns a style or the fallback, and
 * conversionEdits() returns replacements without touching the text. The Document tests then cover
 * what is added on top: where the style came from, change announcements, carets and undo. Those
 * that change the shared tab settings remove the keys at their end, so that later tests see the
 * defaults again.
 */
#include "core/IndentationStyle.h"

#include "DocumentTestSupport.h"
#include "FakeDocumentTextView.h"
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

// The first field says whether tabs are used, the second is the width in columns.
constexpr IndentationStyle spaces4{false, 4};
constexpr IndentationStyle tabs4{true, 4};
constexpr IndentationStyle spaces2{false, 2};

} // namespace

struct DetectionCase {
    const char* name;
    QString text;
    // Returned when the text decides nothing; it also supplies the width when tabs win, since tab
    // lines tell nothing about it.
    IndentationStyle fallback;
    IndentationStyle expected;
    friend void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }
};

class IndentationDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(IndentationDetection, GuessesTheStyle)
{
    const IndentationStyle found = IndentationStyle::detected(GetParam().text, GetParam().fallback);
    EXPECT_EQ(found.usesTabs, GetParam().expected.usesTabs);
    EXPECT_EQ(found.width, GetParam().expected.width);
}

// Tab lines are weighed against space lines, and a tie keeps the fallback. For spaces the width
// comes from the steps between lines: 0, 4, 8 gives 4. One step of one and one of two give 2. In
// the comment case, counting the three lines that start with " *" would cost the tabs their
// majority. A line of three blanks is passed over, so the next line is a step of 4 from "a", not
// of 1.
INSTANTIATE_TEST_SUITE_P(Texts, IndentationDetection,
    ::testing::Values(
        DetectionCase{"empty_text_gives_the_fallback", QString(), tabs4, tabs4},
        DetectionCase{"no_indented_lines_give_the_fallback", QStringLiteral("a\nb\n"), {false, 3}, {false, 3}},
        DetectionCase{"equal_tab_and_space_lines_keep_the_fallback",
                      QStringLiteral("\ta\n\tb\n\tc\n d\n e\n f\n"), tabs4, tabs4},
        DetectionCase{"more_tab_lines", QStringLiteral("\ta\n\tb\n c\n"), spaces2, {true, 2}},
        DetectionCase{"steps_of_four", QStringLiteral("a\n    b\n        c\n    d\ne\n"), spaces2, spaces4},
        DetectionCase{"four_after_unindented_lines", QStringLiteral("a\n    b\nc\n    d\n"), spaces2, spaces4},
        DetectionCase{"four_without_steps_uses_the_smallest", QStringLiteral("    a\n    b\n    c\n"), spaces2, spaces4},
        DetectionCase{"steps_of_two_beat_equal_steps_of_one",
                      QStringLiteral("a\n b\na\n  b\n"), spaces4, spaces2},
        DetectionCase{"steps_of_one_alone", QStringLiteral("a\n b\na\n b\n"), spaces4, {false, 1}},
        DetectionCase{"comment_continuations_are_not_space_lines",
                      QStringLiteral("\t/*\n\t * a\n * b\n * c\n */\n\tx\n"), spaces2, {true, 2}},
        DetectionCase{"blank_lines_keep_the_previous_indentation",
                      QStringLiteral("a\n   \n    b\n"), spaces2, spaces4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndentationStyle, ReadsNoFurtherThanTheLimits)
{
    // The filler uses up the whole character limit, so the tab lines after it are never read and
    // the fallback's spaces remain.
    QString text(IndentationStyle::detectionCharacterLimit, u'x');
    text += QStringLiteral("\n\tlate\n\tlate\n");
    EXPECT_FALSE(IndentationStyle::detected(text, spaces2).usesTabs);

    QString lines;
    // Fills the line limit exactly; the tab line added next is the first one past it.
    for (int i = 0; i < IndentationStyle::detectionLineLimit; ++i)
        lines += QStringLiteral("x\n");
    lines += QStringLiteral("\tlate\n");
    EXPECT_FALSE(IndentationStyle::detected(lines, spaces2).usesTabs);
}

// True forces tabs whatever the text looks like. An empty result, also given when there is no
// path, leaves the choice to the guess.
TEST(IndentationStyle, OverrideByLanguage)
{
    EXPECT_EQ(IndentationStyle::override(QStringLiteral("/p/Makefile")), true);
    EXPECT_EQ(IndentationStyle::override(QStringLiteral("/p/main.go")), true);
    EXPECT_EQ(IndentationStyle::override(QStringLiteral("/p/main.py")), std::nullopt);
    EXPECT_EQ(IndentationStyle::override(QStringLiteral("/p/notes")), std::nullopt);
    EXPECT_EQ(IndentationStyle::override(std::nullopt), std::nullopt);
}

TEST(IndentationStyle, IndentStrings)
{
    // Six columns at width 4 are one full tab and two spaces for the rest.
    EXPECT_EQ(tabs4.indent(6), QStringLiteral("\t  "));
    EXPECT_EQ(spaces4.indent(6), QStringLiteral("      "));
    EXPECT_EQ(tabs4.indent(0), QString());
}

struct ConversionCase {
    const char* name;
    QString text;
    IndentationStyle target;
    // Each edit holds a start, a length and the new text. In "x\n\tb\n" the tab stands at offset
    // 2, hence {2, 1, four spaces}.
    QList<IndentEdit> edits;
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class IndentationConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(IndentationConversion, RewritesOnlyWhatDiffers)
{
    // The last argument is the width at which tabs already in the text are read, apart from the
    // target's own width.
    EXPECT_EQ(IndentationStyle::conversionEdits(GetParam().text, GetParam().target, 4), GetParam().edits);
    // The quick yes-or-no check must agree with the edit list for every row.
    EXPECT_EQ(IndentationStyle::needsConversion(GetParam().text, GetParam().target, 4), !GetParam().edits.isEmpty());
}

// A tab runs to the next tab stop, so two spaces and a tab reach column 4 and become four spaces,
// not six. Lines of whitespace alone get no edit.
INSTANTIATE_TEST_SUITE_P(Texts, IndentationConversion,
    ::testing::Values(
        ConversionCase{"six_spaces_to_tabs", QStringLiteral("      a"), tabs4, {{0, 6, QStringLiteral("\t  ")}}},
        ConversionCase{"tab_to_spaces", QStringLiteral("x\n\tb\n"), spaces4, {{2, 1, QStringLiteral("    ")}}},
        ConversionCase{"whitespace_only_lines_are_left_alone", QStringLiteral("    \n\t\n"), tabs4, {}},
        ConversionCase{"already_in_the_target_style", QStringLiteral("\ta\n\t\tb\n"), tabs4, {}},
        ConversionCase{"mixed_space_and_tab", QStringLiteral("  \ta\n"), spaces4, {{0, 3, QStringLiteral("    ")}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentIndentation, GuessesWhenReadAndFollowsTheLanguage)
{
    QTemporaryDir dir;
    // The text says four spaces, but the language demands tabs; the document takes tabs from the
    // language and the width 4 from the text.
    writeFile(dir.filePath(QStringLiteral("Makefile")), "all:\n    cc a.c\n");
    auto make = Document::contentsOf(dir.filePath(QStringLiteral("Makefile")));
    EXPECT_TRUE(make->indentation().usesTabs);
    EXPECT_EQ(make->indentation().width, 4);
    EXPECT_EQ(make->indentationOrigin(), Document::IndentationOrigin::guessed);

    // A guess equal to the settings leaves the document following them.
    writeFile(dir.filePath(QStringLiteral("a.py")), "a:\n  b\n");
    auto python = Document::contentsOf(dir.filePath(QStringLiteral("a.py")));
    EXPECT_EQ(python->indentation(), IndentationStyle::defaultStyle());
    EXPECT_EQ(python->indentationOrigin(), Document::IndentationOrigin::unset);
    AppSettings::setTabWidth(3);
    // Gives deferred updates their turn before the widths are read.
    runPendingWork();
    EXPECT_EQ(python->indentation().width, 3);
    // A guessed style that differs from the settings is the document's own and does not move with
    // them.
    EXPECT_EQ(make->indentation().width, 4);
    Defaults::store().remove(AppSettings::tabWidthKey);
}

TEST(DocumentIndentation, GuessingAgainFromTheBuffer)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("a\n    b\n"));
    // Created after the text is set, so only announcements from the guessing are counted.
    PostCounter posts = didChangeCounter(document);
    document.guessIndentationFromBuffer();
    EXPECT_EQ(document.indentation(), spaces4);
    EXPECT_EQ(posts.take(), 1);
    // Guessing changes how the document is edited, not its content, so it leaves no undo step.
    EXPECT_FALSE(document.undoManager()->canUndo());
    document.guessIndentationFromBuffer();
    // The second guess finds the same style and must announce nothing; take() has reset the count
    // before it.
    EXPECT_EQ(posts.count(), 0);
}

TEST(DocumentIndentation, ConvertingIsOneUndoStepWithTheStyle)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("a\n\tb\n        c\n"));
    runPendingWork();
    std::unique_ptr<FakeDocumentTextView> view(FakeDocumentTextView::make(document));
    // A caret at the tab moves past the spaces that replace it; one on a later
    // line moves with the text.
    view->setCaretRanges({Range(2, 0), Range(9, 0)});
    // Tabs of width 4, the style that undo has to bring back.
    const IndentationStyle before{true, 4};
    // One tab line and one space line: the guess keeps the settings' tabs.
    Defaults::store().setInteger(AppSettings::tabWidthKey, 4);
    Defaults::store().setBool(AppSettings::indentUsingTabsKey, true);
    document.guessIndentationFromBuffer();
    // The undo checks below compare against this style, so the test stops if the tie was not
    // settled by the settings.
    ASSERT_EQ(document.indentation(), before);
    const Document::IndentationOrigin originBefore = document.indentationOrigin();

    PostCounter posts = didChangeCounter(document);
    // False asks for spaces; the result says whether any text was changed.
    EXPECT_TRUE(document.convertIndentation(false));
    // Only the tab line is rewritten, as eight spaces already fit the new style.
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("a\n    b\n        c\n"));
    EXPECT_EQ(document.indentation(), spaces4);
    EXPECT_EQ(document.indentationOrigin(), Document::IndentationOrigin::chosen);
    // Four spaces for one tab add three units, so the caret at 9 on the last line ends at 12.
    EXPECT_EQ(view->caretRanges(), (QList<Range>{Range(5, 0), Range(12, 0)}));
    // Text and style change together but are announced once.
    EXPECT_EQ(posts.take(), 1);
    runPendingWork();
    EXPECT_EQ(document.undoManager()->undoMenuItemTitle(), QStringLiteral("Undo Convert Indentation to Spaces"));

    document.undoManager()->undo();
    // A single undo restores the text, the style and its origin; if any of them were left out, the
    // document would indent differently from its text.
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("a\n\tb\n        c\n"));
    EXPECT_EQ(document.indentation(), before);
    EXPECT_EQ(document.indentationOrigin(), originBefore);
    document.undoManager()->redo();
    EXPECT_EQ(document.indentation(), spaces4);
    Defaults::store().remove(AppSettings::tabWidthKey);
    Defaults::store().remove(AppSettings::indentUsingTabsKey);
}

TEST(DocumentIndentation, ConvertingWhatIsAlreadyConvertedOnlyChoosesTheStyle)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("a\n  b\n"));
    runPendingWork();
    // Empties the undo list, so that canUndo() below tells only about the conversion.
    document.undoManager()->removeAllActions();
    EXPECT_FALSE(document.convertIndentation(false));
    // The choice is recorded even though no text changed, and it leaves no undo step.
    EXPECT_EQ(document.indentationOrigin(), Document::IndentationOrigin::chosen);
    EXPECT_FALSE(document.undoManager()->canUndo());
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("a\n  b\n"));
}

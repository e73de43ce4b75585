/*
 * Exercises a document end to end: its text storage, undo history, dirty flag, title, syntax,
 * indentation, line table and the views registered with it. Edits go straight into the storage,
 * and the document reacts to them in two stages. The dirty flag changes during the edit, while the
 * change signal waits in the event queue until runPendingWork drains it. The tests therefore pump
 * the queue before they count signals or start a separate undo step. Fake views from
 * DocumentTextView's test double record what reaches them, so that sharing and unregistering can
 * be checked.
 */
#include "core/Document.h"

#include "DocumentTestSupport.h"
#include "FakeDocumentTextView.h"
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "textmodel/TextStorage.h"
#include "textmodel/UndoManager.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace morwick;

namespace {

using Replacements = QList<Document::Replacement>;

// Gives a new document its first text as if it had been read.
void load(Document& document, const QString& text)
{
    document.textStorage()->setString(text);
    runPendingWork();
    // Cleared last, once the deferred work of setting the text has run, so that a later isDirty()
    // reflects what the test did and not this setup.
    document.setDirty(false);
}

// Types into the document as a view would: through the storage.
void type(Document& document, int at, const QString& text)
{
    // An empty range replaces nothing, so this is a pure insertion at that offset.
    document.textStorage()->replaceCharacters(Range(at, 0), text);
}

} // namespace

// Even an empty text has one line, which is why the line table holds the single start 0 instead of
// being empty.
TEST(Document, StartsUntitledCleanAndEmpty)
{
    Document document;
    EXPECT_FALSE(document.filePath());
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(document.textStorage()->length(), 0);
    EXPECT_EQ(document.format(), TextFormat::defaultFormat());
    EXPECT_EQ(document.indentation(), IndentationStyle::defaultStyle());
    EXPECT_EQ(document.indentationOrigin(), Document::IndentationOrigin::unset);
    EXPECT_EQ(document.displayName(), QStringLiteral("untitled"));
    EXPECT_EQ(document.lineStarts(), LineIndex::Starts{0});
}

// Both ranges refer to the text before the call, not to the text left by the entry in front. In
// "0123456789" the entry at 5 removes "56" although the first entry has already been applied in
// the result. Setting the initial text leaves nothing to undo, so canUndo() is false once the
// replacement is taken back.
TEST(Document, ApplyReplacementsIsOneNamedUndoStepWithItsExactInverse)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("0123456789"));
    runPendingWork();
    ASSERT_TRUE(document.applyReplacements({{Range(0, 1), QStringLiteral("a")}, {Range(5, 2), QStringLiteral("xyz")}},
                                           QStringLiteral("Toggle Task")));
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("a1234xyz789"));
    UndoManager* undo = document.undoManager();
    EXPECT_EQ(undo->undoMenuItemTitle(), QStringLiteral("Undo Toggle Task"));

    undo->undo();
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("0123456789"));
    EXPECT_EQ(undo->redoMenuItemTitle(), QStringLiteral("Redo Toggle Task"));
    EXPECT_FALSE(undo->canUndo());
    undo->redo();
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("a1234xyz789"));
    // Redo puts the step back as one entry under the same name. Two replacements must not turn
    // into two steps on the way through undo and redo.
    EXPECT_EQ(undo->undoCount(), 1);
    EXPECT_EQ(undo->undoMenuItemTitle(), QStringLiteral("Undo Toggle Task"));
}

// An offset moves by the growth of the replacements in front of it. Offset 7 lies just behind the
// range 5 to 7, so it gains 0 from "a" and 1 from "xyz" for two characters, giving 8. Offset 6 has
// no counterpart, because the character it pointed at was replaced.
TEST(Document, AdjustedGivesTheInverseOffsets)
{
    const Replacements list{{Range(0, 1), QStringLiteral("a")}, {Range(5, 2), QStringLiteral("xyz")}};
    EXPECT_EQ(Document::adjusted(0, list), 0);        // at a replaced range's start: stays before it
    EXPECT_EQ(Document::adjusted(5, list), 5);
    EXPECT_EQ(Document::adjusted(6, list), std::nullopt); // inside
    EXPECT_EQ(Document::adjusted(7, list), 8);
    EXPECT_EQ(Document::adjusted(3, {{Range(3, 0), QStringLiteral("ab")}}), 5); // behind an insertion
}

struct RefusedList {
    // googletest finds this friend by argument-dependent lookup and prints the row's name on
    // failure, where it would otherwise dump the raw bytes of the struct.
    friend void PrintTo(const RefusedList& c, std::ostream* os) { *os << c.name; }
    // Also becomes the suffix of the generated test name, so it must be unique in its table and
    // hold just letters, digits and underscores.
    const char* name;
    Replacements list;
};

class DocumentRefusesReplacements : public ::testing::TestWithParam<RefusedList> {};

// A list is taken whole or not at all. The load helper leaves the document clean, so the last
// check shows that a refused list does not even set the dirty flag after the queue has run.
TEST_P(DocumentRefusesReplacements, ChangingNothingAndRecordingNoUndo)
{
    Document document;
    load(document, QStringLiteral("0123456789"));
    EXPECT_FALSE(document.applyReplacements(GetParam().list, QStringLiteral("Replace All in Folder")));
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("0123456789"));
    EXPECT_FALSE(document.undoManager()->canUndo());
    runPendingWork();
    EXPECT_FALSE(document.isDirty());
}

// Offsets are measured against ten characters. Range(8, 3) ends at 11, one too far, and Range(11,
// 0) starts beyond the end although it is empty. That second row opens with a valid entry, so
// bounds have to be checked for the whole list before the first change is made. In the overlapping
// row the first range covers 1 to 5 and the next begins at 3.
INSTANTIATE_TEST_SUITE_P(Lists, DocumentRefusesReplacements,
    ::testing::Values(
        RefusedList{"empty", {}},
        RefusedList{"ends_one_past_the_text", {{Range(8, 3), QStringLiteral("x")}}},
        RefusedList{"later_entry_out_of_bounds", {{Range(0, 1), QStringLiteral("x")}, {Range(11, 0), QStringLiteral("y")}}},
        RefusedList{"negative_location", {{Range(-1, 1), QStringLiteral("x")}}},
        RefusedList{"unsorted", {{Range(5, 1), QStringLiteral("x")}, {Range(1, 1), QStringLiteral("y")}}},
        RefusedList{"overlapping", {{Range(1, 4), QStringLiteral("x")}, {Range(3, 1), QStringLiteral("y")}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Document, FirstEditPostsOnceAndLaterEditsPostNothing)
{
    Document document;
    // The path need not exist. It keeps the document from being untitled, so the delayed title
    // update, which signals a change of its own, stays out of the counts. The counter is made
    // afterwards and misses whatever this call itself announces.
    document.noteFileMoved(QDir::tempPath() + QStringLiteral("/morwick-never-written.txt"));
    PostCounter posts = didChangeCounter(document);
    type(document, 0, QStringLiteral("a"));
    // The flag is set during the edit itself; only the announcement waits.
    EXPECT_TRUE(document.isDirty());
    EXPECT_EQ(posts.count(), 0);
    type(document, 1, QStringLiteral("b"));
    runPendingWork();
    // Two edits before the queue ran give one signal, because the document became dirty once. The
    // next edit finds it already dirty and announces nothing.
    EXPECT_EQ(posts.take(), 1);
    type(document, 2, QStringLiteral("c"));
    runPendingWork();
    EXPECT_EQ(posts.take(), 0);
}

// Restyling touches the storage without altering a character, so it must not look like an edit to
// the dirty flag or to listeners.
TEST(Document, AttributeOnlyChangesNeverDirty)
{
    Document document;
    PostCounter posts = didChangeCounter(document);
    document.refreshStyling();
    runPendingWork();
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(posts.count(), 0);
}

// The log has 38 characters a line and 20,000 lines, 760,000 in total. A step that kept the old or
// new text whole would need far more than the 1,024 bytes allowed here, so passing means that only
// the differing part is stored.
TEST(Document, AReloadKeepsOnlyWhatChangedInItsUndoStep)
{
    Document document;
    const QString log = QStringLiteral("12:00:01 service started on port 8080\n").repeated(20000);
    document.reload({log, std::nullopt, TextFormat::defaultFormat()});
    runPendingWork(); // each reload is a step of its own
    // Measured after the first reload, whose own step is large, so that the difference below
    // belongs to the second reload alone.
    const qsizetype before = document.undoManager()->historyBytes();
    const QString grown = log + QStringLiteral("12:00:02 request served\n");
    document.reload({grown, std::nullopt, TextFormat::defaultFormat()});
    runPendingWork();
    EXPECT_EQ(document.textStorage()->string(), grown);
    EXPECT_LT(document.undoManager()->historyBytes() - before, 1024);
    // Undoing it gives back exactly the old text; an edit in the middle too.
    document.undoManager()->undo();
    EXPECT_EQ(document.textStorage()->string(), log);
    QString edited = log;
    // Replaces three code units with four: a surrogate pair and a CRLF. The text then differs in
    // the middle, with long equal stretches on both sides, and the undo must restore it without
    // splitting either pair.
    edited.replace(400000, 3, QStringLiteral("\U0001F600\r\n"));
    document.reload({edited, std::nullopt, TextFormat::defaultFormat()});
    runPendingWork();
    EXPECT_EQ(document.textStorage()->string(), edited);
    document.undoManager()->undo();
    EXPECT_EQ(document.textStorage()->string(), log);
}

// A reload leaves the document clean because its text is what was read. Undoing it brings back the
// earlier text, here the empty one, which no longer matches, so the flag has to go up.
TEST(Document, UndoingAReloadMarksTheDocumentDirty)
{
    Document document;
    document.reload({QStringLiteral("new text"), std::nullopt, TextFormat::defaultFormat()});
    runPendingWork();
    EXPECT_FALSE(document.isDirty());
    document.undoManager()->undo();
    runPendingWork();
    EXPECT_EQ(document.textStorage()->string(), QString());
    EXPECT_TRUE(document.isDirty());
}

struct TitleCase {
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    QString text;
    // Empty when the text yields no title.
    std::optional<QString> title;
};

class DocumentFirstLineTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(DocumentFirstLineTitle, IsTheFirstNonBlankLine)
{
    EXPECT_EQ(Document::firstLineTitle(GetParam().text), GetParam().title);
}

// A title holds at most 40 user-perceived characters, then U+2026 if more follow. For 39 x's and "
// yz" the first 40 end in a space, which is trimmed, leaving 39 x's and the ellipsis. Only the
// first 4,000 characters are searched: after 3,999 newlines just the "l" of "late" is in reach,
// and after 4,000 spaces nothing is. A letter with four combining accents is five code units but
// one character, so 40 of them keep 200 units.
INSTANTIATE_TEST_SUITE_P(Texts, DocumentFirstLineTitle,
    ::testing::Values(
        TitleCase{"skips_blank_lines_and_trims", QStringLiteral("\n\n   Hello world  \nmore"), QStringLiteral("Hello world")},
        TitleCase{"forty_characters_stay_whole", QString(40, u'x'), QString(40, u'x')},
        TitleCase{"forty_one_are_cut_and_trimmed", QString(39, u'x') + QStringLiteral(" yz"),
                  QString(39, u'x') + QChar(0x2026)},
        TitleCase{"counts_user_perceived_characters",
                  QString(41, u'e').replace(0, 1, QStringLiteral("e\u0301")), QStringLiteral("e\u0301") + QString(39, u'e') + QChar(0x2026)},
        TitleCase{"first_text_after_four_thousand_characters", QString(4000, u' ') + QStringLiteral("late"), std::nullopt},
        TitleCase{"the_four_thousandth_character_still_counts", QString(3999, u'\n') + QStringLiteral("late"), QStringLiteral("l")},
        TitleCase{"long_clusters_are_counted_whole", QStringLiteral("e\u0301\u0301\u0301\u0301").repeated(4001),
                  QStringLiteral("e\u0301\u0301\u0301\u0301").repeated(40) + QChar(0x2026)},
        TitleCase{"blank_text", QStringLiteral(" \t\n \n"), std::nullopt},
        TitleCase{"empty_text", QString(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// While a document is untitled, its name is taken from the first line after a pause in typing.
// Polling with qWaitFor keeps the event loop turning so that the delay can elapse, and 5,000 ms is
// just the upper limit.
TEST(Document, UntitledTitleFollowsTheFirstLineAfterTheLastEdit)
{
    Document document;
    PostCounter posts = didChangeCounter(document);
    type(document, 0, QStringLiteral("Shopping"));
    runPendingWork();
    // Emptying the counter here leaves the signal of the first edit out. The second edit finds the
    // document dirty already, so the one signal counted later comes from the new title.
    posts.take(); // the dirty flag
    type(document, 8, QStringLiteral(" list"));
    runPendingWork();
    EXPECT_EQ(document.displayName(), QStringLiteral("untitled")); // not before the delay
    EXPECT_TRUE(QTest::qWaitFor([&] { return document.displayName() == QStringLiteral("Shopping list"); }, 5000));
    EXPECT_EQ(posts.take(), 1);
    // A burst of edits is one update, announced once.
    type(document, 13, QStringLiteral("\nmore"));
    runPendingWork();
    type(document, 0, QStringLiteral("My "));
    runPendingWork();
    EXPECT_TRUE(QTest::qWaitFor([&] { return document.displayName() == QStringLiteral("My Shopping list"); }, 5000));
    EXPECT_EQ(posts.take(), 1);
}

// Without an explicit choice the language comes from the text, here from a shebang line. One that
// follows 200 spaces does not count. An explicit choice overrides the detection, even when it is
// plain text and so yields no identifier.
TEST(Document, LanguageChoice)
{
    Document document;
    document.textStorage()->setString(QStringLiteral("#!/usr/bin/env python3\nprint(1)\n"));
    EXPECT_EQ(document.syntaxIdentifier(), QStringLiteral("python"));

    Document late;
    late.textStorage()->setString(QString(200, u' ') + QStringLiteral("#!/bin/sh"));
    EXPECT_EQ(late.syntaxIdentifier(), std::nullopt);

    std::unique_ptr<FakeDocumentTextView> view(FakeDocumentTextView::make(document));
    PostCounter posts = didChangeCounter(document);
    document.setSyntax(SyntaxLanguage::Choice::plainText());
    EXPECT_EQ(document.syntaxIdentifier(), std::nullopt);
    // The queue is not run after setSyntax, so the signal must have been sent during the call,
    // unlike the one for an edit.
    EXPECT_EQ(posts.take(), 1);
    EXPECT_EQ(view->colouredNow, 2); // when made, and now
    // Setting the same choice again has to be a no-op: no signal and no second colouring of the
    // views.
    document.setSyntax(SyntaxLanguage::Choice::plainText());
    EXPECT_EQ(posts.count(), 0);
    EXPECT_EQ(view->colouredNow, 2);
    document.setSyntax(SyntaxLanguage::Choice::language(QStringLiteral("rust")));
    EXPECT_EQ(document.syntaxIdentifier(), QStringLiteral("rust"));
}

// The default indentation follows the settings only while nobody has picked one for the document.
// Converting the indentation counts as picking, even in an empty document, and pins the style
// against later changes.
TEST(Document, EditorStyleChangeResetsOnlyAnUnsetIndentation)
{
    Document followed;
    Document chosen;
    chosen.convertIndentation(true);
    ASSERT_EQ(chosen.indentationOrigin(), Document::IndentationOrigin::chosen);
    const IndentationStyle kept = chosen.indentation();
    PostCounter posts = didChangeCounter(followed);

    AppSettings::setTabWidth(7);
    runPendingWork();
    EXPECT_EQ(followed.indentation().width, 7);
    EXPECT_EQ(posts.take(), 1);
    EXPECT_EQ(chosen.indentation(), kept);

    AppSettings::setFontSize(20); // a style change that leaves the indentation
    runPendingWork();
    // The font reaches the text attributes without a change signal, because nothing that the
    // document announces has altered.
    EXPECT_EQ(posts.count(), 0);
    EXPECT_EQ(followed.textStorage()->textAttributes().font.pointSizeF(), 20);
    // The settings store is shared by the whole process, so both keys are removed to keep these
    // values out of other tests.
    Defaults::store().remove(AppSettings::tabWidthKey);
    Defaults::store().remove(AppSettings::fontSizeKey);
}

TEST(Document, TwoViewsShareTheTextUndoAndLineTable)
{
    Document document;
    load(document, QStringLiteral("one\ntwo\nthree\n"));
    std::unique_ptr<FakeDocumentTextView> first(FakeDocumentTextView::make(document));
    std::unique_ptr<FakeDocumentTextView> second(FakeDocumentTextView::make(document));
    // Stops the test here if a view is missing, since the lines below dereference both.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->configured, 1);
    EXPECT_EQ(first->colouredNow, 1);
    EXPECT_EQ(document.textViews(), (QList<DocumentTextView*>{first.get(), second.get()}));
    EXPECT_EQ(first->undoManager(), document.undoManager());
    EXPECT_EQ(second->undoManager(), document.undoManager());

    first->setSelectedRange(Range(8, 2)); // "th"
    runPendingWork();
    // Goes through the second view so that the first one has to learn of the edit from the shared
    // storage. Five characters in front of its selection move it from 8 to 13 with the length
    // unchanged.
    ASSERT_TRUE(second->replaceText(Range(0, 0), QStringLiteral("zero\n"), QStringLiteral("Typing"), Range(5, 0)));
    EXPECT_EQ(first->string(), QStringLiteral("zero\none\ntwo\nthree\n"));
    EXPECT_EQ(first->selectedRange(), Range(13, 2)); // moved with the edit made in the other view
    // Each view heard the edit from the storage, once, before its layout
    // and after it; the document pushed nothing of its own into them.
    EXPECT_EQ(first->foldEdits, (QList<FakeDocumentTextView::FoldEdit>{{Range(0, 5), 5}}));
    EXPECT_EQ(second->foldEdits, first->foldEdits);
    EXPECT_EQ(first->editsFollowed, 1);
    EXPECT_EQ(second->editsFollowed, 1);
    // The document's line table is the new text's by the time a view follows.
    EXPECT_EQ(first->editLineStarts, (LineIndex::Starts{0, 5, 9, 13}));
    EXPECT_EQ(second->editLineStarts, first->editLineStarts);

    runPendingWork();
    // The document must not request colouring or a ruler refresh on top of what the views do by
    // themselves, or the work would be done twice for each edit.
    EXPECT_EQ(first->colouringRequested, 0);
    EXPECT_EQ(first->rulerRefreshes, 0);
    EXPECT_EQ(&document.lineStarts(), &document.lineStarts()); // one cached table

    // Closing a view keeps the other and the history.
    second.reset();
    EXPECT_EQ(document.textViews(), (QList<DocumentTextView*>{first.get()}));
    // The edit was made through the view that is now gone, yet its undo step belongs to the
    // document and still works on the remaining view.
    document.undoManager()->undo();
    EXPECT_EQ(first->string(), QStringLiteral("one\ntwo\nthree\n"));
}

TEST(Document, ItsViewsAreThoseThatRegisteredAndHaveNotGone)
{
    Document document;
    EXPECT_TRUE(document.textViews().isEmpty());
    // A text view on the storage that did not register is none of its views.
    auto* layoutManager = new LayoutManager();
    document.textStorage()->addListener(layoutManager);
    TextView stranger(layoutManager);
    // Gives the layout manager an owner, so it is deleted with the view on the stack. That view
    // was declared after the document and is therefore destroyed before it.
    layoutManager->setParent(&stranger);
    EXPECT_TRUE(document.textViews().isEmpty());

    std::unique_ptr<FakeDocumentTextView> view(FakeDocumentTextView::make(document));
    EXPECT_EQ(document.textViews(), (QList<DocumentTextView*>{view.get()}));
    EXPECT_EQ(view->textView()->delegate(), &document);
    view.reset();
    EXPECT_TRUE(document.textViews().isEmpty());
}

TEST(Document, ViewsOutliveTheirDocumentSafely)
{
    auto document = std::make_unique<Document>();
    std::unique_ptr<FakeDocumentTextView> view(FakeDocumentTextView::make(*document));
    // Reverses the usual order of destruction. The view must drop both its pointer to the document
    // and its delegate, because its own destructor runs later and may not reach into the deleted
    // object.
    document.reset();
    EXPECT_EQ(view->document(), nullptr);
    EXPECT_EQ(view->delegate(), nullptr);
}

// Recovered text has never been saved, so it starts dirty, and its title is there at once without
// the delay that follows typing. With neither a path nor text the result is a plain clean
// document.
TEST(Document, RestoringAnUntitledDocumentWithUnsavedText)
{
    auto document = Document::restoringFrom(std::nullopt, QStringLiteral("\n  Notes  \n"));
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(document->displayName(), QStringLiteral("Notes"));
    auto empty = Document::restoringFrom(std::nullopt, std::nullopt);
    EXPECT_FALSE(empty->isDirty());
}

// Unsaved text is enough to bring the document back under its old path although the file is gone;
// there is then no disk stamp. Without such text nothing is left to restore, and the call throws.
TEST(Document, RestoringAMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.txt"));
    auto document = Document::restoringFrom(path, QStringLiteral("kept"));
    EXPECT_TRUE(document->isDirty());
    EXPECT_TRUE(document->isMissingOnDisk());
    EXPECT_FALSE(document->diskStamp());
    EXPECT_EQ(document->filePath(), path);
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("kept"));
    EXPECT_THROW(Document::restoringFrom(path, std::nullopt), LocalizedError);
}

// The two sources are combined: the text is the unsaved one, while the line ending and the disk
// stamp come from the file. The "\n" in the text stays as it is even though the format says CRLF.
TEST(Document, RestoringAFileWithUnsavedText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    writeFile(path, "on disk\r\n");
    auto document = Document::restoringFrom(path, QStringLiteral("edited\n"));
    EXPECT_TRUE(document->isDirty());
    EXPECT_TRUE(document->diskStamp());
    EXPECT_EQ(document->format().lineEnding, TextFormat::LineEnding::crlf);
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("edited\n"));
    // The buffer differs from the disk but the disk has not changed: no conflict.
    EXPECT_FALSE(document->conflictOnSaving(path));
}

TEST(Document, LineStartsMatchTheLineIndexAfterEdits)
{
    Document document;
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("a\n"), QStringLiteral("a\r\nb\rc\u2028d\n\n"),
                                QStringLiteral("\n\n\n")}) {
        document.textStorage()->setString(text);
        EXPECT_EQ(document.lineStarts(), LineIndex::starts(text)) << text.toStdString();
    }
    document.textStorage()->setString(QStringLiteral("one\ntwo\n"));
    // A reference to the document's cached table, so it is compared before the next edit. Reading
    // it here also fills the cache, and the edits below must then be reflected in it.
    const LineIndex::Starts& before = document.lineStarts();
    EXPECT_EQ(before, (LineIndex::Starts{0, 4}));
    document.textStorage()->replaceCharacters(Range(8, 0), QStringLiteral("three"));
    EXPECT_EQ(document.lineStarts(), (LineIndex::Starts{0, 4, 8}));
    // Removing the newline at offset 3 joins the first two lines into "onetwo". The start at 4
    // disappears and the one at 8 moves back to 7.
    document.textStorage()->replaceCharacters(Range(3, 1), QString());
    EXPECT_EQ(document.lineStarts(), (LineIndex::Starts{0, 7}));
}

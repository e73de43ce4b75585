// The spelling panel on a real editor view: the word and its guesses,
// Change, Find Next, Ignore and Learn, a word list that cannot be written,
// and what a screen reader reads of it.

#include "EditorViewFixture.h"
#include "editor/SpellingPart.h"
#include "support/AccessibleEventLog.h"

#include "editor/SpellingPanel.h"
#include "platform/Appearance.h"
#include "platform/SpellChecker.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace morwick::test {

namespace {

// Runs the panel against the shared spell checker and a real view. Searches may finish later than
// the call that starts them, so tests wait with shows() before they read the panel's controls.
class SpellingPanelTest : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a missing dictionary is
        // reported once and by its cause.
        ASSERT_TRUE(SpellChecker::shared().isAvailable()) << "the setup installs an English dictionary";
    }

    // Opens the panel as the menu does; it is the window's.
    SpellingPanel* showPanel()
    {
        view->perform(QStringLiteral("showSpellingPanel:"), nullptr);
        SpellingPanel* panel = SpellingPanel::of(window.get());
        // These are EXPECT because the fatal ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->target(), view);
        return panel;
    }

    // Waits until the panel shows `word` (empty: says none is left).
    static bool shows(SpellingPanel* panel, const QString& word)
    {
        // Both conditions are needed: while a search is running, the panel may still hold the word
        // from before it, and a match on that word would end the wait too early.
        return waitUntil([panel, &word] {
            return !panel->target()->spelling().isFindingMisspelling() && panel->word() == word;
        });
    }

    QString selectedText() const
    {
        const Range selection = view->selectedRange();
        return view->string().mid(selection.loc, selection.len);
    }

    static QStringList guesses(SpellingPanel* panel)
    {
        QStringList result;
        for (int row = 0; row < panel->guessList()->count(); ++row)
            result << panel->guessList()->item(row)->text();
        return result;
    }

    // A missing file and one that cannot be opened both read as empty, so tests can call this
    // before anything has been learned.
    static QByteArray wordList()
    {
        QFile file(SpellChecker::standardWordListPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(SpellingPanelTest, ShowsTheNextMisspelledWordWithItsGuesses)
{
    open(QStringLiteral("The |wrold is big."));
    SpellingPanel* panel = showPanel();
    ASSERT_TRUE(shows(panel, QStringLiteral("wrold")));
    EXPECT_EQ(selectedText(), QStringLiteral("wrold"));
    EXPECT_EQ(panel->wordLabel()->text(), QStringLiteral("wrold"));
    const QStringList shown = guesses(panel);
    // The order of the guesses is up to the dictionary. The test therefore asks only that "world"
    // is among them, and compares the field with whichever guess came first.
    EXPECT_TRUE(shown.contains(QStringLiteral("world"))) << shown.join(u',').toStdString();
    EXPECT_EQ(panel->replacementField()->text(), shown.value(0));
    EXPECT_TRUE(panel->changeButton()->isEnabled());
}

TEST_F(SpellingPanelTest, ASelectedMisspellingIsShownAtOnce)
{
    open(QStringLiteral("Thsi and [wrold]."));
    SpellingPanel* panel = showPanel();
    // Read without waiting: a selected misspelling needs no search, and it is shown although
    // "Thsi" stands before it.
    EXPECT_EQ(panel->word(), QStringLiteral("wrold"));
    EXPECT_FALSE(view->spelling().isFindingMisspelling());
}

TEST_F(SpellingPanelTest, ChangeReplacesTheWordInOneUndoStepAndGoesOn)
{
    open(QStringLiteral("The |wrold and the sea."));
    SpellingPanel* panel = showPanel();
    ASSERT_TRUE(shows(panel, QStringLiteral("wrold")));
    // The replacement is set by hand so that the result does not depend on the first guess.
    panel->replacementField()->setText(QStringLiteral("world"));
    QTest::mouseClick(panel->changeButton(), Qt::LeftButton);
    EXPECT_EQ(view->string(), QStringLiteral("The world and the sea."));
    // An empty word means that the search went through the rest of the text and found nothing; the
    // buttons that act on a word must then be disabled.
    ASSERT_TRUE(shows(panel, QString()));
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("No misspelled words."));
    EXPECT_FALSE(panel->changeButton()->isEnabled());
    EXPECT_FALSE(panel->learnButton()->isEnabled());
    nextTurn();
    // A single undo has to bring back the whole word. A change recorded as a deletion and an
    // insertion apart would need two.
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("The wrold and the sea."));
}

TEST_F(SpellingPanelTest, ChoosingAGuessPutsItInTheField)
{
    open(QStringLiteral("The |wrold."));
    SpellingPanel* panel = showPanel();
    ASSERT_TRUE(shows(panel, QStringLiteral("wrold")));
    const QStringList shown = guesses(panel);
    const int world = int(shown.indexOf(QStringLiteral("world")));
    // indexOf gives -1 when the guess is missing; stopping here keeps that from being used as a
    // row.
    ASSERT_GE(world, 0);
    panel->guessList()->setCurrentRow(world);
    EXPECT_EQ(panel->replacementField()->text(), QStringLiteral("world"));
    // Choosing the row only filled the field; change() is what puts the field's text into the
    // document.
    panel->change();
    EXPECT_EQ(view->string(), QStringLiteral("The world."));
}

TEST_F(SpellingPanelTest, IgnoreSkipsTheWordUntilTheEnd)
{
    open(QStringLiteral("|Zorblax met Quuxify and Zorblax."));
    SpellingPanel* panel = showPanel();
    ASSERT_TRUE(shows(panel, QStringLiteral("Zorblax")));
    // Ignoring covers the later "Zorblax" too, which leaves "Quuxify" as the only misspelling.
    // Find Next below therefore wraps round and comes back to the same word.
    QTest::mouseClick(panel->ignoreButton(), Qt::LeftButton);
    ASSERT_TRUE(shows(panel, QStringLiteral("Quuxify")));
    QTest::mouseClick(panel->findNextButton(), Qt::LeftButton);
    ASSERT_TRUE(shows(panel, QStringLiteral("Quuxify")));
    // Unlike Learn, Ignore writes nothing to the word list.
    EXPECT_TRUE(wordList().isEmpty());
}

TEST_F(SpellingPanelTest, LearnKeepsTheWordInTheWordList)
{
    open(QStringLiteral("|Zorblax met Quuxify and Zorblax."));
    SpellingPanel* panel = showPanel();
    ASSERT_TRUE(shows(panel, QStringLiteral("Zorblax")));
    QTest::mouseClick(panel->learnButton(), Qt::LeftButton);
    ASSERT_TRUE(shows(panel, QStringLiteral("Quuxify")));
    // The list holds one word to a line, each ended by a break, in the order they were learned.
    EXPECT_EQ(wordList(), QByteArray("Zorblax\n"));
    QTest::mouseClick(panel->learnButton(), Qt::LeftButton);
    ASSERT_TRUE(shows(panel, QString()));
    EXPECT_EQ(wordList(), QByteArray("Zorblax\nQuuxify\n"));
}

TEST_F(SpellingPanelTest, AWordListThatCannotBeWrittenIsShownAndTheWordStays)
{
    // A folder where the list's file should be: it can be read as empty,
    // never replaced.
    ASSERT_TRUE(QDir().mkpath(SpellChecker::standardWordListPath()));
    open(QStringLiteral("|Zorblax met Quuxify."));
    SpellingPanel* panel = showPanel();
    ASSERT_TRUE(shows(panel, QStringLiteral("Zorblax")));
    QTest::mouseClick(panel->learnButton(), Qt::LeftButton);
    // Only the start of the message is compared, since the text after the colon gives a reason
    // that this test does not fix.
    EXPECT_TRUE(panel->messageLabel()->text().startsWith(QStringLiteral("“Zorblax” could not be added to your words: ")))
        << panel->messageLabel()->text().toStdString();
    // After a failed Learn the panel must not go on to "Quuxify"; the word stays both shown and
    // selected.
    EXPECT_EQ(panel->word(), QStringLiteral("Zorblax"));
    EXPECT_EQ(selectedText(), QStringLiteral("Zorblax"));
}

TEST_F(SpellingPanelTest, ScreenReadersReachEveryControlAndHearWhatChanged)
{
    // Made before the panel opens, so that the events sent while the panel fills are in the log
    // for the checks below.
    AccessibleEventLog log;
    open(QStringLiteral("The |wrold."));
    SpellingPanel* panel = showPanel();
    ASSERT_TRUE(shows(panel, QStringLiteral("wrold")));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(panel);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Dialog);
    EXPECT_EQ(root->text(QAccessible::Name), QStringLiteral("Spelling"));
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i)
        names << root->child(i)->text(QAccessible::Name);
    for (const char* name : {"Replace with", "Guesses", "Change", "Find Next", "Ignore", "Learn"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << " in " << names.join(u',').toStdString();
    EXPECT_FALSE(log.of({QAccessible::TableModelChanged}).empty()) << "the guesses came";
    EXPECT_FALSE(log.of({QAccessible::TextUpdated}).empty()) << "the field took the first guess";
    // Drops the events of the opening, so that the ones found below can only come from ignoring
    // the last misspelling.
    log.clear();
    panel->ignore();
    ASSERT_TRUE(shows(panel, QString()));
    bool said = false;
    // One entry must have both the right object and the right name; a name change on another
    // control does not count.
    for (const AccessibleEventLog::Entry& entry : log.of({QAccessible::NameChanged}))
        said = said || (entry.object == panel->messageLabel() && entry.name == QStringLiteral("No misspelled words."));
    EXPECT_TRUE(said);
    bool disabled = false;
    for (const AccessibleEventLog::Entry& entry : log.of({QAccessible::StateChanged}))
        disabled = disabled || entry.object == panel->changeButton();
    EXPECT_TRUE(disabled);
}

TEST_F(SpellingPanelTest, EscapeClosesThePanelAndGivesTheKeyboardBack)
{
    open(QStringLiteral("The |wrold."));
    SpellingPanel* panel = showPanel();
    ASSERT_TRUE(shows(panel, QStringLiteral("wrold")));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    // The focus may come back only after further events are handled, hence the wait.
    EXPECT_EVENTUALLY(view->hasFocus());
}

} // namespace morwick::test

// Edit ▸ Speech in the running application: what Start Speaking reads, that
// Stop Speaking stops from wherever the keyboard is, when each is enabled in
// the real menus and offered by the command palette, and the alert when the
// engine cannot speak. The speech engine is one of the recording engines
// built into the test binary, made through Qt's speech module as the
// system's are. Also the two system items that stay disabled and say why.

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Launching.h"
#include "core/Document.h"
#include "editor/EditorTextView.h"
#include "platform/Prompter.h"
#include "platform/QtOneShotTimer.h"
#include "platform/SpeechEngineThread.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/commands/MenuItem.h"
#include "quickopen/OverlayListPanel.h"
#include "search/FindBarView.h"
#include "support/ManualClock.h"
#include "support/RecordingSpeechEngine.h"
#include "support/Wait.h"
#include "window/CommandPaletteController.h"
#include "window/MenuLookup.h"
#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace morwick {
namespace {

using test::RecordingSpeechEngine;

// Offsets used below: world is Range(6, 5), Hello is Range(0, 5) and Second is Range(13, 6). The
// engine is handed the text as two pieces, split after the first sentence's space.
const QString noteText = QStringLiteral("Hello world. Second line.\n");

// Runs the application on a file with a given text and a chosen list of speech engines, the editor
// focused. Derived fixtures override SetUp to pass another text or list. The synthesizer and the
// recording engine's state are shared by the process, so TearDown has to clean up after each test.
class SpeechCommands : public ::testing::Test {
protected:
    void SetUp() override { launchWith(noteText, {RecordingSpeechEngine::name()}); }

    // Sets the prompt script and the engine list before launching, so the application starts with
    // both in place. The ASSERT macros return from this method alone; a fatal failure here still
    // makes GoogleTest skip the test body, since it runs within SetUp.
    void launchWith(const QString& text, const QStringList& engines)
    {
        ASSERT_TRUE(folder.isValid());
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts.push_back(pending); });
        SpeechSynthesizer::shared().setEngines(engines);
        QFile file(folder.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text.toUtf8()), text.toUtf8().size());
        file.close();
        delegate = morwick::test::launchOpening({file.fileName()});
        // Fills in controller, window and editor. A fatal failure inside the helper would return
        // only from the helper, so it is passed on here.
        ASSERT_NO_FATAL_FAILURE(morwick::test::showWithTheEditorFocused(*delegate, controller, window, editor));
    }

    void TearDown() override
    {
        // Null when the launch failed before a window was shown, as TearDown runs after a failed
        // SetUp too.
        if (window)
            window->close();
        delegate.reset();
        prompts.clear();
        Prompter::setScript({});
        // No engine thread outlives the test, nor a timer its clock.
        speech().setEngines({});
        // The synthesizer outlives the test, while a ManualClock in a derived fixture is destroyed
        // right after TearDown; timers taken from it must be replaced before that.
        speech().setTimers(QtOneShotTimer::make);
        RecordingSpeechEngine::letThemAnswer();
        // Engine threads wind down on their own time, so their count is polled; one left over
        // fails this test instead of disturbing the next.
        ASSERT_EVENTUALLY(SpeechEngineThread::running() == 0);
    }

    // The installed menu's item sending `action`, as its menu shows it.
    static MenuItem* shown(const char* action)
    {
        MenuItem* item = test::menuItem(MainMenu::mainMenu(), QString::fromLatin1(action));
        EXPECT_NE(item, nullptr) << action;
        if (!item)
            return nullptr;
        // Emitting aboutToShow makes the menu bring its items up to date as it does on opening;
        // without it the enabled state and tooltip read afterwards could be stale.
        if (auto* owner = qobject_cast<QMenu*>(item->parent()))
            Q_EMIT owner->aboutToShow();
        return item;
    }

    // A missing item also gives false, but shown has then recorded a failure, so a misspelt action
    // cannot make an EXPECT_FALSE test pass.
    static bool enabled(const char* action)
    {
        MenuItem* item = shown(action);
        return item && item->isEnabled();
    }

    // Chooses the item from its menu, as a click does.
    static void choose(const char* action)
    {
        MenuItem* item = shown(action);
        // Returns from choose alone: after a failure here the calling test runs on, already marked
        // as failed.
        ASSERT_TRUE(item && item->isEnabled()) << action;
        item->trigger();
    }

    CommandPaletteController& palette() const { return *controller->commandPalette(); }

    void openPalette()
    {
        controller->perform(QStringLiteral("showCommandPalette:"), nullptr);
        EXPECT_TRUE(palette().isShown());
    }

    // The palette's rows as it opens over the editor (it is closed again).
    QStringList paletteTitles()
    {
        openPalette();
        QStringList titles;
        for (const CommandPaletteController::CommandEntry& entry : palette().filtered())
            titles << entry.title;
        palette().dismiss();
        return titles;
    }

    // Runs the palette's best match for `query` with Return.
    void runFromPalette(const char* query)
    {
        openPalette();
        QTest::keyClicks(palette().panel().field(), query);
        QTest::keyClick(palette().panel().field(), Qt::Key_Return);
        EXPECT_FALSE(palette().isShown());
    }

    // The oldest prompt not yet answered, waiting for one to come.
    std::shared_ptr<Prompter::Pending> nextPrompt()
    {
        // Answered prompts stay in the queue until this drops them from the front, so repeated
        // calls move on to newer ones. When none comes in time the result is null, which callers
        // assert on before use.
        test::waitUntil([this] {
            while (!prompts.empty() && prompts.front()->isAnswered())
                prompts.pop_front();
            return !prompts.empty();
        });
        return prompts.empty() ? nullptr : prompts.front();
    }

    SpeechSynthesizer& speech() const { return SpeechSynthesizer::shared(); }

    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    MorwickWindowController* controller = nullptr;
    // QPointer turns null when the widget is destroyed, which TearDown relies on before closing
    // the window.
    QPointer<QWidget> window;
    QPointer<EditorTextView> editor;
    std::deque<std::shared_ptr<Prompter::Pending>> prompts;
};

TEST_F(SpeechCommands, StartSpeakingReadsTheSelectionAndStopSpeakingEndsIt)
{
    EXPECT_TRUE(enabled("startSpeaking:"));
    EXPECT_FALSE(enabled("stopSpeaking:"));
    EXPECT_EQ(RecordingSpeechEngine::made(), 0) << "no engine before speech is asked for";

    editor->setSelectedRange(Range(6, 5));
    choose("startSpeaking:");
    EXPECT_TRUE(speech().isSpeaking());
    EXPECT_EQ(speech().text(), QStringLiteral("world"));
    // isSpeaking is true as soon as the item is chosen, while isSounding waits for the engine,
    // which works on its own thread; hence the poll.
    ASSERT_EVENTUALLY(speech().isSounding());
    EXPECT_EQ(RecordingSpeechEngine::said(), QStringList{QStringLiteral("world")});
    EXPECT_TRUE(enabled("stopSpeaking:"));
    EXPECT_TRUE(enabled("startSpeaking:"));

    choose("stopSpeaking:");
    EXPECT_FALSE(speech().isSpeaking());
    // The synthesizer counts as stopped at once; the engine gets the stop later, so its count is
    // polled.
    ASSERT_EVENTUALLY(RecordingSpeechEngine::stops() == 1);
    EXPECT_FALSE(enabled("stopSpeaking:"));
    EXPECT_TRUE(enabled("startSpeaking:"));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(SpeechCommands, StopSpeakingIsEnabledOnlyUntilTheTextHasBeenRead)
{
    choose("startSpeaking:");
    EXPECT_TRUE(enabled("stopSpeaking:"));
    for (int piece = 0; piece < 2; ++piece) {
        ASSERT_EVENTUALLY(RecordingSpeechEngine::reportedSpeaking());
        // The count is read before the piece is finished, so the wait below sees this piece's end
        // and the next round does not start early.
        const int finished = RecordingSpeechEngine::finishedPieces();
        RecordingSpeechEngine::finishPiece();
        ASSERT_EVENTUALLY(RecordingSpeechEngine::finishedPieces() > finished);
    }
    ASSERT_EVENTUALLY(!speech().isSpeaking());
    // Joined, the pieces give the whole text back: the space after the first sentence and the
    // final line break are kept.
    EXPECT_EQ(RecordingSpeechEngine::said(), (QStringList{QStringLiteral("Hello world. "), QStringLiteral("Second line.\n")}));
    EXPECT_FALSE(enabled("stopSpeaking:"));
}

struct SelectionRow {
    const char* name;
    QList<Range> selections;
    QString spoken;
};

// GoogleTest finds this through the row's namespace and prints the name in failures instead of the
// raw bytes of the struct.
void PrintTo(const SelectionRow& row, std::ostream* out) { *out << row.name; }

class SpeechOfTheSelection : public SpeechCommands, public ::testing::WithParamInterface<SelectionRow> {};

TEST_P(SpeechOfTheSelection, IsTheSelectedTextElseTheWholeDocument)
{
    editor->setSelectedRanges(GetParam().selections);
    choose("startSpeaking:");
    EXPECT_EQ(speech().text(), GetParam().spoken);
    choose("stopSpeaking:");
}

// An empty selection falls back to the whole document. In the third row Second at 13 is given
// before Hello at 0, yet the text reads Hello, line break, Second; in the last row the caret at 0
// adds neither text nor an empty line.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeechOfTheSelection,
    ::testing::Values(
        SelectionRow{"nothing_selected", {Range(3, 0)}, noteText},
        SelectionRow{"one_selection", {Range(6, 5)}, QStringLiteral("world")},
        SelectionRow{"every_selection_in_text_order_a_line_each", {Range(13, 6), Range(0, 5)},
                     QStringLiteral("Hello\nSecond")},
        SelectionRow{"a_caret_beside_a_selection_adds_nothing", {Range(0, 0), Range(6, 5)}, QStringLiteral("world")}),
    [](const ::testing::TestParamInfo<SelectionRow>& info) { return std::string(info.param.name); });

TEST_F(SpeechCommands, StopSpeakingWorksWhereverTheKeyboardIs)
{
    choose("startSpeaking:");
    ASSERT_EVENTUALLY(speech().isSounding());
    controller->perform(QStringLiteral("showFindBar:"), nullptr);
    QLineEdit* field = controller->focusedPane()->findBar()->searchField();
    // Focus decides what can be read, so the checks below wait until the field has it.
    ASSERT_EVENTUALLY(field->hasFocus());
    EXPECT_FALSE(enabled("startSpeaking:")) << "no text view to read";
    EXPECT_TRUE(enabled("stopSpeaking:"));
    choose("stopSpeaking:");
    EXPECT_FALSE(speech().isSpeaking());
    ASSERT_EVENTUALLY(RecordingSpeechEngine::stops() == 1);
}

TEST_F(SpeechCommands, ThePaletteOffersWhatCanBeDoneNowAndRunsIt)
{
    const QString start = QStringLiteral("Edit: Speech: Start Speaking");
    const QString stop = QStringLiteral("Edit: Speech: Stop Speaking");
    QStringList titles = paletteTitles();
    EXPECT_TRUE(titles.contains(start));
    EXPECT_FALSE(titles.contains(stop));

    editor->setSelectedRange(Range(0, 5));
    // The selection set in the editor has to survive the palette taking the keyboard: Hello is
    // spoken, not the whole note.
    runFromPalette("start speaking");
    ASSERT_EVENTUALLY(speech().isSounding());
    EXPECT_EQ(RecordingSpeechEngine::said(), QStringList{QStringLiteral("Hello")});

    titles = paletteTitles();
    EXPECT_TRUE(titles.contains(stop));
    runFromPalette("stop speaking");
    ASSERT_EVENTUALLY(!speech().isSpeaking());
    ASSERT_EVENTUALLY(RecordingSpeechEngine::stops() == 1);
}

TEST_F(SpeechCommands, AnEngineThatCannotStartIsToldInAnAlert)
{
    // Must come before speech starts, as the engine is made only when speech is first asked for.
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), RecordingSpeechEngine::Start::error,
                                    QStringLiteral("No audio device available"));
    choose("startSpeaking:");
    const std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(speech().isSpeaking());
    EXPECT_EQ(alert->alert().messageText, QStringLiteral("Morwick couldn’t read the text aloud."));
    EXPECT_EQ(alert->alert().informativeText, QStringLiteral("No audio device available"));
    EXPECT_EQ(alert->window(), window.data());
    alert->answer(0);
    EXPECT_FALSE(enabled("stopSpeaking:"));
}

TEST_F(SpeechCommands, AnEngineFailingWhileItSpeaksIsToldInAnAlert)
{
    choose("startSpeaking:");
    // Failing only after the engine has reported speaking tests a break in mid-speech, not a
    // failed start.
    ASSERT_EVENTUALLY(RecordingSpeechEngine::reportedSpeaking());
    RecordingSpeechEngine::fail(QStringLiteral("The sound server went away"));
    const std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alert().informativeText, QStringLiteral("The sound server went away"));
    EXPECT_FALSE(speech().isSpeaking());
    EXPECT_FALSE(enabled("stopSpeaking:"));
    alert->answer(0);
}

// The engine never answers, or takes the text and never begins it (no sound
// output, and it keeps its error to itself): the window is never held,
// Stop Speaking is there while the text is to be read, and the speech ends
// in the alert of a failing engine.
struct SilentEngineRow {
    const char* name;
    RecordingSpeechEngine::Start start;
};

void PrintTo(const SilentEngineRow& row, std::ostream* out) { *out << row.name; }

// Time is driven by hand, so the answer timeout passes without a real wait.
class SpeechFromASilentEngine : public SpeechCommands, public ::testing::WithParamInterface<SilentEngineRow> {
protected:
    test::ManualClock clock;
};

TEST_P(SpeechFromASilentEngine, NeverHoldsTheWindowAndEndsInTheAlertOfAFailure)
{
    // Set before speech starts, so the timer guarding the engine's answer is made from the manual
    // clock.
    speech().setTimers(clock.timers());
    RecordingSpeechEngine::setStart(RecordingSpeechEngine::name(), GetParam().start);
    choose("startSpeaking:");
    // The window goes on: keys still reach the editor.
    QTest::keyClick(editor, Qt::Key_End);
    // End stops before the line break at offset 25, so the exclamation mark lands between the full
    // stop and the break.
    QTest::keyClicks(editor, "!");
    EXPECT_EQ(editor->string(), QStringLiteral("Hello world. Second line.!\n"));
    EXPECT_TRUE(speech().isSpeaking());
    EXPECT_TRUE(enabled("stopSpeaking:"));
    // The alert comes from a timer, so moving the clock by the whole timeout is what fails the
    // speech.
    clock.advance(SpeechSynthesizer::answerTimeoutMs);
    const std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alert().messageText, QStringLiteral("Morwick couldn’t read the text aloud."));
    EXPECT_EQ(alert->alert().informativeText, QStringLiteral("The speech engine did not answer."));
    EXPECT_FALSE(speech().isSpeaking());
    EXPECT_FALSE(enabled("stopSpeaking:"));
    alert->answer(0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpeechFromASilentEngine,
    ::testing::Values(SilentEngineRow{"an_engine_that_never_starts", RecordingSpeechEngine::Start::neverAnswers},
                      SilentEngineRow{"an_engine_that_cannot_speak", RecordingSpeechEngine::Start::mute}),
    [](const ::testing::TestParamInfo<SilentEngineRow>& info) { return std::string(info.param.name); });

// Names an engine that does not exist, so the synthesizer has none to use.
class SpeechWithoutAnEngine : public SpeechCommands {
protected:
    void SetUp() override { launchWith(noteText, {QStringLiteral("morwick-no-such-engine")}); }
};

TEST_F(SpeechWithoutAnEngine, StartSpeakingIsDisabledNotOfferedAndSaysWhyInItsTooltip)
{
    EXPECT_FALSE(enabled("startSpeaking:"));
    EXPECT_FALSE(paletteTitles().contains(QStringLiteral("Edit: Speech: Start Speaking")));
    MenuItem* item = shown("startSpeaking:");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->toolTip(), QStringLiteral("No speech engine is installed."));
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->toolTipsVisible());

    // An engine installed meanwhile: the reason goes with it.
    speech().setEngines({RecordingSpeechEngine::name()});
    // enabled emits aboutToShow again, so the item is judged afresh without a relaunch.
    EXPECT_TRUE(enabled("startSpeaking:"));
    EXPECT_NE(shown("startSpeaking:")->toolTip(), QStringLiteral("No speech engine is installed."));
}

class SpeechOfAnEmptyDocument : public SpeechCommands {
protected:
    void SetUp() override { launchWith(QString(), {RecordingSpeechEngine::name()}); }
};

TEST_F(SpeechOfAnEmptyDocument, StartSpeakingIsDisabledAndNotOffered)
{
    EXPECT_FALSE(enabled("startSpeaking:"));
    EXPECT_FALSE(paletteTitles().contains(QStringLiteral("Edit: Speech: Start Speaking")));
    // Typing is enough to enable the item; neither saving nor reopening is needed.
    QTest::keyClicks(editor, "Now there is text.");
    ASSERT_EQ(editor->string(), QStringLiteral("Now there is text."));
    EXPECT_TRUE(enabled("startSpeaking:"));
}

// ---- What this desktop does not offer

struct UnofferedRow {
    const char* name;
    const char* action;
    // Has to be written as the palette would build it, menu path first: a wrong title here would
    // let the check that it is not offered pass unnoticed.
    const char* paletteTitle;
    const char* toolTip;
};

void PrintTo(const UnofferedRow& row, std::ostream* out) { *out << row.name; }

// Derives from SpeechCommands for the launched application and its menu and palette helpers;
// nothing is spoken here.
class UnofferedItems : public SpeechCommands, public ::testing::WithParamInterface<UnofferedRow> {};

TEST_P(UnofferedItems, StayDisabledAndSayWhyInTheirTooltips)
{
    MenuItem* item = shown(GetParam().action);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->toolTip(), QString::fromUtf8(GetParam().toolTip));
    // A menu shows the tooltips of its items only when asked to.
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->toolTipsVisible());
    EXPECT_FALSE(paletteTitles().contains(QString::fromUtf8(GetParam().paletteTitle)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnofferedItems,
    ::testing::Values(UnofferedRow{"grammar", "toggleGrammarChecking:",
                                   "Edit: Spelling and Grammar: Check Grammar With Spelling",
                                   "No grammar checker is available on this system."},
                      UnofferedRow{"hide_others", "hideOtherApplications:", "Morwick: Hide Others",
                                   "This desktop doesn’t let a program hide other programs’ windows."}),
    [](const ::testing::TestParamInfo<UnofferedRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick

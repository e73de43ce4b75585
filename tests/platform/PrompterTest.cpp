/*
 * Tests alerts and file panels that give their answer through a continuation. In the scripted
 * tests a script receives each prompt as a Pending object, and the test answers, cancels or drops
 * it. In the real ones the Qt dialogs are looked up as widgets and worked with simulated clicks
 * and keys. Both hold the prompts to one contract: a prompt continues once, with the chosen answer
 * or, if its window dies or it is dropped, with the cancel answer. Recorder counts continuations,
 * and settle() or waitUntil() runs the event loop so that late or repeated ones show up.
 */
#include "platform/Prompter.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <ostream>
#include <vector>

using namespace morwick;

namespace {

// Waits for `condition`, with a generous bound. (Qt Test's QTRY_* macros
// report to Qt Test, not to GoogleTest: a failure there would pass silently.)
const QString DontSave = QStringLiteral("Don\u2019t Save");

// Cancel stands in the middle, at index 1, so a test can tell a cancel answer from the first
// button (0) and from the last (2).
AlertSpec saveChangesAlert()
{
    AlertSpec spec;
    spec.messageText = QStringLiteral("Do you want to save the changes made to \u201Cnotes.txt\u201D?");
    spec.informativeText = QStringLiteral("Your changes will be lost if you don\u2019t save them.");
    spec.buttons = {QStringLiteral("Save"), QStringLiteral("Cancel"), DontSave};
    return spec;
}

// Counts continuations and keeps the last answer.
template <typename Answer>
struct Recorder {
    int calls = 0;
    Answer last{};
    // The count is kept apart from the answer because a default answer can look like a real one:
    // button 0 or an empty list says little unless calls is 1.
    auto handler()
    {
        return [this](const Answer& answer) {
            ++calls;
            last = answer;
        };
    }
};

// Lets queued continuations run, so a second one would show up.
void settle()
{
    // Several passes, because an event handled in one pass may queue another for the next.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QAbstractButton* buttonTitled(QWidget* dialog, const QString& title)
{
    const auto buttons = dialog->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        // Qt marks a keyboard shortcut with "&" in the button's text, so "&Save" has to match
        // "Save". text() returns a copy, and the button itself is not changed. Hidden buttons are
        // passed over.
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == title)
            return button;
    }
    return nullptr;
}

std::unique_ptr<QWidget> shownWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(640, 480);
    window->show();
    return window;
}

// ---------------------------------------------------------------- scripted

class ScriptedPrompter : public ::testing::Test {
protected:
    // Storing the shared pointer keeps each prompt open after show returns, until the test answers
    // it or lets it go.
    void SetUp() override
    {
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& p) {
            asked.push_back(p);
        });
    }
    void TearDown() override
    {
        asked.clear();
        // An empty script brings back the real dialogs. The real-alert fixture asserts that no
        // script is left installed.
        Prompter::setScript({});
        settle();
    }
    std::vector<std::shared_ptr<Prompter::Pending>> asked;
};

TEST_F(ScriptedPrompter, ScriptSeesTheSpecAndTheAnswerArrivesOnceWithTheChosenIndex)
{
    auto window = shownWindow();
    Recorder<AlertAnswer> answers;
    AlertSpec spec = saveChangesAlert();
    spec.style = AlertStyle::Critical;
    spec.suppressionText = QStringLiteral("Don't ask again");
    Prompter::showAlert(window.get(), spec, answers.handler());

    ASSERT_EQ(asked.size(), 1u);
    // A reference into the object that the vector's first entry holds, to be used only until asked
    // is cleared below.
    const auto& pending = *asked.front();
    EXPECT_EQ(pending.kind(), Prompter::Kind::Alert);
    EXPECT_EQ(pending.window(), window.get());
    EXPECT_EQ(pending.alert().messageText, spec.messageText);
    EXPECT_EQ(pending.alert().buttons, spec.buttons);
    EXPECT_EQ(pending.alert().style, AlertStyle::Critical);
    EXPECT_EQ(pending.alert().suppressionText, spec.suppressionText);
    EXPECT_TRUE(Prompter::hasPrompt(window.get()));

    // The button is found by its title and reported by its index: "Don’t Save" is third, so 2. The
    // second argument stands for a ticked suppression box.
    EXPECT_TRUE(asked.front()->answerButton(DontSave, true));
    // No events have run since the answer was given, so the continuation was called from inside
    // answerButton().
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last.button, 2);
    EXPECT_TRUE(answers.last.suppressed);
    EXPECT_FALSE(Prompter::hasPrompt(window.get()));

    // A second answer, the window's death or dropping the prompt: no second continuation.
    EXPECT_FALSE(asked.front()->answer(0));
    EXPECT_FALSE(asked.front()->cancel());
    window.reset();
    // Either of these two steps would end an unanswered prompt with Cancel, index 1. The prompt
    // was answered already, so the count stays 1 and the button stays 2.
    asked.clear();
    settle();
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last.button, 2);
}

TEST_F(ScriptedPrompter, AnAnswerGivenWhileShowingArrivesOnTheNextTurnNotInsideShow)
{
    // Takes the place of the fixture's script and answers while showAlert() is still running.
    Prompter::setScript([](const std::shared_ptr<Prompter::Pending>& p) { p->answer(1); });
    auto window = shownWindow();
    Recorder<AlertAnswer> answers;
    Prompter::showAlert(window.get(), saveChangesAlert(), answers.handler());
    // A caller may thus finish its own work after showAlert() before its continuation runs, even
    // if the answer comes at once.
    EXPECT_EQ(answers.calls, 0);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return answers.calls == 1; }));
    EXPECT_EQ(answers.last.button, 1);
    settle();
    EXPECT_EQ(answers.calls, 1);
}

TEST_F(ScriptedPrompter, AnswerButtonRefusesATitleTheAlertDoesNotHave)
{
    auto window = shownWindow();
    Recorder<AlertAnswer> answers;
    Prompter::showAlert(window.get(), saveChangesAlert(), answers.handler());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked.front()->answerButton(QStringLiteral("OK")));
    // Three buttons have the indexes 0 to 2, so 3 is out of range. choose() belongs to panels and
    // is refused for an alert. A refused answer leaves the prompt open, as the checks below show.
    EXPECT_FALSE(asked.front()->answer(3));
    EXPECT_FALSE(asked.front()->choose({QStringLiteral("/tmp")}));
    EXPECT_FALSE(asked.front()->isAnswered());
    EXPECT_EQ(answers.calls, 0);
}

TEST_F(ScriptedPrompter, APromptWhoseWindowDiesEndsOnceWithTheCancelAnswer)
{
    auto window = shownWindow();
    Recorder<AlertAnswer> answers;
    Prompter::showAlert(window.get(), saveChangesAlert(), answers.handler());
    ASSERT_EQ(asked.size(), 1u);
    window.reset();
    // Never from inside the window's destruction.
    EXPECT_EQ(answers.calls, 0);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return answers.calls == 1; }));
    // Index 1 is Cancel in this alert. The suppression flag stays false, since nobody ticked
    // anything.
    EXPECT_EQ(answers.last.button, 1);
    EXPECT_FALSE(answers.last.suppressed);
    EXPECT_TRUE(asked.front()->isAnswered());
    asked.clear();
    settle();
    EXPECT_EQ(answers.calls, 1);
}

TEST_F(ScriptedPrompter, APromptDroppedUnansweredEndsWithTheCancelAnswer)
{
    // Keeps no copy of the pointer, so the prompt has no owner left once it has been shown and
    // ends by itself.
    Prompter::setScript([](const std::shared_ptr<Prompter::Pending>&) {});
    Recorder<AlertAnswer> answers;
    AlertSpec spec;
    spec.buttons = {QStringLiteral("Reload"), QStringLiteral("Always Ignore")};
    Prompter::showAlert(nullptr, spec, answers.handler());
    ASSERT_TRUE(morwick::test::waitUntil([&] { return answers.calls == 1; }));
    // Neither title is "Cancel", so the last of the two buttons, index 1, counts as the cancel
    // answer.
    EXPECT_EQ(answers.last.button, 1);
    EXPECT_FALSE(Prompter::hasApplicationModalPrompt());
}

TEST_F(ScriptedPrompter, WithoutAWindowThePromptIsApplicationModal)
{
    Recorder<QStringList> paths;
    Prompter::showOpenPanel(nullptr, OpenPanelSpec{}, paths.handler());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked.front()->isApplicationModal());
    EXPECT_EQ(asked.front()->window(), nullptr);
    EXPECT_TRUE(Prompter::hasApplicationModalPrompt());
    EXPECT_TRUE(asked.front()->cancel());
    EXPECT_FALSE(Prompter::hasApplicationModalPrompt());
    // The count proves that the continuation ran: the empty list alone would look the same as a
    // recorder that was never called.
    EXPECT_EQ(paths.calls, 1);
    EXPECT_TRUE(paths.last.isEmpty());
}

TEST_F(ScriptedPrompter, APromptOnAChildWidgetIsAttachedToItsWindow)
{
    auto window = shownWindow();
    auto* child = new QWidget(window.get());
    Prompter::showSavePanel(child, SavePanelSpec{}, [](const std::optional<QString>&) {});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front()->window(), window.get());
    // Asking about the child gives the same answer as asking about its window, so a caller may
    // pass whichever widget it has.
    EXPECT_TRUE(Prompter::hasPrompt(child));
    EXPECT_TRUE(Prompter::hasPrompt(window.get()));
    EXPECT_FALSE(Prompter::hasApplicationModalPrompt());
}

TEST_F(ScriptedPrompter, PanelsGiveTheChosenPathsOrNothing)
{
    auto window = shownWindow();
    OpenPanelSpec openSpec;
    openSpec.selection = PanelSelection::FilesAndFolders;
    openSpec.allowsMultiple = true;
    openSpec.startFolder = QStringLiteral("/srv");
    Recorder<QStringList> opened;
    Prompter::showOpenPanel(window.get(), openSpec, opened.handler());

    SavePanelSpec saveSpec;
    saveSpec.suggestedName = QStringLiteral("untitled");
    Recorder<std::optional<QString>> saved;
    Prompter::showSavePanel(window.get(), saveSpec, saved.handler());
    Recorder<std::optional<QString>> cancelled;
    // Three prompts are now open on one window at the same time. Each keeps its own specification
    // and its own continuation.
    Prompter::showSavePanel(window.get(), saveSpec, cancelled.handler());

    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0]->kind(), Prompter::Kind::OpenPanel);
    EXPECT_EQ(asked[0]->openPanel().selection, PanelSelection::FilesAndFolders);
    EXPECT_TRUE(asked[0]->openPanel().allowsMultiple);
    EXPECT_EQ(asked[0]->openPanel().startFolder, QStringLiteral("/srv"));
    EXPECT_EQ(asked[1]->kind(), Prompter::Kind::SavePanel);
    EXPECT_EQ(asked[1]->savePanel().suggestedName, QStringLiteral("untitled"));

    // Button indexes belong to alerts; the panel refuses one and stays open for the choice that
    // follows.
    EXPECT_FALSE(asked[0]->answer(0));
    // The second path comes back cleaned: "/srv/x/../docs" becomes "/srv/docs".
    EXPECT_TRUE(asked[0]->choose({QStringLiteral("/srv/a.txt"), QStringLiteral("/srv/x/../docs")}));
    // A save panel yields one path, so the first is taken and the second dropped.
    EXPECT_TRUE(asked[1]->choose({QStringLiteral("/srv/notes.txt"), QStringLiteral("/srv/other.txt")}));
    // Choosing nothing is accepted as an answer and means cancel, which a save panel reports as no
    // value.
    EXPECT_TRUE(asked[2]->choose({}));
    settle();

    EXPECT_EQ(opened.calls, 1);
    EXPECT_EQ(opened.last, (QStringList{QStringLiteral("/srv/a.txt"), QStringLiteral("/srv/docs")}));
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(saved.last, std::optional<QString>(QStringLiteral("/srv/notes.txt")));
    EXPECT_EQ(cancelled.calls, 1);
    EXPECT_FALSE(cancelled.last.has_value());
    EXPECT_FALSE(Prompter::hasPrompt(window.get()));
}

// ------------------------------------------------------------ cancel index

struct CancelRow {
    const char* name;
    QStringList buttons;
    // The buttons the alert really shows. It differs from the given list when that is empty, as
    // "OK" is then put in.
    QStringList effective;
    int cancelIndex;
};

void PrintTo(const CancelRow& row, std::ostream* os) { *os << row.name; }

class AlertCancelIndex : public ::testing::TestWithParam<CancelRow> {};

// The cancel index counts within the effective buttons, so it is a valid index even for an alert
// given no buttons.
TEST_P(AlertCancelIndex, IsCancelElseTheLastButton)
{
    AlertSpec spec;
    spec.buttons = GetParam().buttons;
    EXPECT_EQ(spec.effectiveButtons(), GetParam().effective);
    EXPECT_EQ(spec.cancelIndex(), GetParam().cancelIndex);
}

// The first row tells the two rules apart: the title gives 1 where the last button would give 2.
// In the last row "Cancel Upload" is not an exact match, so the last button, index 1, is taken
// rather than 0.
INSTANTIATE_TEST_SUITE_P(Rows, AlertCancelIndex,
    ::testing::Values(
        CancelRow{"cancel_in_the_middle", {"Save", "Cancel", "Don\u2019t Save"}, {"Save", "Cancel", "Don\u2019t Save"}, 1},
        CancelRow{"cancel_last", {"Terminate", "Cancel"}, {"Terminate", "Cancel"}, 1},
        CancelRow{"no_cancel_takes_the_last", {"Reload", "Always Ignore"}, {"Reload", "Always Ignore"}, 1},
        CancelRow{"no_buttons_means_ok", {}, {"OK"}, 0},
        CancelRow{"cancel_is_matched_exactly", {"Cancel Upload", "Retry"}, {"Cancel Upload", "Retry"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ real alerts

class RealAlert : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a script still set, no dialog would be built and the lookups below would find
        // nothing.
        ASSERT_FALSE(Prompter::isScripted());
        window = shownWindow();
    }
    void TearDown() override
    {
        // Destroying the window takes its dialogs along, and settle() then runs what that queued,
        // so that it does not run during the next test.
        window.reset();
        settle();
    }
    // Becomes null once the alert has been deleted, which the tests use to wait for its end. A
    // null window is allowed for, as one test gives its window away.
    QMessageBox* box() const { return window ? window->findChild<QMessageBox*>() : nullptr; }
    std::unique_ptr<QWidget> window;
};

struct ButtonRow {
    const char* name;
    QString title;
    int index;
};

void PrintTo(const ButtonRow& row, std::ostream* os) { *os << row.name; }

// Joins the window fixture with table rows, so each button gets a fresh window and a fresh alert.
class RealAlertButton : public RealAlert, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(RealAlertButton, ClickingAButtonContinuesOnceWithItsIndex)
{
    Recorder<AlertAnswer> answers;
    Prompter::showAlert(window.get(), saveChangesAlert(), answers.handler());
    QMessageBox* dialog = box();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Window modal, so the alert blocks its own window and not the rest of the application.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(Prompter::hasPrompt(window.get()));
    QAbstractButton* button = buttonTitled(dialog, GetParam().title);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The click is delivered directly and no event loop runs in between, so the continuation must
    // have been called during the click.
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last.button, GetParam().index);
    EXPECT_FALSE(answers.last.suppressed);
    EXPECT_FALSE(Prompter::hasPrompt(window.get()));
    // The dialog goes away later than the answer, which is why this has to wait where the count
    // above did not.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return box() == nullptr; }));
    // The window's death would end an open alert with Cancel; here it must add nothing to the
    // answer already given.
    window.reset();
    settle();
    EXPECT_EQ(answers.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, RealAlertButton,
    ::testing::Values(ButtonRow{"first", QStringLiteral("Save"), 0}, ButtonRow{"cancel", QStringLiteral("Cancel"), 1},
        ButtonRow{"third", DontSave, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealAlert, ShowsTheTextsAsPlainTextWithTheStyleIcon)
{
    AlertSpec spec;
    spec.style = AlertStyle::Critical;
    // Holds tags and an ampersand, as a file name may. If Qt took the text for rich text, the tags
    // would vanish and the name would be shown wrongly.
    spec.messageText = QStringLiteral("Move \u201C<b>a&b</b>\u201D to the Trash?");
    spec.informativeText = QStringLiteral("<i>It goes to the Trash.</i>");
    Prompter::showAlert(window.get(), spec, [](const AlertAnswer&) {});
    QMessageBox* dialog = box();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->icon(), QMessageBox::Critical);
    EXPECT_EQ(dialog->text(), spec.messageText);
    EXPECT_EQ(dialog->informativeText(), spec.informativeText);
    const auto labels = dialog->findChildren<QLabel*>();
    int plainLabels = 0;
    for (QLabel* label : labels) {
        if (label->text() == spec.messageText || label->text() == spec.informativeText) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            ++plainLabels;
        }
    }
    // Makes sure that the loop did find both labels; without a match it would check nothing and
    // still pass.
    EXPECT_EQ(plainLabels, 2);
    // An alert without buttons has "OK".
    EXPECT_NE(buttonTitled(dialog, QStringLiteral("OK")), nullptr);
}

TEST_F(RealAlert, TheSuppressionBoxIsReportedWithTheButton)
{
    AlertSpec spec = saveChangesAlert();
    spec.suppressionText = QStringLiteral("Don't ask again");
    Recorder<AlertAnswer> answers;
    Prompter::showAlert(window.get(), spec, answers.handler());
    QMessageBox* dialog = box();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->checkBox(), nullptr);
    EXPECT_EQ(dialog->checkBox()->text(), spec.suppressionText);
    // The box is ticked before the button is clicked, since the click ends the alert and takes the
    // state of the box with it.
    QTest::mouseClick(dialog->checkBox(), Qt::LeftButton);
    QTest::mouseClick(buttonTitled(dialog, QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last.button, 0);
    EXPECT_TRUE(answers.last.suppressed);
}

TEST_F(RealAlert, ReturnChoosesTheFirstButtonAndEscapeChoosesCancel)
{
    Recorder<AlertAnswer> first;
    Prompter::showAlert(window.get(), saveChangesAlert(), first.handler());
    ASSERT_NE(box(), nullptr);
    // The key goes to the dialog and not to a button, so it is the dialog's default button that
    // answers.
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.last.button, 0);
    // The first alert must be gone before the second is shown, because box() returns the first
    // message box it finds and could return the old one.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return box() == nullptr; }));

    Recorder<AlertAnswer> escape;
    AlertSpec spec;
    // Cancel is last here, so Return and Escape would give different answers: 0 and 1.
    spec.buttons = {QStringLiteral("Terminate"), QStringLiteral("Cancel")};
    Prompter::showAlert(window.get(), spec, escape.handler());
    ASSERT_NE(box(), nullptr);
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_EQ(escape.calls, 1);
    EXPECT_EQ(escape.last.button, 1);
}

TEST_F(RealAlert, WithoutADefaultButtonReturnChoosesNothing)
{
    AlertSpec spec;
    spec.buttons = {QStringLiteral("Save Anyway"), QStringLiteral("Reload"), QStringLiteral("Cancel")};
    // For questions where a stray Return must not pick an answer, above all not the first button.
    spec.defaultButton = DefaultButton::None;
    Recorder<AlertAnswer> answers;
    Prompter::showAlert(window.get(), spec, answers.handler());
    QMessageBox* dialog = box();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Return);
    settle();
    EXPECT_EQ(answers.calls, 0);
    EXPECT_TRUE(dialog->isVisible());
    // Shows that Return left the alert in working order: the other buttons still answer, here the
    // second with index 1.
    QTest::mouseClick(buttonTitled(dialog, QStringLiteral("Reload")), Qt::LeftButton);
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last.button, 1);
}

TEST_F(RealAlert, AnAlertThatDiesWithItsClosedWindowEndsOnceWithCancel)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The window will delete itself when closed, so the unique_ptr must give it up or it would be
    // deleted twice. The QPointer turns null when that happens. The fixture's own pointer is empty
    // from here on, so the alert is looked up through the guard.
    QPointer<QWidget> guard = window.release();
    Recorder<AlertAnswer> answers;
    Prompter::showAlert(guard, saveChangesAlert(), answers.handler());
    ASSERT_NE(guard->findChild<QMessageBox*>(), nullptr);
    guard->close();
    // Waits for the deletion first, so that the answer checked next belongs to a window that is
    // really gone.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return guard.isNull(); }));
    ASSERT_TRUE(morwick::test::waitUntil([&] { return answers.calls == 1; }));
    EXPECT_EQ(answers.last.button, 1);
    EXPECT_FALSE(answers.last.suppressed);
    settle();
    EXPECT_EQ(answers.calls, 1);
}

TEST_F(RealAlert, AnAlertWithoutCancelThatDiesWithItsWindowEndsWithTheLastButton)
{
    AlertSpec spec;
    spec.buttons = {QStringLiteral("Reload"), QStringLiteral("Always Ignore")};
    Recorder<AlertAnswer> answers;
    Prompter::showAlert(window.get(), spec, answers.handler());
    ASSERT_NE(box(), nullptr);
    window.reset();
    // The count is still 0 right after the window is destroyed: the continuation waits for the
    // event loop, so it cannot run while the window is half torn down.
    EXPECT_EQ(answers.calls, 0);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return answers.calls == 1; }));
    EXPECT_EQ(answers.last.button, 1);
    EXPECT_FALSE(Prompter::hasApplicationModalPrompt());
}

TEST_F(RealAlert, WithoutAWindowTheAlertIsApplicationModal)
{
    Recorder<AlertAnswer> answers;
    AlertSpec spec;
    spec.buttons = {QStringLiteral("Rename"), QStringLiteral("Cancel")};
    Prompter::showAlert(nullptr, spec, answers.handler());
    QMessageBox* dialog = nullptr;
    // An alert without a window has no parent to search under, so it is looked for among the
    // application's top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<QMessageBox*>(top); candidate && candidate->isVisible())
            dialog = candidate;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(Prompter::hasApplicationModalPrompt());
    // The fixture's window is open too, but the alert does not belong to it and must not be
    // counted as its prompt.
    EXPECT_FALSE(Prompter::hasPrompt(window.get()));
    QPointer<QMessageBox> guard = dialog;
    QTest::mouseClick(buttonTitled(dialog, QStringLiteral("Rename")), Qt::LeftButton);
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last.button, 0);
    EXPECT_FALSE(Prompter::hasApplicationModalPrompt());
    // No parent will delete this dialog, so it has to be deleted after its answer. The guard
    // turning null proves that it was.
    ASSERT_TRUE(morwick::test::waitUntil([&] { return guard.isNull(); }));
}

// ------------------------------------------------------------ real panels

class RealPanel : public RealAlert {
protected:
    void SetUp() override
    {
        // The base class makes the window and checks that no script is set, and must run first.
        // Its TearDown is inherited.
        RealAlert::SetUp();
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    }
    // Finds the first file dialog under the window, so it suits tests with one open panel. The
    // test with two panels counts them itself.
    QFileDialog* panel() const { return window ? window->findChild<QFileDialog*>() : nullptr; }
    void type(QFileDialog* dialog, const QString& text)
    {
        // "fileNameEdit" is the object name inside Qt's own file dialog. A native dialog would
        // have no such widget, so these tests depend on the panel using Qt's.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
    }
    // Cleaned in the same way as the paths the panels return, so that the two compare equal as
    // strings.
    QString path(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }
    QTemporaryDir folder;
};

TEST_F(RealPanel, OpenPanelGivesTheChosenFiles)
{
    OpenPanelSpec spec;
    spec.allowsMultiple = true;
    spec.startFolder = folder.path();
    Recorder<QStringList> chosen;
    Prompter::showOpenPanel(window.get(), spec, chosen.handler());
    QFileDialog* dialog = panel();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), QDir::cleanPath(folder.path()));
    // Qt's file dialog reads several names from one field when each stands in quotes.
    type(dialog, QStringLiteral("\"a.txt\" \"b.txt\""));
    QAbstractButton* open = buttonTitled(dialog, QStringLiteral("Open"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return chosen.calls == 1; }));
    // The paths are full ones and come in the order typed.
    EXPECT_EQ(chosen.last, (QStringList{path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt"))}));
    settle();
    EXPECT_EQ(chosen.calls, 1);
}

TEST_F(RealPanel, OpenPanelOfFilesAndFoldersChoosesAFolderWithTheConfirmButton)
{
    OpenPanelSpec spec;
    spec.selection = PanelSelection::FilesAndFolders;
    spec.allowsMultiple = true;
    spec.startFolder = folder.path();
    spec.prompt = QStringLiteral("Choose");
    spec.message = QStringLiteral("Where should the vault's folder be made?");
    Recorder<QStringList> chosen;
    Prompter::showOpenPanel(window.get(), spec, chosen.handler());
    QFileDialog* dialog = panel();
    ASSERT_NE(dialog, nullptr);
    // The message is shown as the window title, and the prompt as the title of the confirm button,
    // checked next.
    EXPECT_EQ(dialog->windowTitle(), spec.message);
    EXPECT_NE(buttonTitled(dialog, QStringLiteral("Choose")), nullptr);
    // With a folder selected the file dialog titles its button "Open"; that
    // button chooses the folder instead of stepping into it.
    type(dialog, QStringLiteral("sub"));
    QAbstractButton* open = buttonTitled(dialog, QStringLiteral("Open"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return chosen.calls == 1; }));
    EXPECT_EQ(chosen.last, QStringList{path(QStringLiteral("sub"))});
}

TEST_F(RealPanel, FolderPanelChoosesAFolderWithThePrompt)
{
    OpenPanelSpec spec;
    spec.selection = PanelSelection::Folders;
    spec.canCreateFolders = true;
    spec.startFolder = folder.path();
    spec.prompt = QStringLiteral("Choose");
    Recorder<QStringList> chosen;
    Prompter::showOpenPanel(window.get(), spec, chosen.handler());
    QFileDialog* dialog = panel();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    // The ReadOnly option turns off making folders in the dialog, so it must be off when the
    // specification allows that.
    EXPECT_FALSE(dialog->testOption(QFileDialog::ReadOnly));
    type(dialog, QStringLiteral("sub"));
    // In folder mode the button keeps its prompt with a folder named in the field, unlike in the
    // panel for files and folders.
    QAbstractButton* choose = buttonTitled(dialog, QStringLiteral("Choose"));
    ASSERT_NE(choose, nullptr);
    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return chosen.calls == 1; }));
    EXPECT_EQ(chosen.last, QStringList{path(QStringLiteral("sub"))});
}

TEST_F(RealPanel, ACancelledOpenPanelGivesNothing)
{
    Recorder<QStringList> chosen;
    // A marker that the continuation must overwrite: an empty list afterwards can only have come
    // from the panel.
    chosen.last = {QStringLiteral("not called")};
    Prompter::showOpenPanel(window.get(), OpenPanelSpec{}, chosen.handler());
    ASSERT_NE(panel(), nullptr);
    // A default specification does not let the user make folders, so the dialog is read-only.
    EXPECT_TRUE(panel()->testOption(QFileDialog::ReadOnly));
    QTest::mouseClick(buttonTitled(panel(), QStringLiteral("Cancel")), Qt::LeftButton);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return chosen.calls == 1; }));
    EXPECT_TRUE(chosen.last.isEmpty());
}

TEST_F(RealPanel, SavePanelProposesTheNameAndGivesThePath)
{
    SavePanelSpec spec;
    spec.suggestedName = QStringLiteral("untitled");
    spec.startFolder = folder.path();
    Recorder<std::optional<QString>> chosen;
    Prompter::showSavePanel(window.get(), spec, chosen.handler());
    QFileDialog* dialog = panel();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // The suggested name is in the field before anything is typed, so clicking Save at once
    // accepts it.
    EXPECT_EQ(edit->text(), QStringLiteral("untitled"));
    QTest::mouseClick(buttonTitled(dialog, QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return chosen.calls == 1; }));
    // The name comes back as suggested, with no extension added. The file need not exist.
    EXPECT_EQ(chosen.last, std::optional<QString>(path(QStringLiteral("untitled"))));
}

TEST_F(RealPanel, ACancelledSavePanelGivesNothing)
{
    Recorder<std::optional<QString>> chosen;
    // Starts with a value, so that having none afterwards shows a real cancel answer and not the
    // recorder's default.
    chosen.last = QStringLiteral("not called");
    Prompter::showSavePanel(window.get(), SavePanelSpec{QStringLiteral("x.txt"), folder.path()}, chosen.handler());
    ASSERT_NE(panel(), nullptr);
    QTest::mouseClick(buttonTitled(panel(), QStringLiteral("Cancel")), Qt::LeftButton);
    ASSERT_TRUE(morwick::test::waitUntil([&] { return chosen.calls == 1; }));
    EXPECT_FALSE(chosen.last.has_value());
}

TEST_F(RealPanel, APanelThatDiesWithItsWindowEndsOnceWithNothing)
{
    Recorder<std::optional<QString>> saved;
    saved.last = QStringLiteral("not called");
    Prompter::showSavePanel(window.get(), SavePanelSpec{QStringLiteral("x.txt"), folder.path()}, saved.handler());
    Recorder<QStringList> opened;
    opened.last = {QStringLiteral("not called")};
    Prompter::showOpenPanel(window.get(), OpenPanelSpec{}, opened.handler());
    // Both panels are alive under the same window, so its death has to end two prompts, each with
    // its own continuation.
    EXPECT_EQ(window->findChildren<QFileDialog*>().size(), 2);
    window.reset();
    ASSERT_TRUE(morwick::test::waitUntil([&] { return saved.calls == 1; }));
    ASSERT_TRUE(morwick::test::waitUntil([&] { return opened.calls == 1; }));
    // Each kind has its own form of nothing: no value for the save panel and an empty list for the
    // open panel. Both replace the markers set above.
    EXPECT_FALSE(saved.last.has_value());
    EXPECT_TRUE(opened.last.isEmpty());
    settle();
    // Counted again after more events have run, to catch a second continuation from either panel.
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(opened.calls, 1);
}

} // namespace

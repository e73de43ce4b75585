/*
 * Drives the rename prompt in two ways. Most tests go through a script set on Prompter, which
 * catches the pending alert so that its wording can be checked and an answer given. The last test
 * works on the real QInputDialog with key presses. Either way an Outcome gathers what the two
 * callbacks report, and the text is expected back exactly as typed; tidying it is checked as a
 * separate step.
 */
#include "terminal/RenameTerminalTabPrompt.h"

#include "platform/Prompter.h"
#include "support/Wait.h"
#include "terminal/TerminalSessionHelpers.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace morwick;
using morwick::test::waitUntil;

namespace {

struct Outcome {
    // A count, not a flag, so that a second dismissal fails the tests.
    int dismissed = 0;
    // Stays empty on Cancel, which keeps that apart from a text that was accepted but blank.
    std::optional<QString> completed;
};

class RenamePrompt : public testing::Test {
protected:
    // The script set in run() refers to a local of run(), so it must not stay installed after the
    // test.
    void TearDown() override { Prompter::setScript({}); }

    // Presents a prompt and answers it through the script.
    Outcome run(QWidget* window, const std::optional<QString>& custom,
        const std::function<void(Prompter::Pending&)>& answer)
    {
        Outcome outcome;
        std::shared_ptr<Prompter::Pending> asked;
        // Has to be set before present(). The shared pointer keeps the pending alert alive once
        // the script has returned.
        Prompter::setScript([&](const std::shared_ptr<Prompter::Pending>& pending) { asked = pending; });
        RenameTerminalTabPrompt prompt(custom, QStringLiteral("bash 2"));
        prompt.present(window, [&] { ++outcome.dismissed; }, [&](const QString& text) { outcome.completed = text; });
        EXPECT_TRUE(asked);
        // The check above does not stop the function, so a missing alert has to be caught here
        // before it is dereferenced.
        if (!asked)
            return outcome;
        const AlertSpec& spec = asked->alert();
        EXPECT_EQ(spec.messageText, QStringLiteral("Rename Terminal Tab"));
        EXPECT_EQ(spec.informativeText, QStringLiteral("Leave empty to use the automatic title."));
        EXPECT_EQ(spec.buttons, (QStringList{QStringLiteral("Rename"), QStringLiteral("Cancel")}));
        EXPECT_TRUE(spec.textField);
        EXPECT_EQ(spec.textField->text, custom.value_or(QString()));
        EXPECT_EQ(spec.textField->placeholder, QStringLiteral("bash 2"));
        answer(*asked);
        // Both callbacks write to locals of this function, so it waits for the dismissal before it
        // returns. The text must have come by then, since nothing waits for it.
        EXPECT_TRUE(waitUntil([&] { return outcome.dismissed > 0; }));
        return outcome;
    }
};

TEST_F(RenamePrompt, RenameHandsOverTheTextThenDismisses)
{
    QWidget window;
    const Outcome outcome = run(&window, QStringLiteral("logs"),
        [](Prompter::Pending& p) { p.answerButtonWithText(QStringLiteral("Rename"), QStringLiteral("  build   logs ")); });
    EXPECT_EQ(outcome.completed, QStringLiteral("  build   logs "));
    EXPECT_EQ(outcome.dismissed, 1);
    // Normalizing trims the ends and makes one space of the inner three.
    EXPECT_EQ(TerminalSessionHelpers::normalizedCustomTitle(outcome.completed), QStringLiteral("build logs"));
}

TEST_F(RenamePrompt, CancelOnlyDismisses)
{
    QWidget window;
    const Outcome outcome = run(&window, std::nullopt, [](Prompter::Pending& p) { p.answerButton(QStringLiteral("Cancel")); });
    EXPECT_EQ(outcome.completed, std::nullopt);
    EXPECT_EQ(outcome.dismissed, 1);
}

TEST_F(RenamePrompt, WithoutAWindowTheSameAlertIsApplicationModal)
{
    const Outcome outcome = run(nullptr, std::nullopt,
        [](Prompter::Pending& p) {
            EXPECT_TRUE(p.isApplicationModal());
            p.answerButtonWithText(QStringLiteral("Rename"), QStringLiteral("   "));
        });
    EXPECT_EQ(outcome.completed, QStringLiteral("   "));
    // Three spaces are a valid answer to the prompt, but normalize to no custom title.
    EXPECT_EQ(TerminalSessionHelpers::normalizedCustomTitle(outcome.completed), std::nullopt);
}

TEST_F(RenamePrompt, TheRealSheetStartsWithTheNameSelectedAndReturnRenames)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    Outcome outcome;
    RenameTerminalTabPrompt prompt(QStringLiteral("logs"), QStringLiteral("bash 2"));
    prompt.present(&window, [&] { ++outcome.dismissed; }, [&](const QString& text) { outcome.completed = text; });
    QInputDialog* dialog = window.findChild<QInputDialog*>();
    ASSERT_TRUE(dialog);
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("logs"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("logs"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("bash 2"));
    // With all of "logs" selected, typing replaces it; otherwise the result would hold both names.
    QTest::keyClicks(field, QStringLiteral("server"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return outcome.dismissed == 1; }));
    EXPECT_EQ(outcome.completed, QStringLiteral("server"));
}

} // namespace

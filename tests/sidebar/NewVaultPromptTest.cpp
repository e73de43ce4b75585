// The New Vault prompt with scripted alerts: creating, failing and asking
// again with the typed name kept, browsing for the place; and the rules of
// making a vault folder.

#include "core/FileOperationError.h"
#include "platform/Prompter.h"
#include "sidebar/NewVaultPrompt.h"
#include "sidebar/VaultLocation.h"
#include "sidebar/VaultStore.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace morwick {
namespace {

// While the script is set, each prompt lands in a queue, and the test answers it by hand through
// the Pending object. Tests take prompts in the order they were raised, with nextPrompt.
class NewVault : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The script captures this fixture, so TearDown has to take it away again before the
        // fixture is destroyed.
        Prompter::setScript([this](const std::shared_ptr<Prompter::Pending>& pending) { prompts.push_back(pending); });
    }

    void TearDown() override
    {
        prompts.clear();
        Prompter::setScript({});
    }

    // Gives the oldest prompt that is still unanswered and removes it from the queue, so a later
    // call returns the one raised after it. The result is null when none turned up during the
    // wait, which is why callers assert on it first.
    std::shared_ptr<Prompter::Pending> nextPrompt()
    {
        test::waitUntil([this] {
            // Prompts answered in the meantime are dropped here, otherwise a test could be handed
            // one that is already finished.
            while (!prompts.empty() && prompts.front()->isAnswered())
                prompts.pop_front();
            return !prompts.empty();
        });
        if (prompts.empty())
            return nullptr;
        std::shared_ptr<Prompter::Pending> pending = prompts.front();
        prompts.pop_front();
        return pending;
    }

    // In the test's own home: the location line shows it as a short "~/"
    // path, which the alert never elides, wherever the temporary folder is.
    QTemporaryDir folder{QDir::homePath() + QStringLiteral("/vaults-XXXXXX")};
    std::deque<std::shared_ptr<Prompter::Pending>> prompts;
};

TEST_F(NewVault, TheAlertAsksForANameAndShowsWhereTheFolderGoes)
{
    // The shelf folder is never created, and the location line must show the planned path all the
    // same.
    NewVaultPrompt prompt(folder.filePath(QStringLiteral("shelf")));
    prompt.present(nullptr, {});
    std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isApplicationModal());
    EXPECT_EQ(alert->alert().messageText, QStringLiteral("New Vault"));
    EXPECT_EQ(alert->alert().informativeText,
              QStringLiteral("Morwick makes a folder with this name and opens it as a vault."));
    EXPECT_EQ(alert->alert().effectiveButtons(), (QStringList{"Create", "Cancel"}));
    ASSERT_TRUE(alert->alert().textField);
    EXPECT_EQ(alert->alert().textField->placeholder, QStringLiteral("Vault name"));
    ASSERT_TRUE(alert->alert().choiceLine);
    EXPECT_EQ(alert->alert().choiceLine->fieldLabel, QStringLiteral("Name"));
    EXPECT_EQ(alert->alert().choiceLine->label, QStringLiteral("Location"));
    EXPECT_EQ(alert->alert().choiceLine->buttonTitle, QStringLiteral("Browse\u2026"));
    EXPECT_EQ(alert->choiceText(), VaultLocation::display(folder.filePath(QStringLiteral("shelf")), QDir::homePath()));
    alert->cancel();
}

TEST_F(NewVault, AFailedNameShowsTheErrorThenThePromptAgainWithTheNameKept)
{
    // A folder called Work is already there, so the first Create has to fail.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Work")));
    NewVaultPrompt prompt(folder.path());
    std::optional<QString> created;
    prompt.present(nullptr, [&created](const QString& path) { created = path; });

    std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    // The spaces matter. The error below names the trimmed “Work”, while the prompt that follows
    // must hold the text exactly as typed, spaces included.
    ASSERT_TRUE(alert->answerButtonWithText(QStringLiteral("Create"), QStringLiteral("  Work ")));
    std::shared_ptr<Prompter::Pending> error = nextPrompt();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->alert().messageText, QStringLiteral("\u201cWork\u201d already exists in ")
                                              + VaultLocation::display(folder.path(), QDir::homePath())
                                              + QStringLiteral("."));
    EXPECT_EQ(error->alert().informativeText,
              QStringLiteral("Use Add Folder as Vault\u2026 to keep a folder you already have."));
    EXPECT_EQ(error->alert().effectiveButtons(), QStringList{"OK"});
    // The completion sets this value, so it being empty shows that a failed attempt does not
    // report a path.
    EXPECT_FALSE(created);
    // Index 0 is the OK button, the only one on the error. The name prompt comes back after this
    // answer.
    error->answer(0);

    std::shared_ptr<Prompter::Pending> again = nextPrompt();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->alert().messageText, QStringLiteral("New Vault"));
    EXPECT_EQ(again->alert().textField->text, QStringLiteral("  Work "));
    EXPECT_EQ(again->choiceText(), VaultLocation::display(folder.path(), QDir::homePath()));

    // An empty name fails too, and then a good one is made.
    ASSERT_TRUE(again->answerButtonWithText(QStringLiteral("Create"), QStringLiteral("   ")));
    // Three spaces trim to nothing, which gives the message for a missing name and not the one for
    // a folder that exists.
    error = nextPrompt();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->alert().messageText, QStringLiteral("Give the vault a name."));
    error->answer(0);
    again = nextPrompt();
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->answerButtonWithText(QStringLiteral("Create"), QStringLiteral(" Notes ")));
    // Completion may arrive after the answer call has returned, so the test waits before it reads
    // the path.
    ASSERT_EVENTUALLY(created.has_value());
    EXPECT_EQ(*created, folder.filePath(QStringLiteral("Notes")));
    EXPECT_TRUE(QFileInfo(*created).isDir());
    // Creating also records the vault in the store, and the two failed attempts must have left no
    // entry there.
    EXPECT_EQ(VaultStore::vaults(), QList<Vault>{Vault{*created}});
}

TEST_F(NewVault, CancelMakesNothing)
{
    NewVaultPrompt prompt(folder.path());
    bool completed = false;
    prompt.present(nullptr, [&completed](const QString&) { completed = true; });
    std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    // A name is passed along with Cancel, so the checks below show that typed text alone creates
    // nothing.
    alert->answerButtonWithText(QStringLiteral("Cancel"), QStringLiteral("Ideas"));
    // Events already queued get to run first; without this a late completion or folder could slip
    // past the checks that nothing happened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Ideas"))));
    // Cancelling must not raise an error or ask again.
    EXPECT_TRUE(prompts.empty());
}

TEST_F(NewVault, BrowseOpensAtTheNearestFolderAndMovesTheLocation)
{
    // Neither “not” nor “not/yet” exists, so the nearest existing folder is the temporary one, and
    // the chooser is expected to start there.
    const QString planned = folder.filePath(QStringLiteral("not/yet"));
    NewVaultPrompt prompt(planned);
    std::optional<QString> created;
    prompt.present(nullptr, [&created](const QString& path) { created = path; });
    std::shared_ptr<Prompter::Pending> alert = nextPrompt();
    ASSERT_TRUE(alert);
    // Browse leaves the name alert pending: the chooser arrives as a second prompt, and the same
    // alert object is used again further down.
    ASSERT_TRUE(alert->pressChoiceButton());
    std::shared_ptr<Prompter::Pending> chooser = nextPrompt();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->kind(), Prompter::Kind::OpenPanel);
    EXPECT_EQ(chooser->openPanel().selection, PanelSelection::Folders);
    EXPECT_TRUE(chooser->openPanel().canCreateFolders);
    EXPECT_EQ(chooser->openPanel().startFolder, folder.path());
    EXPECT_EQ(chooser->openPanel().prompt, QStringLiteral("Choose"));
    EXPECT_EQ(chooser->openPanel().message, QStringLiteral("Where should the vault\u2019s folder be made?"));
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    chooser->choose({elsewhere});
    // The choice has to reach both the prompt's own location and the line shown in the alert that
    // is still open. The first decides where the vault is made and the second is what the user
    // sees.
    EXPECT_EQ(prompt.location(), elsewhere);
    EXPECT_EQ(alert->choiceText(), VaultLocation::display(elsewhere, QDir::homePath()));
    alert->answerButtonWithText(QStringLiteral("Create"), QStringLiteral("Inbox"));
    ASSERT_EVENTUALLY(created.has_value());
    EXPECT_EQ(*created, elsewhere + QStringLiteral("/Inbox"));
}

// The real alert, not scripted: its rows, and Create answering with the
// typed name. With MORWICK_NEW_VAULT_SCREENSHOT set to a path, the alert's
// picture is written there for a person to look at.
TEST_F(NewVault, TheRealAlertShowsTheNameFieldAndTheLocationLine)
{
    // Undoes what SetUp did, so the alert appears as a real dialog. It never enters the queue, and
    // the test has to look for it among the top-level widgets.
    Prompter::setScript({});
    NewVaultPrompt prompt(folder.path());
    std::optional<QString> created;
    prompt.present(nullptr, [&created](const QString& path) { created = path; });
    QDialog* dialog = nullptr;
    // The lambda is called within the condition, so each evaluation searches the widgets afresh
    // and leaves the visible dialog it found in the outer pointer.
    ASSERT_EVENTUALLY([&dialog] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(widget); d && d->isVisible())
                dialog = d;
        }
        return dialog != nullptr;
    }());
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Vault name"));
    QStringList labels;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("New Vault")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Name")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Location")));
    EXPECT_TRUE(labels.contains(VaultLocation::display(folder.path(), QDir::homePath())));
    QStringList buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Browse\u2026")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Create")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancel")));
    field->setText(QStringLiteral("Sketches"));
    if (const QByteArray path = qgetenv("MORWICK_NEW_VAULT_SCREENSHOT"); !path.isEmpty())
        dialog->grab().save(QString::fromLocal8Bit(path));
    // Accepting the dialog stands for pressing Create, and the name comes from the text set in the
    // field just above.
    dialog->accept();
    ASSERT_EVENTUALLY(created.has_value());
    EXPECT_EQ(*created, folder.filePath(QStringLiteral("Sketches")));
}

// Neither Documents nor Morwick exists in the temporary folder, so one call has to make three
// levels.
TEST_F(NewVault, MakingAVaultMakesTheMissingParentsToo)
{
    const QString parent = folder.filePath(QStringLiteral("Documents/Morwick"));
    EXPECT_EQ(VaultStore::createVault(QStringLiteral("First"), parent), parent + QStringLiteral("/First"));
    EXPECT_TRUE(QFileInfo(parent + QStringLiteral("/First")).isDir());
}

// One refused name and the full message it must give. Both are UTF-8 bytes and are converted
// before use, since the messages hold curly quotes.
struct BadName {
    const char* name;
    const char* message;
};

// Calls the store directly, so it needs neither the prompt script nor the NewVault fixture.
class VaultNames : public ::testing::TestWithParam<BadName> {};

TEST_P(VaultNames, AreRefusedWithTheirMessageAndNothingIsMade)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    try {
        VaultStore::createVault(QString::fromUtf8(GetParam().name), folder.path());
        // Reached only when nothing was thrown. FAIL also returns from the test body, so the
        // checks after the catch run for refused names only.
        FAIL() << "accepted " << GetParam().name;
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(GetParam().message));
        EXPECT_TRUE(error.recoverySuggestion().isEmpty());
    }
    // Hidden entries are asked for explicitly. Without that flag a folder made for the “.hidden”
    // row would not be counted and the check would pass.
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(VaultStore::vaults().isEmpty());
}

// Blank and empty names share one message because spaces are trimmed. The other two rows cover a
// leading dot and a slash, which would name a folder inside another.
INSTANTIATE_TEST_SUITE_P(Rows, VaultNames,
                         ::testing::Values(BadName{"   ", "Give the vault a name."},
                                           BadName{"", "Give the vault a name."},
                                           BadName{".hidden", "\u201c.hidden\u201d isn\u2019t a name a folder can have."},
                                           BadName{"a/b", "\u201ca/b\u201d isn\u2019t a name a folder can have."}));

} // namespace
} // namespace morwick

/*
 * Installs and removes the shell command as a symbolic link in a temporary bin folder, first
 * through CLIInstaller itself, then through AppDelegate and the alerts it shows. The fixture makes
 * a new installer for each call, so a status is read from what the folder holds and not from an
 * earlier object. The tests that go through AppDelegate first give it an installer for the
 * temporary folder, then let a Prompter script record the alerts and answer them as the user
 * would. Installing there doesn't finish within the call, so those tests wait for the number of
 * alerts to grow.
 */
#include "app/CLIInstaller.h"

#include "app/AppDelegate.h"
#include "app/ShellCommandToggle.h"
#include "platform/Prompter.h"
#include "platform/commands/MenuItem.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using namespace morwick;
using StatusKind = CLIInstaller::Status::Kind;

namespace {

// A temporary application folder with its script, and a bin folder.
class ShellCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("app"));
        shim = root.filePath(QStringLiteral("app/morwick.sh"));
        writeScript(shim);
        // Only named, not created: install has to make the folder itself, and the failure tests
        // check that it is still absent.
        bin = root.filePath(QStringLiteral("bin"));
    }

    static void writeScript(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // The owner's execute bit matters, as install refuses a script without it.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    CLIInstaller installer() const { return CLIInstaller(bin, shim); }
    QString link() const { return bin + QStringLiteral("/morwick"); }

    QTemporaryDir root;
    QString shim;
    QString bin;
};

} // namespace

TEST_F(ShellCommand, InstallLinksTheScriptAndUninstallRemovesIt)
{
    // A bin folder that doesn't exist yet counts as not installed, not as an error.
    EXPECT_EQ(installer().status(), (CLIInstaller::Status{StatusKind::notInstalled, {}}));
    ASSERT_EQ(installer().install(), std::nullopt);
    EXPECT_EQ(QFileInfo(link()).symLinkTarget(), shim);
    EXPECT_EQ(installer().status().kind, StatusKind::installed);
    // Nothing but the link is left in the bin folder.
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("morwick")});
    ASSERT_EQ(installer().uninstall(), std::nullopt);
    // Asks for the link itself, since exists() follows links and would also say no for a link left
    // dangling.
    EXPECT_FALSE(QFileInfo(link()).isSymLink());
    EXPECT_EQ(installer().status().kind, StatusKind::notInstalled);
    EXPECT_EQ(installer().uninstall(), std::nullopt) << "nothing there is success";
}

TEST_F(ShellCommand, SomethingElseAtThePathIsNamedAndReplaced)
{
    QDir().mkpath(bin);
    writeScript(link());
    // A plain file has no target, so the status carries the path of the file itself. Install then
    // replaces it without a question; asking is left to the menu command.
    EXPECT_EQ(installer().status(), (CLIInstaller::Status{StatusKind::installedElsewhere, link()}));
    ASSERT_EQ(installer().install(), std::nullopt);
    EXPECT_EQ(installer().status().kind, StatusKind::installed);
}

TEST_F(ShellCommand, ALinkToAnotherCopyIsInstalledElsewhereWithItsTarget)
{
    QDir(root.path()).mkpath(QStringLiteral("other"));
    const QString otherShim = root.filePath(QStringLiteral("other/morwick.sh"));
    writeScript(otherShim);
    QDir().mkpath(bin);
    ASSERT_TRUE(QFile::link(otherShim, link()));
    EXPECT_EQ(installer().status(), (CLIInstaller::Status{StatusKind::installedElsewhere, otherShim}));
    // The static form takes the link's own path instead of the folder, and reports the target even
    // with no script to compare it with.
    EXPECT_EQ(CLIInstaller::status(link(), std::nullopt), (CLIInstaller::Status{StatusKind::installedElsewhere, otherShim}));
}

TEST_F(ShellCommand, ARelativeLinkIsResolvedAgainstTheBinFolder)
{
    QDir().mkpath(bin);
    // Made with the system call so that the relative text is stored as it stands. From the bin
    // folder, ../app/morwick.sh leads to the fixture's script.
    ASSERT_EQ(::symlink("../app/morwick.sh", QFile::encodeName(link()).constData()), 0);
    EXPECT_EQ(installer().status().kind, StatusKind::installed);
}

TEST_F(ShellCommand, ADanglingLinkIsInstalledElsewhere)
{
    QDir().mkpath(bin);
    ASSERT_EQ(::symlink("/nonexistent/morwick.sh", QFile::encodeName(link()).constData()), 0);
    // The target is reported although nothing exists there, so the link has to be read and not
    // followed.
    EXPECT_EQ(installer().status(), (CLIInstaller::Status{StatusKind::installedElsewhere, QStringLiteral("/nonexistent/morwick.sh")}));
}

TEST_F(ShellCommand, AMissingOrNonExecutableScriptFailsBeforeAnyChange)
{
    const CLIInstaller::Outcome missing = CLIInstaller(bin, std::nullopt).install();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, CLIInstaller::InstallError::Kind::shimMissing);
    EXPECT_EQ(missing->description(), QStringLiteral("The morwick command is missing from the Morwick installation."));
    // The script is there again for this half, but without its execute bit. That the bin folder is
    // still absent afterwards shows that both refusals come before it is made.
    QFile(shim).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(installer().install());
    EXPECT_FALSE(QFileInfo::exists(bin));
}

TEST_F(ShellCommand, AFolderInTheWayIsAReportedFailure)
{
    // Makes a folder named morwick with another inside it, which a link can't simply replace. The
    // failed install has to leave just that folder, with no half-made link beside it.
    QDir().mkpath(link() + QStringLiteral("/inside"));
    const CLIInstaller::Outcome outcome = installer().install();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, CLIInstaller::InstallError::Kind::failed);
    EXPECT_TRUE(outcome->description().contains(link()));
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("morwick")});
}

TEST_F(ShellCommand, PerformRunsTheWorkAwayAndReportsOnTheMainThread)
{
    // An optional in an optional: the outer one tells whether the report has come, the inner one
    // holds the error. With a single one, success (nullopt) would look like still waiting.
    std::optional<CLIInstaller::Outcome> result;
    QObject context;
    const CLIInstaller copy = installer();
    CLIInstaller::perform([copy] { return copy.install(); }, &context,
                          [&result](const CLIInstaller::Outcome& outcome) { result = outcome; });
    ASSERT_EVENTUALLY_WITHIN(result.has_value(), 30000);
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(installer().status().kind, StatusKind::installed);
}

TEST_F(ShellCommand, TheMenuItemAsksInstallsAndThenOffersToUninstall)
{
    AppDelegate delegate;
    delegate.shellCommand().setCLIInstaller(installer());
    MenuItem item(QString(), QStringLiteral("toggleShellCommand:"));
    ASSERT_TRUE(delegate.validate(&item));
    // The title comes from validate, which sets it by the current status, so it is called again
    // after the install.
    EXPECT_EQ(item.text(), QStringLiteral("Install ‘morwick’ Command in PATH…"));

    QList<AlertSpec> alerts;
    Prompter::setScript([&alerts](const std::shared_ptr<Prompter::Pending>& pending) {
        alerts << pending->alert();
        // Button 0 is Install in the first question. The list keeps growing over both runs:
        // question and result make 2 alerts, the uninstall's pair makes 4.
        pending->answer(0);
    });
    delegate.perform(QStringLiteral("toggleShellCommand:"), &item);
    ASSERT_EVENTUALLY_WITHIN(alerts.size() == 2, 30000);
    EXPECT_EQ(alerts[0].messageText, QStringLiteral("Install the ‘morwick’ command in ") + bin + QLatin1Char('?'));
    EXPECT_EQ(alerts[0].buttons, (QStringList{QStringLiteral("Install"), QStringLiteral("Cancel")}));
    EXPECT_EQ(alerts[1].messageText, QStringLiteral("The ‘morwick’ command is installed."));
    EXPECT_EQ(alerts[1].informativeText, QStringLiteral("Run `morwick --help` in a terminal to see what it takes."));
    ASSERT_TRUE(delegate.validate(&item));
    EXPECT_EQ(item.text(), QStringLiteral("Uninstall ‘morwick’ Command from PATH"));

    delegate.perform(QStringLiteral("toggleShellCommand:"), &item);
    ASSERT_EVENTUALLY_WITHIN(alerts.size() == 4, 30000);
    // The script holds a reference to the local list, so it is cleared before the list goes out of
    // scope.
    Prompter::setScript({});
    EXPECT_EQ(alerts[2].messageText, QStringLiteral("Remove the ‘morwick’ command from ") + bin + QLatin1Char('?'));
    EXPECT_EQ(alerts[2].style, AlertStyle::Warning);
    EXPECT_EQ(alerts[3].messageText, QStringLiteral("The ‘morwick’ command is removed."));
    EXPECT_EQ(installer().status().kind, StatusKind::notInstalled);
}

TEST_F(ShellCommand, CancellingChangesNothingAndAFailureIsShown)
{
    AppDelegate delegate;
    delegate.shellCommand().setCLIInstaller(CLIInstaller(bin, std::nullopt));
    QList<AlertSpec> alerts;
    Prompter::setScript([&alerts](const std::shared_ptr<Prompter::Pending>& pending) {
        alerts << pending->alert();
        // The alert is appended before it is answered, so a size of 1 means the first question,
        // which is cancelled.
        pending->answerButton(alerts.size() == 1 ? QStringLiteral("Cancel") : QStringLiteral("Install"));
    });
    delegate.shellCommand().toggleShellCommand();
    // Cancelled: no work starts, so the next alert is the next question.
    ASSERT_EVENTUALLY(alerts.size() == 1);
    // Gives a wrongly started install the chance to show its alert before the count is checked
    // again.
    morwick::test::runQueuedEvents(2);
    ASSERT_EQ(alerts.size(), 1);
    Prompter::setScript([&alerts](const std::shared_ptr<Prompter::Pending>& pending) {
        alerts << pending->alert();
        pending->answer(0);
    });
    delegate.shellCommand().toggleShellCommand();
    // Three in all: the cancelled question, the second question and the failure. The question is
    // asked even though the script is missing, and the error appears only once the user agrees.
    ASSERT_EVENTUALLY_WITHIN(alerts.size() == 3, 30000);
    Prompter::setScript({});
    EXPECT_EQ(alerts[2].messageText, QStringLiteral("Morwick couldn’t install the ‘morwick’ command."));
    EXPECT_EQ(alerts[2].informativeText, QStringLiteral("The morwick command is missing from the Morwick installation."));
    EXPECT_FALSE(QFileInfo::exists(bin));
}

TEST_F(ShellCommand, TheInstallQuestionNamesWhatItWillReplace)
{
    QDir().mkpath(bin);
    writeScript(link());
    AppDelegate delegate;
    delegate.shellCommand().setCLIInstaller(installer());
    QList<AlertSpec> alerts;
    Prompter::setScript([&alerts](const std::shared_ptr<Prompter::Pending>& pending) {
        alerts << pending->alert();
        pending->answerButton(QStringLiteral("Cancel"));
    });
    delegate.shellCommand().toggleShellCommand();
    Prompter::setScript({});
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].informativeText.contains(QStringLiteral("It replaces what is at ") + link() + QStringLiteral(" now.")))
        << qPrintable(alerts[0].informativeText);
    // Cancelled, so the file that was in the way is still there.
    EXPECT_EQ(installer().status().kind, StatusKind::installedElsewhere);
}

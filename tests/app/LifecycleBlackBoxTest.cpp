// Black-box lifecycle: the real application started, quit, signalled and
// started again on a private X server; each case ends with the unsaved text
// still reachable or the process gone, as the user would check it.

#include "RealApplication.h"


#include <csignal>

namespace {

using namespace morwick::test;

class Lifecycle;

struct LifecycleCase {
    const char* name;
    void (Lifecycle::*run)();
};

class Lifecycle : public RealApplicationWithInput, public testing::WithParamInterface<LifecycleCase> {
public:
    void launchWithAFileAfterASessionWithUnsavedText();
    void closeTabThenWindowThenRelaunch();
    void hangUpAfterTyping();
    void secondProcessBesideAStoppedOne();

protected:
    void TearDown() override
    {
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished(10000);
        }
        RealApplicationWithInput::TearDown();
    }

    // Clicks into the window titled `title` and presses the key there.
    bool pressIn(const QString& title, unsigned long key, std::initializer_list<unsigned long> modifiers)
    {
        std::optional<WindowOnScreen> window;
        if (!waitUntil([&] { return (window = viewableWindowTitled(environment, title)).has_value(); }, 30000))
            return false;
        input->click(window->geometry.center().x(), window->geometry.center().y());
        input->press(key, modifiers);
        return true;
    }

    bool ends(QProcess& process) { return process.waitForFinished(60000) || process.state() == QProcess::NotRunning; }

    // Presses Ctrl+Q in the window titled `title` until the application
    // ends: on a loaded machine a key sent while the window still takes the
    // click can go astray, and a second Ctrl+Q during a quit changes nothing.
    bool quitFrom(const QString& title)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (application.state() == QProcess::NotRunning)
                return true;
            if (const std::optional<WindowOnScreen> window = viewableWindowTitled(environment, title)) {
                input->click(window->geometry.center().x(), window->geometry.center().y());
                input->press('q', {controlKey});
            }
            if (application.waitForFinished(15000) || application.state() == QProcess::NotRunning)
                return true;
        }
        return false;
    }

    void signal(QProcess& process, int number) { ::kill(pid_t(process.processId()), number); }

    void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const QString line = QStringLiteral("kept until dropped");
    QProcess second;
};

void Lifecycle::launchWithAFileAfterASessionWithUnsavedText()
{
    ASSERT_TRUE(startAndType(*input, line)) << "the typed keys never reached the editor";
    ASSERT_TRUE(sessionHolds(line));
    ASSERT_TRUE(quitFrom(edited(line)));

    // As the desktop file's %F starts it: with a file.
    const QString notes = home.path() + QStringLiteral("/notes.txt");
    write(notes, "notes\n");
    start({notes});
    ASSERT_TRUE(waitUntil([&] { return isViewable(environment, QStringLiteral("notes.txt")); }, 30000));
    ASSERT_TRUE(quitFrom(QStringLiteral("notes.txt")));
    EXPECT_EQ(application.exitCode(), 0);
    EXPECT_TRUE(savedSessionHolds(sessionFolder, line)) << "the unsaved text is gone after the launch with a file";
}

void Lifecycle::closeTabThenWindowThenRelaunch()
{
    ASSERT_TRUE(startAndType(*input, line)) << "the typed keys never reached the editor";
    ASSERT_TRUE(pressIn(edited(line), 'w', {controlKey})); // the tab closes, its text kept
    ASSERT_TRUE(pressIn(QStringLiteral("Morwick"), 'w', {controlKey})); // the window closes
    ASSERT_TRUE(waitUntil([&] { return !isViewable(environment, QStringLiteral("Morwick")); }, 30000));
    application.terminate();
    ASSERT_TRUE(ends(application));
    ASSERT_TRUE(savedSessionHolds(sessionFolder, line)) << "the closed tab's text is not in the saved session";

    start();
    // Reopen Closed Tab; keys sent while the first window still settles may
    // go astray, and a press too many only reports that nothing is left.
    bool reopened = false;
    for (int attempt = 0; attempt < 3 && !reopened; ++attempt) {
        ASSERT_TRUE(pressIn(QStringLiteral("untitled"), 't', {controlKey, shiftKey}));
        reopened = waitUntil([&] { return bool(windowTitled(environment, edited(line))); }, 10000);
    }
    EXPECT_TRUE(reopened) << "the closed tab's text did not reopen";
}

void Lifecycle::hangUpAfterTyping()
{
    ASSERT_TRUE(startAndType(*input, line)) << "the typed keys never reached the editor";
    // At once, while the autosave's countdown still runs: the hang-up
    // itself must keep the text.
    signal(application, SIGHUP);
    ASSERT_TRUE(ends(application));
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);

    start();
    EXPECT_TRUE(waitUntil([&] { return isViewable(environment, edited(line)); }, 30000))
        << "the text typed before the hang-up is not back";
}

void Lifecycle::secondProcessBesideAStoppedOne()
{
    start();
    ASSERT_TRUE(waitUntil([&] { return isViewable(environment, QStringLiteral("untitled")); }, 30000));
    signal(application, SIGSTOP);
    start(second, {});
    // It says why on screen, and ends once that is answered. On a loaded
    // machine a key sent while the alert still takes the click can go
    // astray: answered again until the process ends.
    const auto alert = [&] { return viewableWindowTitled(environment, QStringLiteral("Morwick")); };
    const bool told = waitUntil([&] { return alert().has_value(); }, 30000);
    for (int attempt = 0; told && attempt < 4 && second.state() != QProcess::NotRunning; ++attempt) {
        if (const std::optional<WindowOnScreen> shown = alert()) {
            input->click(shown->geometry.center().x(), shown->geometry.center().y());
            input->press(0xff0d); // Return
        }
        if (second.waitForFinished(10000))
            break;
    }
    const bool ended = ends(second);
    signal(application, SIGCONT);
    EXPECT_TRUE(told) << "the second launch said nothing on screen";
    ASSERT_TRUE(ended) << "a second instance keeps running";
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_EQ(application.state(), QProcess::Running);
}

TEST_P(Lifecycle, KeepsUnsavedTextAndEndsWhenAsked)
{
    (this->*GetParam().run)();
}

INSTANTIATE_TEST_SUITE_P(
    BlackBox, Lifecycle,
    testing::Values(LifecycleCase{"LaunchWithAFile", &Lifecycle::launchWithAFileAfterASessionWithUnsavedText},
                    LifecycleCase{"CloseTabThenWindow", &Lifecycle::closeTabThenWindowThenRelaunch},
                    LifecycleCase{"HangUp", &Lifecycle::hangUpAfterTyping},
                    LifecycleCase{"SecondInstance", &Lifecycle::secondProcessBesideAStoppedOne}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

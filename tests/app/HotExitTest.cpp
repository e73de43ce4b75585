// Black-box hot exit: the real application on a private X server, typed into
// through the XTest extension, killed without warning and started again.

#include "RealApplication.h"

namespace {

using namespace morwick::test;

using HotExit = RealApplication;

TEST_F(HotExit, UnsavedTextComesBackAfterTheProcessIsKilled)
{
    FakeInput input(display);
    if (!input.isReady())
        GTEST_SKIP() << "needs libX11 and libXtst";
    const QString line = QStringLiteral("hello from before the crash");

    ASSERT_TRUE(startAndType(input, line)) << "the typed keys never reached the editor";
    ASSERT_TRUE(sessionHolds(line)) << "the typed text was never saved";

    application.kill(); // SIGKILL: no quit path runs
    ASSERT_TRUE(application.waitForFinished(10000));
    EXPECT_EQ(application.exitStatus(), QProcess::CrashExit);

    start();
    // The untitled tab is back with the line, unsaved, and titles the window.
    EXPECT_TRUE(waitUntil([&] { return bool(windowTitled(environment, edited(line))); }, 30000))
        << "no window titled with the line";
}

} // namespace

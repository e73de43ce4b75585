/*
 * Checks how a launch event is built from what the settings store holds. The stored install
 * identifier and the last run version decide the identifier, the kind and the previous version
 * sent. Each launch test starts from an empty store, writes the key it needs, builds the event and
 * then compares the event, the store or both. The feedback tests at the end cover the texts a
 * feedback message carries, one of which, the operating system text, goes into the launch event
 * too.
 */
#include "settings/LaunchEvent.h"

#include "core/AppVersion.h"
#include "core/Defaults.h"
#include "settings/Feedback.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace morwick;
using EventKind = WebAPI::AppEventSubmission::Kind;

TEST(LaunchEvent, EmptySettingsGiveAnInstallUnderANewKeptIdentifier)
{
    const WebAPI::AppEventSubmission first = LaunchEvent::submission(QStringLiteral("0.1.0 (1)"));
    EXPECT_EQ(first.kind, EventKind::installed);
    EXPECT_FALSE(first.previousVersion);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(first.installID)
                    .hasMatch())
        << qPrintable(first.installID);
    // The first call writes the identifier it made, so the second call below finds it and gives
    // the same one.
    EXPECT_EQ(Defaults::store().stringValue(LaunchEvent::installIDKey), first.installID);
    EXPECT_EQ(LaunchEvent::submission(QStringLiteral("0.1.0 (1)")).installID, first.installID);
    // With the version left unstored, the next submission would count as an install again.
    EXPECT_FALSE(Defaults::store().contains(LaunchEvent::lastRunVersionKey));
}

TEST(LaunchEvent, AStoredIdentifierIsUsedAsItStands)
{
    // This value would fail the pattern of the test above, so a stored identifier is neither
    // checked nor replaced.
    Defaults::store().setString(LaunchEvent::installIDKey, QStringLiteral("whatever"));
    EXPECT_EQ(LaunchEvent::installID(), QStringLiteral("whatever"));
}

namespace {

struct KindCase {
    const char* stored; // null: nothing stored
    EventKind kind;
};

class LaunchKind : public ::testing::TestWithParam<KindCase> {};

} // namespace

TEST_P(LaunchKind, TheLastAcceptedVersionDecidesTheKind)
{
    const KindCase& c = GetParam();
    // Null leaves the key absent and gives an install. The empty string is stored, and so counts
    // as an update from an empty version.
    if (c.stored)
        Defaults::store().setString(LaunchEvent::lastRunVersionKey, QString::fromUtf8(c.stored));
    const WebAPI::AppEventSubmission event = LaunchEvent::submission(QStringLiteral("0.2.0 (7)"));
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.appVersion, QStringLiteral("0.2.0 (7)"));
    EXPECT_EQ(event.osVersion, Feedback::operatingSystemText());
    if (c.kind == EventKind::updated)
        EXPECT_EQ(event.previousVersion, QString::fromUtf8(c.stored));
    else
        EXPECT_FALSE(event.previousVersion);
    EXPECT_EQ(event.toJson().contains(QStringLiteral("previous_version")), c.kind == EventKind::updated);
    // Building the event stores nothing but the identifier.
    EXPECT_EQ(Defaults::store().contains(LaunchEvent::lastRunVersionKey), c.stored != nullptr);
}

// The event is built for 0.2.0 (7). Only the equal text gives a launch; the higher 0.3.0 (9) is an
// update as well, so versions are compared for equality, not order.
INSTANTIATE_TEST_SUITE_P(Versions, LaunchKind,
                         ::testing::Values(KindCase{nullptr, EventKind::installed}, KindCase{"0.2.0 (7)", EventKind::launched},
                                           KindCase{"0.1.0 (1)", EventKind::updated}, KindCase{"0.3.0 (9)", EventKind::updated},
                                           KindCase{"garbage", EventKind::updated}, KindCase{"", EventKind::updated}));

TEST(Feedback, VersionTextShowsThePatchOnlyWhenItIsNotZero)
{
    EXPECT_EQ(Feedback::versionText(QVersionNumber(14, 0, 0)), QStringLiteral("14.0"));
    EXPECT_EQ(Feedback::versionText(QVersionNumber(14, 4, 1)), QStringLiteral("14.4.1"));
    // A version with no third part reads like one whose patch is zero.
    EXPECT_EQ(Feedback::versionText(QVersionNumber(6, 1)), QStringLiteral("6.1"));
    EXPECT_EQ(Feedback::architectureWord(QStringLiteral("x86_64")), QStringLiteral("x86-64"));
    EXPECT_EQ(Feedback::architectureWord(QStringLiteral("riscv64")), QStringLiteral("riscv64"));
    EXPECT_TRUE(Feedback::operatingSystemText().startsWith(QStringLiteral("Linux ") + Feedback::systemVersion() + QStringLiteral(", ")));
}

TEST(Feedback, TheMessageIsSentAsTypedTheAddressTrimmedOrLeftOut)
{
    const WebAPI::FeedbackSubmission typed = Feedback::submission(QStringLiteral("\n  It broke.\n\n"), QStringLiteral("  me@example.org \n"));
    EXPECT_EQ(typed.message, QStringLiteral("\n  It broke.\n\n"));
    EXPECT_EQ(typed.email, QStringLiteral("me@example.org"));
    EXPECT_EQ(typed.appVersion, AppVersion::displayText());
    EXPECT_EQ(typed.osVersion, Feedback::operatingSystemText());
    // White space trims to nothing, and the address is then absent rather than empty, which keeps
    // its key out of the JSON.
    const WebAPI::FeedbackSubmission blank = Feedback::submission(QStringLiteral("Hi"), QStringLiteral(" \t\n "));
    EXPECT_FALSE(blank.email);
    EXPECT_FALSE(blank.toJson().contains(QStringLiteral("email")));
}

/*
 * Checks how an update feed is judged, with no network involved: signed bytes go into
 * UpdateFeed::read together with a public key, and either an item or an error comes out.
 * SigningKey builds the signed input from a fresh key pair, so no fixed signature is stored here.
 * The remaining tests cover the steps around reading: which text counts as a key, which address is
 * asked, and when an item is newer than the running build.
 */
#include "settings/UpdateFeed.h"

#include "settings/SigningKey.h"

#include <gtest/gtest.h>

using namespace morwick;

namespace {

const QByteArray payload = R"({"version":"2.0","build":"12","url":"https://example.org/morwick/2.0"})";

} // namespace

TEST(UpdateFeed, AFeedSignedWithTheKeyIsBelieved)
{
    const morwick::test::SigningKey key;
    const UpdateFeed::Outcome outcome = UpdateFeed::read(key.feed(payload), key.publicKey);
    ASSERT_TRUE(outcome.item) << qPrintable(outcome.error);
    EXPECT_EQ(*outcome.item, (UpdateFeed::Item{QStringLiteral("2.0"), QStringLiteral("12"),
                                               QUrl(QStringLiteral("https://example.org/morwick/2.0"))}));
}

TEST(UpdateFeed, ATamperedOrForeignFeedIsRefused)
{
    const morwick::test::SigningKey key;
    const morwick::test::SigningKey other;
    QByteArray tampered = key.feed(payload);
    // This changes the version and the URL alike. The Base64 alphabet has no full stop, so the
    // signature line stays as it was and no longer fits the bytes below it.
    tampered.replace("2.0", "9.0");
    EXPECT_FALSE(UpdateFeed::read(tampered, key.publicKey).item);
    EXPECT_FALSE(UpdateFeed::read(other.feed(payload), key.publicKey).item);
    EXPECT_FALSE(UpdateFeed::read(payload, key.publicKey).item);
    // An empty first line is a signature of no bytes, and must fail just as the feed without a
    // signature line does.
    EXPECT_FALSE(UpdateFeed::read("\n" + payload, key.publicKey).item);
    EXPECT_FALSE(UpdateFeed::read(tampered, key.publicKey).error.isEmpty());
}

TEST(UpdateFeed, ASignedFeedStillNeedsAnHttpsDownloadAndAVersion)
{
    const morwick::test::SigningKey key;
    // These bodies are correctly signed, so the refusal has to come from the content: plain http,
    // an empty version, a version given as a number, and text that is not JSON.
    EXPECT_FALSE(UpdateFeed::read(key.feed(R"({"version":"2.0","build":"1","url":"http://example.org/x"})"), key.publicKey).item);
    EXPECT_FALSE(UpdateFeed::read(key.feed(R"({"version":"","build":"1","url":"https://example.org/x"})"), key.publicKey).item);
    EXPECT_FALSE(UpdateFeed::read(key.feed(R"({"version":2,"build":"1","url":"https://example.org/x"})"), key.publicKey).item);
    EXPECT_FALSE(UpdateFeed::read(key.feed("not json"), key.publicKey).item);
}

TEST(UpdateFeed, OnlyStandardBase64OfThirtyTwoBytesIsAKey)
{
    const QByteArray bytes(64, 'k');
    // 31, 32 and 33 bytes all encode to 44 characters, so the length of the text cannot tell them
    // apart; the decoded size has to be checked.
    EXPECT_TRUE(UpdateFeed::publicKey(QString::fromLatin1(bytes.left(32).toBase64())));
    EXPECT_FALSE(UpdateFeed::publicKey(QString::fromLatin1(bytes.left(31).toBase64())));
    EXPECT_FALSE(UpdateFeed::publicKey(QString::fromLatin1(bytes.left(33).toBase64())));
    // Qt's default Base64 decoding skips foreign characters and does without padding, so this text
    // and the next would still yield 32 bytes. Both must be refused.
    EXPECT_FALSE(UpdateFeed::publicKey(QString::fromLatin1(bytes.left(32).toBase64()).insert(20, QLatin1Char('\n'))));
    EXPECT_FALSE(UpdateFeed::publicKey(QString::fromLatin1(bytes.left(32).toBase64()).replace(QLatin1Char('='), QString())));
    EXPECT_FALSE(UpdateFeed::publicKey(QStringLiteral("not base64 at all, not at all!!!!!!!!!!!!!")));
    EXPECT_FALSE(UpdateFeed::publicKey(QString()));
}

TEST(UpdateFeed, TheEnvironmentNamesTheFeedAndOnlyHttpsCounts)
{
    const QString builtIn = QStringLiteral("https://example.org/feed");
    EXPECT_EQ(UpdateFeed::address(std::nullopt, builtIn), QUrl(builtIn));
    EXPECT_EQ(UpdateFeed::address(std::nullopt, QString()), std::nullopt);
    EXPECT_EQ(UpdateFeed::address(QStringLiteral("https://mirror.example.org/feed"), builtIn),
              QUrl(QStringLiteral("https://mirror.example.org/feed")));
    // Set but empty differs from unset: it gives no address at all and does not fall back to the
    // built-in one.
    EXPECT_EQ(UpdateFeed::address(QString(), builtIn), std::nullopt);
    EXPECT_EQ(UpdateFeed::address(QStringLiteral("http://mirror.example.org/feed"), builtIn), std::nullopt);
    EXPECT_EQ(UpdateFeed::address(QStringLiteral("http://127.0.0.1:9/feed"), builtIn),
              QUrl(QStringLiteral("http://127.0.0.1:9/feed")));
}

TEST(UpdateFeed, NewerMeansAHigherVersionOrTheSameWithAHigherBuild)
{
    const auto item = [](const char* version, const char* build) {
        return UpdateFeed::Item{QString::fromLatin1(version), QString::fromLatin1(build), {}};
    };
    const QString own = QStringLiteral("0.2.0");
    const QString build = QStringLiteral("5");
    EXPECT_TRUE(UpdateFeed::isNewer(item("0.3", "1"), own, build));
    EXPECT_TRUE(UpdateFeed::isNewer(item("0.2.0", "6"), own, build));
    EXPECT_FALSE(UpdateFeed::isNewer(item("0.2.0", "5"), own, build));
    EXPECT_FALSE(UpdateFeed::isNewer(item("0.1.9", "99"), own, build));
    EXPECT_FALSE(UpdateFeed::isNewer(item("0.2.0", "beta"), own, build));
}

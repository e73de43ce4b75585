/*
 * Turns the raw bytes of a feed into an update item, and settles where the feed lives and whether
 * its item beats the running version. The functions keep no state, so the caller passes in the key
 * and the version. read() works in a fixed order, key size, signature line, signature check and
 * then JSON, so that no field is looked at before the signature over those same bytes holds.
 */
#include "settings/UpdateFeed.h"

#include "settings/WebAPI.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>

#include <sodium.h>

namespace morwick::UpdateFeed {

namespace {

// Empty text decodes to an empty array, not to none, so callers must check the decoded size
// themselves.
std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Qt takes a missing padding; standard Base64 has it.
    if (text.size() % 4 != 0)
        return std::nullopt;
    return decoded.decoded;
}

Outcome failed(const QString& error)
{
    return {std::nullopt, error};
}

} // namespace

std::optional<QByteArray> publicKey(const QString& base64)
{
    const std::optional<QByteArray> key = strictBase64(base64.toLatin1());
    if (!key || base64.isEmpty() || key->size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    // toLatin1() gives undefined results for characters outside Latin-1, so the text itself must
    // be ASCII too.
    for (const QChar c : base64) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    return key;
}

std::optional<QUrl> address(const std::optional<QString>& environment, const QString& builtIn)
{
    // A variable that is set but empty does not fall back to the built-in address; it ends as no
    // feed.
    const QString text = environment ? *environment : builtIn;
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!WebAPI::isSecureAddress(url))
        return std::nullopt;
    return url;
}

Outcome read(const QByteArray& body, const QByteArray& publicKey)
{
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return failed(QStringLiteral("The update key is not valid."));
    const qsizetype lineEnd = body.indexOf('\n');
    if (lineEnd < 0)
        return failed(QStringLiteral("The update feed is not signed."));
    // Trimming lets the first line end in CR LF. A 64-byte signature is 88 characters here,
    // padding included.
    const std::optional<QByteArray> signature = strictBase64(body.left(lineEnd).trimmed());
    if (!signature || signature->size() != crypto_sign_BYTES)
        return failed(QStringLiteral("The update feed is not signed."));
    // The signature covers these bytes exactly, a trailing line break included.
    const QByteArray signedBytes = body.mid(lineEnd + 1);
    // sodium_init() returns 1 when it has already run, so only a negative value is a failure.
    if (sodium_init() < 0)
        return failed(QStringLiteral("The update feed’s signature cannot be checked."));
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
                                    reinterpret_cast<const unsigned char*>(signedBytes.constData()),
                                    static_cast<unsigned long long>(signedBytes.size()),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()))
        != 0)
        return failed(QStringLiteral("The update feed’s signature is not valid."));

    // Broken JSON gives a null document and an empty object; isObject() below turns it away.
    const QJsonDocument document = QJsonDocument::fromJson(signedBytes);
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue build = object.value(QStringLiteral("build"));
    const QJsonValue download = object.value(QStringLiteral("url"));
    if (!document.isObject() || !version.isString() || version.toString().isEmpty() || !build.isString()
        || !download.isString())
        return failed(QStringLiteral("The update feed cannot be read."));
    const QUrl url(download.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty())
        return failed(QStringLiteral("The update feed names no https download."));
    return {Item{version.toString(), build.toString(), url}, {}};
}

bool isNewer(const Item& item, const QString& shortVersion, const QString& buildNumber)
{
    // Segments compare as numbers, so 1.10 is newer than 1.9.
    const int byVersion = QVersionNumber::compare(QVersionNumber::fromString(item.version),
                                                  QVersionNumber::fromString(shortVersion));
    if (byVersion != 0)
        return byVersion > 0;
    bool itemIsNumber = false;
    bool ownIsNumber = false;
    const qlonglong itemBuild = item.build.toLongLong(&itemIsNumber);
    const qlonglong ownBuild = buildNumber.toLongLong(&ownIsNumber);
    // At equal versions, a build that is not a whole number on either side means not newer.
    return itemIsNumber && ownIsNumber && itemBuild > ownBuild;
}

} // namespace morwick::UpdateFeed

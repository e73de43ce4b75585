#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace morwick {

// The update feed: what it holds, how its signature is checked and when it
// names a newer version. Nothing in a feed is believed before its Ed25519
// signature has been checked against the build's public key.
//
// A feed is the standard Base64 of the 64-byte signature, a line break, and
// the signed bytes: a JSON object with "version" (the display version),
// "build" (the build number) and "url" (the https page of the download).
namespace UpdateFeed {

struct Item {
    QString version;
    QString build;
    QUrl download;
    bool operator==(const Item&) const = default;
};

struct Outcome {
    std::optional<Item> item;
    QString error; // when there is no item
};

// The public key when `base64` is standard Base64 (nothing else tolerated)
// of exactly 32 bytes; none otherwise.
std::optional<QByteArray> publicKey(const QString& base64);
// The feed's address: the environment's value when it is set (an empty
// value means none), else the built-in one; only an https address counts
// (or plain http to this machine's loopback address).
std::optional<QUrl> address(const std::optional<QString>& environment, const QString& builtIn);
// The feed's item after its signature checked out; an error otherwise.
Outcome read(const QByteArray& body, const QByteArray& publicKey);
// Whether the item is newer than the running version: a higher version, or
// the same version with a higher build number.
bool isNewer(const Item& item, const QString& shortVersion, const QString& buildNumber);

} // namespace UpdateFeed

} // namespace morwick

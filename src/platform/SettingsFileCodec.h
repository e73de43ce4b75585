#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace morwick {

// The settings file's format, read and written exactly as Qt's settings
// object has always done it (an INI file, values as it encodes them), so
// that files written before and after read the same. Qt reads and writes
// such files only at a path of its own choosing, replacing them by rename:
// here its settings object works on a private copy in a folder of this
// process's own, and the caller decides where and how the bytes are kept.
// Any thread.
namespace SettingsFileCodec {

// The values of a settings file's bytes, by key; none when the bytes are not
// such a file. A list that was written empty reads as an invalid value.
std::optional<QVariantMap> decode(const QByteArray& bytes);
// The bytes of a settings file that holds `values`; none when they cannot be
// made (the private folder refused them).
std::optional<QByteArray> encode(const QVariantMap& values);

} // namespace SettingsFileCodec

} // namespace morwick

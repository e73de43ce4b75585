#include "platform/SettingsFileCodec.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace morwick::SettingsFileCodec {

namespace {

// A folder of this process's own (mode 0700), gone with the call. Each call
// has a new one: the settings objects of a process share what they read of
// a path, so no path is ever used twice.
std::optional<QString> privateFile(QTemporaryDir& folder)
{
    if (!folder.isValid())
        return std::nullopt;
    return folder.filePath(QStringLiteral("settings.conf"));
}

} // namespace

std::optional<QVariantMap> decode(const QByteArray& bytes)
{
    QTemporaryDir folder;
    const std::optional<QString> path = privateFile(folder);
    if (!path)
        return std::nullopt;
    {
        QFile file(*path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            return std::nullopt;
    }
    const QSettings settings(*path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    QVariantMap values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

std::optional<QByteArray> encode(const QVariantMap& values)
{
    QTemporaryDir folder;
    const std::optional<QString> path = privateFile(folder);
    if (!path)
        return std::nullopt;
    {
        QSettings settings(*path, QSettings::IniFormat);
        for (auto entry = values.begin(); entry != values.end(); ++entry)
            settings.setValue(entry.key(), entry.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return std::nullopt;
    }
    QFile file(*path);
    // No values: the settings object writes no file.
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace morwick::SettingsFileCodec

#include "platform/DefaultsStore.h"

#include "platform/NativePath.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace morwick {

namespace {

QString bytesKey(const QString& key)
{
    return key + QStringLiteral("Bytes");
}

// The strings of a stored list: none when the value is not a list of
// strings. The settings file gives a one-entry list back as a plain string.
QStringList strings(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty() ? QStringList() : QStringList{value.toString()};
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList result;
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return {};
        result << entry.toString();
    }
    return result;
}

} // namespace

// The settings file, whose own timed write (an update request it posts to
// itself when first changed) can be held back, and which takes the store's
// lock when it writes so that readers on other threads never see it midway.
class DefaultsStore::HeldSettings final : public QSettings {
public:
    HeldSettings(const QString& filePath, QMutex& mutex)
        : QSettings(filePath, QSettings::IniFormat)
        , m_mutex(mutex)
    {
    }

    // Under the store's lock.
    void hold() { m_held = true; }
    void release()
    {
        m_held = false;
        if (m_writeDue) {
            m_writeDue = false;
            sync();
        }
    }
    void write()
    {
        m_writeDue = false;
        sync();
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QSettings::event(event);
        QMutexLocker lock(&m_mutex);
        if (m_held) {
            // The settings file posts no other request while this one is
            // outstanding, so the release writes it.
            m_writeDue = true;
            return true;
        }
        return QSettings::event(event);
    }

private:
    QMutex& m_mutex;
    bool m_held = false;
    bool m_writeDue = false;
};

QString DefaultsStore::configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Morwick");
}

QString DefaultsStore::suitePath(const QString& suiteName)
{
    return configFolder() + QLatin1Char('/') + suiteName + QStringLiteral(".conf");
}

DefaultsStore& DefaultsStore::standard()
{
    static DefaultsStore store(suitePath(QStringLiteral("Morwick")));
    return store;
}

DefaultsStore::DefaultsStore(const QString& filePath)
    : m_path(filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    const UserFile::Found found = UserFile::find(filePath, sizeLimit);
    if (found.state == UserFile::State::refused) {
        m_problem = NativePath::displayed(found.file) + QStringLiteral(": ") + found.reason;
        return;
    }
    m_settings = std::make_unique<HeldSettings>(found.file, m_mutex);
}

// The settings file writes what is still pending as it goes.
DefaultsStore::~DefaultsStore() = default;

QString DefaultsStore::filePath() const { return m_path; }

QString DefaultsStore::suiteName() const { return QFileInfo(filePath()).completeBaseName(); }

QVariant DefaultsStore::stored(const QString& key) const
{
    return m_settings ? m_settings->value(key) : m_memory.value(key);
}

void DefaultsStore::store(const QString& key, const QVariant& value)
{
    if (m_settings)
        m_settings->setValue(key, value);
    else
        m_memory.insert(key, value);
}

void DefaultsStore::erase(const QString& key)
{
    if (m_settings)
        m_settings->remove(key);
    else
        m_memory.remove(key);
}

bool DefaultsStore::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings ? m_settings->contains(key) : m_memory.contains(key);
}

QStringList DefaultsStore::allKeys() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings ? m_settings->allKeys() : m_memory.keys();
}

void DefaultsStore::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    erase(key);
}

void DefaultsStore::clear()
{
    QMutexLocker lock(&m_mutex);
    if (m_settings)
        m_settings->clear();
    m_memory.clear();
}

QVariant DefaultsStore::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return stored(key);
}

bool DefaultsStore::boolValue(const QString& key, bool fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no"))
        return false;
    return fallback;
}

qint64 DefaultsStore::integerValue(const QString& key, qint64 fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const qint64 i = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return i;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(d) && std::abs(d) < 9.0e18)
        return qint64(d);
    return fallback;
}

double DefaultsStore::doubleValue(const QString& key, double fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : fallback;
}

QString DefaultsStore::stringValue(const QString& key, const QString& fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid() || v.typeId() == QMetaType::QStringList)
        return fallback;
    return v.toString();
}

QStringList DefaultsStore::stringListValue(const QString& key, const QStringList& fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    // QSettings reads a one-element list back as a plain string.
    if (v.typeId() == QMetaType::QString)
        return QStringList{v.toString()};
    if (v.canConvert<QStringList>())
        return v.toStringList();
    return fallback;
}

QJsonObject DefaultsStore::dictionaryValue(const QString& key, const QJsonObject& fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fallback;
    return doc.object();
}

void DefaultsStore::setBool(const QString& key, bool value)
{
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void DefaultsStore::setInteger(const QString& key, qint64 value) { write(key, value); }

void DefaultsStore::setDouble(const QString& key, double value)
{
    write(key, QString::number(value, 'g', 17));
}

void DefaultsStore::setString(const QString& key, const QString& value) { write(key, value); }

void DefaultsStore::setStringList(const QString& key, const QStringList& value)
{
    write(key, QVariant(value));
}

void DefaultsStore::setDictionary(const QString& key, const QJsonObject& value)
{
    write(key, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

QStringList DefaultsStore::pathListValue(const QString& key) const
{
    QStringList paths = strings(value(key));
    const QStringList bytes = strings(value(bytesKey(key)));
    for (qsizetype i = 0; i < std::min(paths.size(), bytes.size()); ++i) {
        if (bytes[i].isEmpty())
            continue;
        const QByteArray::FromBase64Result exact =
            QByteArray::fromBase64Encoding(bytes[i].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!exact || exact.decoded.isEmpty())
            continue;
        const QString path = NativePath::decode(*exact);
        if (NativePath::displayed(path) == paths[i])
            paths[i] = path;
    }
    return paths;
}

void DefaultsStore::setPathList(const QString& key, const QStringList& paths)
{
    QStringList shown;
    QStringList bytes;
    bool allText = true;
    for (const QString& path : paths) {
        const bool text = NativePath::isText(path);
        allText = allText && text;
        shown << NativePath::displayed(path);
        bytes << (text ? QString() : QString::fromLatin1(NativePath::encode(path).toBase64()));
    }
    QMutexLocker lock(&m_mutex);
    store(key, shown);
    if (allText)
        erase(bytesKey(key));
    else
        store(bytesKey(key), bytes);
}

void DefaultsStore::removePathList(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    erase(key);
    erase(bytesKey(key));
}

void DefaultsStore::write(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    store(key, value);
}

void DefaultsStore::sync()
{
    QMutexLocker lock(&m_mutex);
    if (m_settings)
        m_settings->write();
}

void DefaultsStore::holdWrites()
{
    QMutexLocker lock(&m_mutex);
    if (m_settings)
        m_settings->hold();
}

void DefaultsStore::releaseWrites()
{
    QMutexLocker lock(&m_mutex);
    if (m_settings)
        m_settings->release();
}

} // namespace morwick

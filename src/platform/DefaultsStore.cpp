/*
 * Keeps settings in a map in memory and brings them to a settings file in batches. Setters go
 * through store() and erase(), which change m_values at once, note the change in m_changes while
 * the file is in use, and ask for a write. An event on the application's thread then leads to
 * writeNow(), which lays those changes over what another program may have written meanwhile. One
 * mutex guards the maps and flags: stored(), store(), erase() and the write helpers expect it to
 * be held already. The typed getters parse the copy that value() returns, after the lock is
 * released.
 */
#include "platform/DefaultsStore.h"

#include "platform/FileSave.h"
#include "platform/NativePath.h"
#include "platform/SettingsFileCodec.h"
#include "platform/SystemError.h"
#include "platform/UserFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace morwick {

namespace {

// The second key of a path list: "recent" gives "recentBytes".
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
    // One entry that is not a string voids the whole list. Dropping just that entry would shift
    // the later ones, and pathListValue() pairs two lists by position.
    QStringList result;
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return {};
        result << entry.toString();
    }
    return result;
}

} // namespace

// Posts the store's timed write to the application's thread: the changes of
// one turn of the event loop are written together when it ends.
class DefaultsStore::WriteRequest final : public QObject {
public:
    explicit WriteRequest(DefaultsStore& store)
        : m_store(store)
    {
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QObject::event(event);
        // This runs on the application's thread while other threads may read, so the lock is taken
        // here and held through the whole write. The flag falls before the write, so a change made
        // afterwards posts a new event.
        QMutexLocker lock(&m_store.m_mutex);
        m_store.m_writeRequested = false;
        m_store.writeWhenDue();
        return true;
    }

private:
    DefaultsStore& m_store;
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
    // The store is made before the exit routine is registered, since that routine calls standard()
    // again. When no application exists at the first call, no routine is added and the destructor
    // does the last write.
    static DefaultsStore store(suitePath(QStringLiteral("Morwick")));
    // What is pending is written while the application goes, not among the
    // static objects of a process that is ending.
    static const bool writesWithTheApplication = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine([] { standard().sync(); });
        return true;
    }();
    Q_UNUSED(writesWithTheApplication);
    return store;
}

DefaultsStore::DefaultsStore(const QString& filePath)
    : m_path(filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    const UserFile::Contents found = UserFile::read(filePath, sizeLimit);
    // Returning early leaves m_usesFile false. From then on setters change memory only, no changes
    // are collected, and writeNow() stops before it touches the path.
    if (found.state == UserFile::State::refused) {
        m_problem = NativePath::displayed(found.file) + QStringLiteral(": ") + found.reason;
        return;
    }
    if (found.state == UserFile::State::regular) {
        std::optional<QVariantMap> values = SettingsFileCodec::decode(found.bytes);
        if (!values) {
            // Written now, the file would lose what it holds.
            m_problem = NativePath::displayed(found.file) + QStringLiteral(": its settings cannot be read");
            return;
        }
        m_values = std::move(*values);
        // The stamp lets the first writeNow() tell whether the file is still the one read here.
        // With no regular file m_read stays empty, which matches a file that is still missing at
        // that write.
        m_read = stampOf(found.file);
    }
    m_usesFile = true;
}

// What is still pending is written as the store goes.
DefaultsStore::~DefaultsStore()
{
    // Held writes do not stop this one: writeNow() is called directly, past the check in
    // writeWhenDue().
    QMutexLocker lock(&m_mutex);
    if (!m_changes.isEmpty())
        writeNow();
}

QString DefaultsStore::filePath() const { return m_path; }

// Only the last suffix is cut, so "a.b.conf" gives "a.b".
QString DefaultsStore::suiteName() const { return QFileInfo(filePath()).completeBaseName(); }

std::optional<DefaultsStore::Stamp> DefaultsStore::stampOf(const QString& file)
{
    struct stat info {};
    if (::stat(NativePath::encode(file).constData(), &info) != 0)
        return std::nullopt;
    // The inode shows a file that was replaced by another of the same size and time. Seconds and
    // nanoseconds are joined into one number: 5 s and 7 ns give 5000000007.
    return Stamp{info.st_dev, info.st_ino, qint64(info.st_size),
                 qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec)};
}

QVariant DefaultsStore::stored(const QString& key) const
{
    return m_values.value(key);
}

void DefaultsStore::store(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
    // Without a usable file no write would ever empty m_changes, so nothing is collected there.
    if (m_usesFile)
        m_changes.insert(key, value);
    requestWrite();
}

void DefaultsStore::erase(const QString& key)
{
    // A group's keys go with it, as they do from a settings object.
    const QString group = key + QLatin1Char('/');
    for (auto entry = m_values.begin(); entry != m_values.end();) {
        if (entry.key() == key || entry.key().startsWith(group)) {
            // The removal is noted before the entry is erased, because entry.key() is not valid
            // afterwards. The empty optional makes writeNow() take the key out of values it has
            // read again.
            if (m_usesFile)
                m_changes.insert(entry.key(), std::nullopt);
            entry = m_values.erase(entry);
        } else {
            ++entry;
        }
    }
    requestWrite();
}

void DefaultsStore::requestWrite()
{
    // One posted event serves every change made until it is handled, so a hundred setters in one
    // turn cause one write.
    if (!m_usesFile || m_writeRequested)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return; // written by sync() or when the store goes
    if (!m_writeRequest) {
        m_writeRequest = std::make_unique<WriteRequest>(*this);
        // Events are delivered on the thread an object belongs to. The request may be made on
        // another thread, so it is moved before anything is posted to it.
        m_writeRequest->moveToThread(application->thread());
    }
    m_writeRequested = true;
    QCoreApplication::postEvent(m_writeRequest.get(), new QEvent(QEvent::UpdateRequest));
}

void DefaultsStore::writeWhenDue()
{
    // Only the fact that a write is due is kept; the changes themselves stay in m_changes until
    // releaseWrites() or sync().
    if (m_held) {
        m_writeDue = true;
        return;
    }
    writeNow();
}

void DefaultsStore::writeNow()
{
    // Cleared first, so a sync() during a hold leaves nothing for releaseWrites() to repeat.
    m_writeDue = false;
    if (!m_usesFile)
        return;
    // Where the path leads now: a file that turned into something else is
    // not written (nor read), and the changes wait in memory.
    const UserFile::Found found = UserFile::find(m_path, sizeLimit);
    if (found.state == UserFile::State::refused) {
        m_problem = NativePath::displayed(found.file) + QStringLiteral(": ") + found.reason;
        return;
    }
    // Another program changed the file: its values, with this process's
    // changes over them.
    const std::optional<Stamp> now = found.state == UserFile::State::regular ? stampOf(found.file) : std::nullopt;
    // Two empty stamps are equal, so a file that was missing and still is skips the merge. A file
    // that has vanished since differs, and the merge then starts from an empty map.
    if (now != m_read) {
        QVariantMap values;
        if (found.state == UserFile::State::regular) {
            const UserFile::Contents contents = UserFile::read(m_path, sizeLimit);
            std::optional<QVariantMap> read = contents.state == UserFile::State::regular
                ? SettingsFileCodec::decode(contents.bytes)
                : std::nullopt;
            // What the file holds now is not known: it is not written over.
            if (!read) {
                m_problem = NativePath::displayed(found.file) + QStringLiteral(": its settings cannot be read");
                return;
            }
            values = std::move(*read);
        }
        // Say the file held A=1 and B=2, this process set B=3, and another program wrote A=5 and
        // C=1. The file's new values are taken first and B is put over them, which gives A=5, B=3,
        // C=1.
        for (auto change = m_changes.begin(); change != m_changes.end(); ++change) {
            if (*change)
                values.insert(change.key(), **change);
            else
                values.remove(change.key());
        }
        m_values = std::move(values);
        m_read = now;
    }
    // Even with nothing to write, the step above has brought in another program's values, so a
    // plain sync() also refreshes what reads give.
    if (m_changes.isEmpty())
        return;
    const std::optional<QByteArray> bytes = SettingsFileCodec::encode(m_values);
    if (!bytes) {
        m_problem = NativePath::displayed(found.file) + QStringLiteral(": the settings could not be put into words");
        return;
    }
    // A failure returns before m_changes is cleared, so the next write tries the same changes
    // again.
    if (const int error = FileSave::write(m_path, *bytes)) {
        m_problem = NativePath::displayed(found.file) + QStringLiteral(": ") + systemErrorText(error);
        return;
    }
    m_problem.clear();
    m_changes.clear();
    // The stamp is taken anew after the write; with the old one, this process's own write would
    // look like another program's at the next call.
    m_read = stampOf(FileSave::destination(m_path));
}

bool DefaultsStore::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList DefaultsStore::allKeys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

void DefaultsStore::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    erase(key);
}

void DefaultsStore::clear()
{
    QMutexLocker lock(&m_mutex);
    // Removals are noted key by key because writeNow() merges by key. This has to come before
    // m_values is emptied, as the keys are taken from it.
    for (auto entry = m_values.begin(); entry != m_values.end() && m_usesFile; ++entry)
        m_changes.insert(entry.key(), std::nullopt);
    m_values.clear();
    requestWrite();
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
    // The file gives text back, so words are accepted regardless of case and outer spaces: " Yes "
    // is true, while "2" gives the fallback.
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
    // Text that is not a whole number is tried as a double and cut toward zero: "1e3" gives 1000
    // and "2.7" gives 2. The bound keeps the conversion inside the range of qint64, which ends
    // near 9.22e18.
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
    // A list has no single text, so it counts as another type; a stored number comes back as its
    // digits.
    if (!v.isValid() || v.typeId() == QMetaType::QStringList)
        return fallback;
    return v.toString();
}

QStringList DefaultsStore::stringListValue(const QString& key, const QStringList& fallback) const
{
    const QVariant v = value(key);
    // The file spells an emptied list as no value at all.
    if (!v.isValid())
        return contains(key) ? QStringList() : fallback;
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
    // Text that is valid JSON but not an object, such as "[1]", also gives the fallback, while
    // "{}" gives an empty object.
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
    // Seventeen significant digits are enough for any finite double to read back exactly: 0.1 is
    // stored as 0.10000000000000001.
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
    // The lists may differ in length after another program edited one, so only places present in
    // both are paired; the remaining paths stay as displayed.
    for (qsizetype i = 0; i < std::min(paths.size(), bytes.size()); ++i) {
        if (bytes[i].isEmpty())
            continue;
        const QByteArray::FromBase64Result exact =
            QByteArray::fromBase64Encoding(bytes[i].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!exact || exact.decoded.isEmpty())
            continue;
        const QString path = NativePath::decode(*exact);
        // The bytes win only while they still display as the text beside them. If someone changed
        // that text, the old bytes no longer match and the edited path stands.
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
    // Both keys change under one lock, so no write can fall between them. store() and erase() are
    // used rather than write() and remove(), which would lock the same non-recursive mutex again
    // and hang.
    QMutexLocker lock(&m_mutex);
    store(key, shown);
    // Bytes left from an earlier list are removed, or they would sit beside paths they do not
    // belong to.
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
    writeNow();
}

void DefaultsStore::holdWrites()
{
    QMutexLocker lock(&m_mutex);
    m_held = true;
}

void DefaultsStore::releaseWrites()
{
    QMutexLocker lock(&m_mutex);
    // The hold is a flag, not a count: one release ends it however often holdWrites() was called.
    m_held = false;
    if (m_writeDue)
        writeNow();
}

} // namespace morwick

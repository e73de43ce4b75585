#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace morwick {

// The user-defaults store: typed values under string keys, kept in an INI
// file through QSettings. Booleans are written as true/false, lists as string
// lists and dictionaries as JSON text. The standard store is
// Morwick/Morwick.conf in the user's config folder ($XDG_CONFIG_HOME, else
// ~/.config), where a process started with its own config folder gets its
// own settings. Writes happen on the main thread; reads may come from any
// thread (fonts and metrics are read by background work), so access is
// serialised.
//
// The file may be a link (into a folder of the user's configuration files):
// the file it leads to is read and written, and the link stays. A path that
// leads to anything but a regular file of the user's within a size limit (a
// pipe, a device, a folder, another user's file) is never read, followed
// into, waited on or replaced: the store then starts from the defaults and
// keeps its values in memory only, and problem() says why.
class DefaultsStore {
public:
    // The store every setting, list and key binding lives in.
    static DefaultsStore& standard();
    // The folder that holds the standard store.
    static QString configFolder();
    // The file of the suite `suiteName` in the config folder.
    static QString suitePath(const QString& suiteName);

    // A store on an arbitrary file.
    explicit DefaultsStore(const QString& filePath);
    ~DefaultsStore();
    DefaultsStore(const DefaultsStore&) = delete;
    DefaultsStore& operator=(const DefaultsStore&) = delete;

    // The largest settings file that is read.
    static constexpr qint64 sizeLimit = 16 * 1024 * 1024;

    QString filePath() const;
    // Why the file is not used ("<file>: <reason>"); empty when it is.
    QString problem() const { return m_problem; }
    QString suiteName() const; // file name without ".conf"

    bool contains(const QString& key) const;
    QStringList allKeys() const;
    void remove(const QString& key);
    // Removes every key of the store.
    void clear();

    // Typed reads: `fallback` when the key is absent or holds another type.
    bool boolValue(const QString& key, bool fallback = false) const;
    qint64 integerValue(const QString& key, qint64 fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0) const;
    QString stringValue(const QString& key, const QString& fallback = {}) const;
    QStringList stringListValue(const QString& key, const QStringList& fallback = {}) const;
    QJsonObject dictionaryValue(const QString& key, const QJsonObject& fallback = {}) const;
    // The raw stored value, or an invalid QVariant.
    QVariant value(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setDictionary(const QString& key, const QJsonObject& value);

    // Lists of paths. A path is its bytes, and a settings file holds text:
    // `key` holds each path as a person reads it (NativePath::displayed), a
    // list of strings as any reader of the file expects, and where a path is
    // not text, `key` + "Bytes" holds its exact bytes in base64 at the same
    // place of a second list (empty places for paths that are text; no such
    // key when every path is text). Reading takes the bytes of a place only
    // while they still read as the string beside them, so a list that a
    // reader of strings alone rewrote reads as that reader left it. A value
    // under `key` that is not a list of strings reads as empty.
    QStringList pathListValue(const QString& key) const;
    void setPathList(const QString& key, const QStringList& paths);
    // Removes the list and its bytes.
    void removePathList(const QString& key);

    // Writes pending changes to disk now (they are also written on exit).
    void sync();

    // Changes are written to disk together, a moment after they are made.
    // While writes are held, that moment waits: the changes stay readable
    // and are written by releaseWrites(), by sync() or when the store goes
    // away, whichever comes first. The launch holds them until its first
    // frame is painted.
    void holdWrites();
    void releaseWrites();

private:
    void write(const QString& key, const QVariant& value);
    // The store's raw values, under the lock: the file's, or the memory's.
    QVariant stored(const QString& key) const;
    void store(const QString& key, const QVariant& value);
    void erase(const QString& key);

    class HeldSettings;

    mutable QMutex m_mutex;
    QString m_path;
    QString m_problem;
    std::unique_ptr<HeldSettings> m_settings; // null when the file is not used
    QVariantMap m_memory;                  // the values then
};

} // namespace morwick

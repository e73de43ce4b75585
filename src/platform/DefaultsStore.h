#pragma once

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

#include <sys/types.h>

namespace morwick {

// The user-defaults store: typed values under string keys, kept in an INI
// file in the format Qt's settings object writes. Booleans are written as
// true/false, lists as string lists and dictionaries as JSON text. The
// standard store is Morwick/Morwick.conf in the user's config folder
// ($XDG_CONFIG_HOME, else ~/.config), where a process started with its own
// config folder gets its own settings. Writes happen on the main thread;
// reads may come from any thread (fonts and metrics are read by background
// work), so access is serialised.
//
// The file is read once and written as a document is saved (FileSave): a
// link (into a folder of the user's configuration files) stays a link and
// the file it leads to is written; a file with other hard links keeps its
// inode, so every name of it sees the change; owner and mode stay; a write
// that fails leaves the file as it was and keeps the changes for the next.
// Before each write the file is read again when another program changed it,
// and only the keys this process changed are written over it. A path that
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
    class WriteRequest;
    // The file as it was last read or written.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds
        bool operator==(const Stamp&) const = default;
    };

    void write(const QString& key, const QVariant& value);
    // The store's raw values, under the lock.
    QVariant stored(const QString& key) const;
    void store(const QString& key, const QVariant& value);
    void erase(const QString& key);
    // Under the lock: a write is due a moment from now.
    void requestWrite();
    // Under the lock: the moment has come (held writes wait).
    void writeWhenDue();
    // Under the lock: reads the file again when it changed and writes this
    // process's changes over it.
    void writeNow();
    static std::optional<Stamp> stampOf(const QString& file);

    mutable QMutex m_mutex;
    QString m_path;
    QString m_problem;
    bool m_usesFile = false;
    // What reads give: the file's values with this process's changes.
    QVariantMap m_values;
    // The keys changed since the last write: the new value, or none when
    // removed.
    QMap<QString, std::optional<QVariant>> m_changes;
    std::optional<Stamp> m_read;
    bool m_held = false;
    bool m_writeDue = false;
    bool m_writeRequested = false;
    std::unique_ptr<WriteRequest> m_writeRequest;
};

} // namespace morwick

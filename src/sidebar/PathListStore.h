#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace morwick {

// One list of absolute paths kept in the user-defaults store under a key,
// each by its exact bytes (DefaultsStore::setPathList), in the user's
// order, with its owner told (the didChange callback) after each write.
// Reading standardizes every entry (duplicates stay); a value that is not a
// list of strings reads as empty. Every operation writes only when
// the list really changed, so being told always means a change. The
// vault and pin stores are made of it. Main thread only.
class PathListStore {
public:
    PathListStore(QString key, std::function<void()> didChange);

    QStringList paths() const;
    bool contains(const QString& path) const;
    // Appends the path unless it is stored already.
    void add(const QString& path);
    // Takes the first entry equal to the path off the list.
    void remove(const QString& path);
    // Follows a move, or drops what a removal took.
    void noteMoved(const QString& from, const QString& to);
    void noteRemoved(const QString& path);
    // Stores the whole list and tells the owner.
    void write(const QStringList& paths);

private:
    QString m_key;
    std::function<void()> m_didChange;
};

} // namespace morwick

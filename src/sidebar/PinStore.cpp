/*
 * Wraps one PathListStore kept under a fixed key and turns its stored paths into the pins to list.
 * The list object is built anew for each use, so the paths live in the defaults store alone; a
 * write runs the list's callback, which emits changed(). Listings look at the disk, while adding,
 * removing and isPinned() work on the stored paths.
 */
#include "sidebar/PinStore.h"

#include "sidebar/PathListStore.h"
#include "sidebar/PathRelation.h"
#include "sidebar/VaultStore.h"

#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QSet>

#include <sys/stat.h>

namespace morwick {

namespace {

PathListStore pinList()
{
    return PathListStore(PinStore::key, [] { Q_EMIT PinStore::shared().changed(); });
}

QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A file directly under / has its slash at 0 and gets an empty folder, which displayName()
    // then leaves out.
    return slash <= 0 ? QString() : path.left(slash);
}

} // namespace

PinStore& PinStore::shared()
{
    // Never destroyed: connections may outlive the application object.
    static PinStore* store = [] {
        // The object belongs to the thread that first asks for it, so it is moved to the
        // application's thread; without an application it stays where it was made.
        auto* s = new PinStore;
        if (QCoreApplication::instance())
            s->moveToThread(QCoreApplication::instance()->thread());
        return s;
    }();
    return *store;
}

QStringList PinStore::storedPaths()
{
    return pinList().paths();
}

QList<PinnedFile> PinStore::pins()
{
    QList<PinnedFile> result;
    for (const QString& path : storedPaths()) {
        struct stat info {};
        // stat() follows links, so a link to a file is listed and a broken one is not.
        if (::stat(NativePath::encode(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode))
            result << PinnedFile{path};
    }
    return result;
}

QList<PinnedFile> PinStore::pins(const std::optional<QString>& scope)
{
    QList<PinnedFile> result;
    if (scope) {
        for (const PinnedFile& pin : pins()) {
            if (PathRelation::isInside(pin.path, scope))
                result << pin;
        }
        return result;
    }
    const QList<Vault> vaults = VaultStore::vaults();
    for (const PinnedFile& pin : pins()) {
        bool inVault = false;
        for (const Vault& vault : vaults) {
            if (PathRelation::isInside(pin.path, vault.path)) {
                inVault = true;
                break;
            }
        }
        if (!inVault)
            result << pin;
    }
    return result;
}

bool PinStore::isPinned(const QString& path)
{
    return pinList().contains(path);
}

void PinStore::add(const QString& path)
{
    pinList().add(path);
}

void PinStore::remove(const QString& path)
{
    pinList().remove(path);
}

void PinStore::toggle(const QString& path)
{
    if (isPinned(path))
        remove(path);
    else
        add(path);
}

void PinStore::move(int from, int to, const std::optional<QString>& scope)
{
    if (from == to)
        return;
    const QList<PinnedFile> visible = pins(scope);
    const int count = int(visible.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    QStringList order;
    for (const PinnedFile& pin : visible)
        order << pin.path;
    // Taken out before it is put back, so the target position needs no correction when the pin
    // moves down.
    const QString moved = order.takeAt(from);
    order.insert(to, moved);
    const QSet<QString> shown(order.cbegin(), order.cend());

    const QStringList stored = storedPaths();
    QStringList result;
    result.reserve(stored.size());
    // The new order is dealt into the slots that shown pins held. With a, x, b, c stored, x not
    // shown, and a move from 0 to 2, the order b, c, a gives b, x, c, a.
    qsizetype next = 0;
    for (const QString& path : stored)
        result << (shown.contains(path) && next < order.size() ? order[next++] : path);
    if (result != stored)
        pinList().write(result);
}

QString PinStore::displayName(const PinnedFile& pin, const QList<PinnedFile>& among)
{
    const QString name = PathRelation::lastComponent(pin.path);
    const QString folder = PathRelation::lastComponent(parentPath(pin.path));
    for (const PinnedFile& other : among) {
        // The path check keeps a pin from clashing with itself when the list includes it.
        if (other.path != pin.path && PathRelation::lastComponent(other.path) == name)
            return folder.isEmpty() ? name : name + QStringLiteral(" — ") + folder;
    }
    return name;
}

void PinStore::noteMoved(const QString& from, const QString& to)
{
    pinList().noteMoved(from, to);
}

void PinStore::noteRemoved(const QString& path)
{
    pinList().noteRemoved(path);
}

} // namespace morwick

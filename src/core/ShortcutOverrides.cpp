/*
 * Keeps the user's key bindings in the defaults store, checks new ones against a menu and puts
 * them on its items. assign() refuses chords that can't be used, asks conflicts() who holds the
 * rest, and stores the result through write(), which is where changed() is emitted. Reads go
 * through all(), which also translates identifiers stored under old names. apply() takes the
 * overrides from its caller, and conflicts() works out from the store what each item would answer
 * to, so a menu need not have been updated before it is checked.
 */
#include "core/ShortcutOverrides.h"

#include "core/ShortcutCatalog.h"
#include "core/Defaults.h"
#include <QAction>
#include <QHash>
#include <QCoreApplication>
#include <QJsonObject>
#include <QMenu>

namespace morwick {

namespace {

using Assignment = ShortcutOverrides::Assignment;

// Commands whose action name changed: an override stored under the old name
// still binds the command, and is written back under the new one. The old
// names were another desktop's words.
const QHash<QString, QString>& renamedCommands()
{
    // Keys are bare action names, without a tag. Only one lookup is made, so each value has to be
    // the present name: a chain of two renames would stop halfway.
    static const QHash<QString, QString> table{
        {QStringLiteral("revealInFinder:"), QStringLiteral("revealInFileManager:")},
        {QStringLiteral("performClose:"), QStringLiteral("closeWindow:")},
        {QStringLiteral("performMiniaturize:"), QStringLiteral("minimizeWindow:")},
        {QStringLiteral("performZoom:"), QStringLiteral("zoomWindow:")},
        {QStringLiteral("arrangeInFront:"), QStringLiteral("raiseAllWindows:")},
        {QStringLiteral("makeKeyAndOrderFront:"), QStringLiteral("raiseWindow:")},
        {QStringLiteral("terminate:"), QStringLiteral("quit:")},
        {QStringLiteral("showGuessPanel:"), QStringLiteral("showSpellingPanel:")},
        {QStringLiteral("runPageLayout:"), QStringLiteral("showPageSetup:")},
        {QStringLiteral("performTextFinderAction:"), QStringLiteral("performFindAction:")},
        {QStringLiteral("_openRecentDocument:"), QStringLiteral("openRecentDocument:")},
    };
    return table;
}

// The identifier a stored one stands for now (a tag after '#' stays).
QString currentIdentifier(const QString& stored)
{
    // "performTextFinderAction:#3" is looked up as "performTextFinderAction:" and becomes
    // "performFindAction:#3". Looking up the whole string would miss the table whenever there is a
    // tag.
    const qsizetype hash = stored.indexOf(QLatin1Char('#'));
    const QString action = hash < 0 ? stored : stored.left(hash);
    const auto renamed = renamedCommands().constFind(action);
    if (renamed == renamedCommands().constEnd())
        return stored;
    return *renamed + (hash < 0 ? QString() : stored.mid(hash));
}

// Hidden items and items without a title are kept, unlike in ShortcutCatalog::collectItems(),
// because conflicts() has to see their shortcuts as well.
void collectEveryItem(const QList<QAction*>& menu, QList<QAction*>& into)
{
    for (QAction* item : menu) {
        if (item->isSeparator())
            continue;
        if (QMenu* submenu = item->menu()) {
            collectEveryItem(submenu->actions(), into);
            continue;
        }
        if (ShortcutCatalog::identifier(item))
            into.append(item);
    }
}

// The modifiers a shortcut needs, as the platform names them.
QString requiredModifierNames()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("⌘, ⌃, or ⌥");
#else
    return QStringLiteral("Ctrl, Meta, or Alt");
#endif
}

Assignment rejected(const QString& message)
{
    return {Assignment::Outcome::rejected, message, {}};
}

} // namespace

ShortcutOverrides& ShortcutOverrides::shared()
{
    // Never destroyed: connections may outlive the application object.
    static ShortcutOverrides* overrides = [] {
        auto* o = new ShortcutOverrides;
        // The first call may come from any thread, so the object is moved to the application's
        // thread. Without an application object it stays in the thread that made it.
        if (QCoreApplication::instance())
            o->moveToThread(QCoreApplication::instance()->thread());
        return o;
    }();
    return *overrides;
}

ShortcutOverrides::Overrides ShortcutOverrides::all()
{
    const QVariant stored = Defaults::store().value(storeKey);
    if (!stored.isValid())
        return {};
    const QJsonObject dictionary = Defaults::store().dictionaryValue(storeKey);
    Overrides result;
    // Translated entries wait here until the whole dictionary is read, so the outcome does not
    // depend on whether the old or the new name comes first.
    QHash<QString, KeyBinding> underOldNames;
    for (auto entry = dictionary.begin(); entry != dictionary.end(); ++entry) {
        if (!entry.value().isString())
            return {}; // one value that is not text voids them all
        const std::optional<KeyBinding> binding = KeyBinding::fromStorageString(entry.value().toString());
        // A text that does not parse costs only its own entry, unlike a value that is not text.
        if (!binding)
            continue;
        // set() and assign() write back what this function returned, so an old name leaves the
        // store with the next change to any binding.
        const QString id = currentIdentifier(entry.key());
        if (id == entry.key())
            result.insert(id, *binding);
        else
            underOldNames.insert(id, *binding);
    }
    // One stored under the new name too wins: it was set later.
    for (auto entry = underOldNames.constBegin(); entry != underOldNames.constEnd(); ++entry) {
        if (!result.contains(entry.key()))
            result.insert(entry.key(), entry.value());
    }
    return result;
}

void ShortcutOverrides::write(const Overrides& overrides)
{
    if (overrides.isEmpty()) {
        Defaults::store().remove(storeKey);
    } else {
        QJsonObject dictionary;
        for (auto entry = overrides.begin(); entry != overrides.end(); ++entry)
            dictionary.insert(entry.key(), entry.value().storageString());
        Defaults::store().setDictionary(storeKey, dictionary);
    }
    Q_EMIT shared().changed();
}

// Makes none of the checks of assign(). An unbound binding is stored as an entry like any other,
// so it takes the command's shortcut away instead of bringing the default back.
void ShortcutOverrides::set(const KeyBinding& binding, const QString& id)
{
    Overrides overrides = all();
    const auto found = overrides.constFind(id);
    // Returning here avoids a changed() signal when nothing would change.
    if (found != overrides.constEnd() && *found == binding)
        return;
    overrides.insert(id, binding);
    write(overrides);
}

ShortcutOverrides::Assignment ShortcutOverrides::assign(const KeyBinding& binding, const QString& id,
                                                      const QList<QAction*>& menu, Reassigning reassigning)
{
    // Removing a shortcut can't clash with anything, so it skips the checks below, which would
    // refuse it for having no modifier.
    if (binding.isUnbound()) {
        set(binding, id);
        return {};
    }
    const KeyBinding::Modifiers modifiers = binding.modifiers();
    // The comparison is exact: the same key with shift added is not caught here.
    if (binding.key() == QLatin1String("k") && modifiers == KeyBinding::command) {
        return rejected(binding.displayText()
                        + QStringLiteral(" opens the two-stroke chords, so no single command can have it."));
    }
#ifdef Q_OS_MACOS
    // The system takes this chord for the Help menu's search field.
    if (binding.key() == QLatin1String("/") && modifiers == (KeyBinding::shift | KeyBinding::command)) {
        return rejected(QStringLiteral("macOS keeps ⇧⌘/ for the Help menu's search field and never passes it to the app."));
    }
#endif
    // Shift alone does not count, since shift and a letter is ordinary typing.
    if (!(modifiers & (KeyBinding::command | KeyBinding::control | KeyBinding::option))) {
        return rejected(QStringLiteral("A shortcut needs ") + requiredModifierNames()
                        + QStringLiteral(". Without one it would fire every time you typed the key."));
    }
    // One holder that can't be moved refuses the chord even with Reassigning::on. This is settled
    // before anything is stored, so a refusal leaves all bindings as they were.
    const QList<Conflict> found = conflicts(binding, id, menu);
    for (const Conflict& conflict : found) {
        if (!conflict.id) {
            return rejected(binding.displayText() + QStringLiteral(" is ") + conflict.title
                            + QStringLiteral(", which can't be moved."));
        }
    }
    Overrides overrides = all();
    if (!found.isEmpty()) {
        if (reassigning == Reassigning::off)
            return {Assignment::Outcome::conflicts, {}, found};
        // The holders are unbound explicitly, because merely dropping their overrides could give
        // them the same chord back as their default. The past loop's check guarantees that each
        // has an identifier.
        for (const Conflict& conflict : found)
            overrides.insert(*conflict.id, KeyBinding::unbound());
    }
    overrides.insert(id, binding);
    // The unbound holders and the new binding go out in one write, so listeners get a single
    // changed() and never see two commands with the chord.
    write(overrides);
    return {};
}

QList<ShortcutOverrides::Conflict> ShortcutOverrides::conflicts(const KeyBinding& binding, const QString& excluding,
                                                                const QList<QAction*>& menu)
{
    if (binding.isUnbound())
        return {};
    const Overrides overrides = all();
    const QList<QAction*> items = everyItem(menu);

    // Gives untitled items a name to show, borrowed from a shown item with the same action.
    QHash<QString, QString> titles; // action name -> title of its last shown item
    for (const QAction* item : items) {
        if (item->isVisible() && !ShortcutCatalog::title(item).isEmpty())
            titles.insert(ShortcutCatalog::actionName(item), ShortcutCatalog::title(item));
    }

    QList<Conflict> result;
    for (const QAction* item : items) {
        const std::optional<QString> id = ShortcutCatalog::identifier(item);
        const bool offered = ShortcutCatalog::isOffered(item);
        const auto overridden = id ? overrides.constFind(*id) : overrides.constEnd();
        // An override counts only for offered items, just as apply() treats them. Any other item
        // is judged by the shortcut it carries. If a command's default is Ctrl+D and its override
        // is Ctrl+E, its item clashes with Ctrl+E and leaves Ctrl+D free.
        const KeyBinding effective = offered && overridden != overrides.constEnd()
            ? *overridden
            : ShortcutCatalog::binding(item);
        if (effective != binding)
            continue;
        // Skips every offered item of the command being bound, so it does not clash with itself
        // when it appears twice in the menu.
        if (offered && id == excluding)
            continue;
        QString title = ShortcutCatalog::title(item);
        if (title.isEmpty())
            title = titles.value(ShortcutCatalog::actionName(item), QStringLiteral("another command"));
        if (!item->isVisible())
            title += QStringLiteral(" (alias)");
        // A hidden item is never offered, so it is reported without an identifier and assign()
        // treats its chord as one that can't be moved.
        result.append({offered ? id : std::nullopt, title});
    }
    return result;
}

void ShortcutOverrides::apply(const Overrides& overrides, const QList<QAction*>& menu)
{
    for (QAction* item : menu) {
        if (QMenu* submenu = item->menu()) {
            apply(overrides, submenu->actions());
            continue;
        }
        if (item->isSeparator() || !ShortcutCatalog::isOffered(item))
            continue;
        // An offered item has a non-empty action name, so identifier() returns a value here.
        const auto found = overrides.constFind(*ShortcutCatalog::identifier(item));
        if (found != overrides.constEnd())
            item->setShortcut(found->keySequence());
    }
}

QList<QAction*> ShortcutOverrides::everyItem(const QList<QAction*>& menu)
{
    QList<QAction*> result;
    collectEveryItem(menu, result);
    return result;
}

} // namespace morwick

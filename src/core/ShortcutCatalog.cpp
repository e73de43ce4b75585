/*
 * Walks a menu's actions depth first and turns them into the list of commands the user may
 * re-bind. The walk gives each item the titles of the submenus above it; commands() then drops the
 * items whose action name is in one of three name sets and keeps one entry per identifier. The
 * sets are built on first use and handed out by reference after that. A default binding can also
 * be looked up by identifier alone, which searches the main menu table and needs no live menu.
 */
#include "core/ShortcutCatalog.h"

#include "core/MainMenuTable.h"
#include "platform/commands/ActionName.h"
#include "platform/commands/MenuItem.h"

#include <QAction>
#include <QMenu>

namespace morwick::ShortcutCatalog {

namespace {

QSet<QString> setOf(std::initializer_list<const char*> names)
{
    QSet<QString> result;
    for (const char* name : names)
        result.insert(QString::fromLatin1(name));
    return result;
}

// Appends to `into` instead of returning lists, so one list fills in menu order through the whole
// recursion. Each level passes down a new path list, which leaves the path of its siblings
// unchanged.
void collectItems(const QList<QAction*>& menu, const QStringList& path, QList<PathItem>& into)
{
    for (QAction* item : menu) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        // An item holding a submenu adds its title to the path but is not an entry itself. A
        // hidden one was skipped above, and its whole subtree with it.
        if (QMenu* submenu = item->menu()) {
            collectItems(submenu->actions(), path + QStringList{title(item)}, into);
            continue;
        }
        if (!actionName(item).isEmpty() && !title(item).isEmpty())
            into.append({path, item});
    }
}

// The default binding of the first shown item of `id` among `rows`, the
// rows of sections walked into.
std::optional<KeyBinding> tableDefault(const QList<MainMenuTable::Row>& rows, const QString& id)
{
    for (const MainMenuTable::Row& row : rows) {
        if (row.kind == MainMenuTable::Row::Kind::item && row.identifier() == id)
            return row.binding();
        // Searching a section where it stands keeps the search in row order. A section without the
        // command lets the search go on with the rows after it.
        if (row.kind == MainMenuTable::Row::Kind::section) {
            if (std::optional<KeyBinding> found = tableDefault(MainMenuTable::sectionRows(row.section), id))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

QList<PathItem> collectItems(const QList<QAction*>& menu)
{
    QList<PathItem> items;
    collectItems(menu, {}, items);
    return items;
}

const QSet<QString>& fixedSelectors()
{
    static const QSet<QString> set = setOf({
        ActionName::openVault, ActionName::setSyntaxLanguage, ActionName::saveWithEncoding, ActionName::reopenWithEncoding,
        ActionName::clearRecentDocuments, ActionName::openRecentDocument, ActionName::raiseWindow,
    });
    return set;
}

const QSet<QString>& unofferedSelectors()
{
    static const QSet<QString> set = setOf({
        ActionName::setTabWidth, ActionName::setLineEnding, ActionName::setThemeLight, ActionName::setThemeDark, ActionName::setThemeSystem,
        ActionName::setSyntaxPlainText, ActionName::startSpeaking, ActionName::stopSpeaking, ActionName::showSpellingPanel, ActionName::checkSpelling,
        ActionName::toggleContinuousSpellChecking, ActionName::toggleGrammarChecking, ActionName::toggleAutomaticSpellingCorrection,
        ActionName::showAbout, ActionName::checkForUpdates, ActionName::showShortcutSettings, ActionName::toggleShellCommand, ActionName::newVault,
        ActionName::addVault, ActionName::showVaultSettings, ActionName::showPageSetup, ActionName::printDocument, ActionName::sendFeedback,
    });
    return set;
}

const QSet<QString>& universalSelectors()
{
    static const QSet<QString> set = setOf({
        ActionName::undo, ActionName::redo, ActionName::cut, ActionName::copy, ActionName::paste, ActionName::delete_, ActionName::selectAll, ActionName::quit, ActionName::hide,
        ActionName::hideOtherApplications, ActionName::unhideAllApplications, ActionName::minimizeWindow, ActionName::zoomWindow,
        ActionName::raiseAllWindows,
    });
    return set;
}

bool isKeptAsIs(const QString& actionName)
{
    return fixedSelectors().contains(actionName) || unofferedSelectors().contains(actionName)
        || universalSelectors().contains(actionName);
}

// A plain QAction fails the cast and gives the empty name, so callers can treat it like a MenuItem
// without an action.
QString actionName(const QAction* item)
{
    const auto* menuItem = qobject_cast<const MenuItem*>(item);
    return menuItem ? menuItem->actionName() : QString();
}

std::optional<QString> identifier(const QAction* item)
{
    const auto* menuItem = qobject_cast<const MenuItem*>(item);
    if (!menuItem || menuItem->actionName().isEmpty())
        return std::nullopt;
    return menuItem->identifier();
}

QString title(const QAction* item)
{
    const QString text = item->text();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Save && &Close" becomes "Save & Close": the pair yields one "&" and the inner ++i steps
        // over its second half, while the mark before "C" is dropped. A single "&" at the very end
        // is dropped too.
        if (text.at(i) != QLatin1Char('&'))
            result.append(text.at(i));
        else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            result.append(text.at(++i));
    }
    return result;
}

// Hidden items are never offered. The title is not looked at, so an untitled item can be offered
// and still be absent from commands().
bool isOffered(const QAction* item)
{
    const QString action = actionName(item);
    return item->isVisible() && !action.isEmpty() && !isKeptAsIs(action);
}

KeyBinding binding(const QAction* item)
{
    return KeyBinding::fromKeySequence(item->shortcut());
}

QList<Command> commands(const QList<QAction*>& menu)
{
    const QList<PathItem> items = collectItems(menu);
    QList<Command> result;
    QSet<QString> taken;
    for (const PathItem& entry : items) {
        if (isKeptAsIs(actionName(entry.item)))
            continue;
        // collectItems() lets through only items with an action name, so there is an identifier to
        // dereference.
        const QString id = *identifier(entry.item);
        // The first item of a command supplies its title, path and binding; later ones with the
        // same identifier are ignored.
        if (taken.contains(id))
            continue;
        taken.insert(id);
        const QString itemTitle = title(entry.item);
        // An item directly in `menu` has an empty path, so its group is empty and its path is just
        // its title. The binding is the shortcut the item carries now, which is the default only
        // while no override has been applied to it.
        result.append({
            id,
            itemTitle,
            entry.path.isEmpty() ? QString() : entry.path.front(),
            (entry.path + QStringList{itemTitle}).join(QStringLiteral(": ")),
            binding(entry.item),
        });
    }
    return result;
}

KeyBinding defaultBinding(const QString& id)
{
    return tableDefault(MainMenuTable::rows(), id).value_or(KeyBinding::unbound());
}

} // namespace morwick::ShortcutCatalog

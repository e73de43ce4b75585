#pragma once

#include "platform/QtOneShotTimer.h"
#include "core/ShortcutCatalog.h"
#include "quickopen/OverlayListPanel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;

namespace morwick {

class MenuItem;
class MorwickWindowController;

// The command palette: an overlay over a window's editor column that lists
// every main-menu command that could run now, under its menu path and with
// its keys, narrows and ranks them by fuzzy match as the user types, and
// runs the chosen one as if its menu item had been chosen. The menu is the
// catalogue: the entries are collected and validated (through the command
// layer's responder walk, the same one the menus use) at each opening,
// before the palette takes the keyboard. It never lists itself.
// One controller per window, made by the window controller.
class CommandPaletteController : public QObject {
    Q_OBJECT
public:
    struct CommandEntry {
        // The menu path and the item's title, joined by ": ".
        QString title;
        QString shortcut;
        QPointer<MenuItem> menuItem;
    };
    using MenuEntry = ShortcutCatalog::PathItem;

    // The overlay waits on `timers` before it tells rows that replaced others.
    explicit CommandPaletteController(const OneShotTimers& timers = QtOneShotTimer::make, QObject* parent = nullptr);
    ~CommandPaletteController() override;

    // Opens the palette over the window, or closes it when shown.
    void toggle(MorwickWindowController* windowController);
    // Closes it and gives the keyboard back to what had it when it opened.
    void dismiss();
    bool isShown() const { return m_panel->isShown(); }

    OverlayListPanel& panel() const { return *m_panel; }
    const QList<CommandEntry>& entries() const { return m_entries; }
    const QList<CommandEntry>& filtered() const { return m_filtered; }

    // The items of the main menu the window shows (its menu bar), walked
    // depth first in menu order without separators and hidden items.
    static QList<MenuEntry> menuEntries(QWidget* window);
    static QString actionName(const QAction* item);

private:
    // Closes it; the keyboard goes back unless it went elsewhere already.
    void close(bool returningKeyboard);
    void collectEntries(QWidget* window);
    void refilter();
    void moveSelection(int step);
    void runSelected(int clickedRow);
    OverlayRow row(int index) const;

    std::unique_ptr<OverlayListPanel> m_panel;
    QPointer<MorwickWindowController> m_windowController;
    QList<CommandEntry> m_entries;
    QList<CommandEntry> m_filtered;
};

} // namespace morwick

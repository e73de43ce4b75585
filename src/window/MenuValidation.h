#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace morwick {

class Document;
class MorwickWindowController;

// How a command of a window is offered now: whether it is enabled, and the
// checkmark and title its menu item takes (none: left as they are).
struct CommandState {
    bool enabled = true;
    std::optional<bool> checked;
    std::optional<QString> title;
};

// What the validation of a window's commands reads of the window, taken at
// one moment. The active document is the focused pane's active tab's.
struct WindowFacts {
    const Document* activeDocument = nullptr;
    bool hasFocusedPane = false;
    int focusedPaneTabCount = 0;
    bool anyPaneHasTabs = false;
    int paneCount = 0;
    bool anyDocumentDirty = false;
    bool folderOpen = false;
    bool closedTabsEmpty = true;
    bool sidebarShown = false;
    bool sidebarListsTerminals = false;
    bool canPreviewActiveTab = false;
    bool isPreviewingActiveTab = false;
    // The terminal drawer: shown (docked or immersive), holding the focus,
    // its tab count and whether its selected tab is split.
    bool drawerShown = false;
    bool drawerHasFocus = false;
    int drawerTabCount = 0;
    bool drawerHasSplitLayout = false;
    // Whether converting the active text document's indentation to tabs
    // (true) or spaces would rewrite a line; asked only for those commands.
    std::function<bool(bool toTabs)> needsIndentationConversion;
};

// When each command of a window is enabled, ticked and how it is titled. The
// menus and the command palette ask the same question, so the palette lists
// exactly the enabled commands under their current titles.
namespace MenuValidation {

// The state of the command `action` (with its item's tag and represented
// object) in a window of these facts; none for a command the table does
// not name, which is enabled and left unchanged.
std::optional<CommandState> validate(const WindowFacts& facts, const QString& action, int tag,
                                     const QVariant& representedObject);

// The facts of a window now.
WindowFacts facts(MorwickWindowController& controller);

} // namespace MenuValidation

} // namespace morwick

#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;

namespace morwick {

// Performs the key equivalents of the main menu's hidden aliases. A hidden
// alias (MenuTableBuilder::markHiddenAlias) is an item that is never shown
// but whose key still sends its action
// (F2 for the bookmarks, Ctrl+Meta+H/J/K/L for pane focus, Ctrl+= for a
// larger font, Ctrl+Tab and Ctrl+PageDown for the next tab and their
// reverses for the previous one). Qt switches the shortcut of an invisible
// action off, so this filter on the application watches key presses
// instead: a press whose chord is the shortcut of a hidden alias in the
// installed menu performs that item (validated first, like any menu
// command) and is consumed. A focused terminal keeps the keys its shell
// reads, F2 among them.
class HiddenKeyEquivalents final : public QObject {
    Q_OBJECT
public:
    // `menu` gives the installed main menu at the time of each key press.
    explicit HiddenKeyEquivalents(std::function<QMenu*()> menu, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<QMenu*()> m_menu;
};

} // namespace morwick

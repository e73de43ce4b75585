#pragma once

#include "core/KeyBinding.h"

#include <QList>
#include <QString>

namespace morwick {

// The main menu as data: every item, hidden alias, separator and submenu in
// menu order, with each item's title, action name, default key equivalent
// and tag. The menu builder walks it to make the menus; the shortcut
// catalogue walks it for the commands the user may re-bind and their
// defaults. Parts whose items come from data held elsewhere (the vaults, the
// recent files, the encodings, the languages, the line endings) are section
// rows that the builder asks the owner of that data to fill.
namespace MainMenuTable {

// The parts of the menu that a row stands for.
enum class Section {
    vaults,          // the File ▸ Vaults submenu's items (vaultRows())
    vaultList,       // one item per vault, or "No Vaults"
    recentDocuments, // the recent files, listed above "Clear Menu" when it opens
    reopenEncodings, // the encodings to reopen a file in
    saveEncodings,   // the encodings to save a file in
    lineCommands,    // the line commands the editor's context menu shares (lineCommandRows())
    indentation,     // the indentation items the status bar shares (indentationRows())
    syntax,          // "Plain Text" and the languages
    lineEndings,     // the three line endings
    windowsMenu,     // marks the menu it is in as the application's windows menu
    helpMenu,        // marks the menu it is in as the application's help menu
};

struct Row {
    enum class Kind { item, hiddenAlias, separator, submenu, end, section };
    Kind kind = Kind::item;
    // An item's or submenu's title as the user reads it ("&" is a plain
    // ampersand); empty for most hidden aliases.
    QString title;
    QString action;
    // The default key equivalent (KeyBinding's key form; empty: no shortcut)
    // and its modifiers.
    QString key;
    KeyBinding::Modifiers modifiers = KeyBinding::command;
    int tag = 0;
    bool checkable = false;
    // The item that quits the application.
    bool quits = false;
    // Shown on a disabled item to say why it is.
    QString toolTip;
    Section section = Section::vaults;

    // The default binding, normalised.
    KeyBinding binding() const { return KeyBinding(key, modifiers); }
    // The command identifier (action, "#" and the tag unless 0).
    QString identifier() const;
};

// The whole main menu: the six top-level submenus and everything in them.
// Every submenu row is closed by an end row.
const QList<Row>& rows();
// The rows a section stands for; empty for sections filled from data
// (the vault list, the recent files, the encodings, the languages, the line
// endings) and for the markers.
const QList<Row>& sectionRows(Section section);

} // namespace MainMenuTable

} // namespace morwick

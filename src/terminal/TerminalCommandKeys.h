#pragma once

#include <Qt>

namespace morwick {

// Which keys a focused terminal keeps from the menu. Keys without Ctrl are
// typing, function keys and Alt chords: they belong to the shell (F2
// included, which the editor reads as a bookmark key). Ctrl keys that make a
// control character in xterm (Ctrl+C, Ctrl+D, Ctrl+R, Ctrl+[, Ctrl+2 to
// Ctrl+8, Ctrl+/, Ctrl+Backspace, …) belong to the shell too; the terminal's
// own copy, paste and clear answer to Ctrl+Shift+C, Ctrl+Shift+V and
// Ctrl+Shift+K; every other Ctrl key (Ctrl+1, Ctrl+9, Ctrl+0, Ctrl+=, Ctrl+-,
// Ctrl+`, Ctrl+Tab, Ctrl+Page Up and Down, Ctrl+Shift with a letter, …) goes
// its usual way, so the menu's command keys still work. Ctrl+Return, which
// xterm sends as a carriage return, goes to the shell unless a menu item
// shows it and takes it there.
namespace TerminalCommandKeys {

enum class Use {
    usual, // the menu's shortcuts first, then the terminal
    shell, // straight to the shell
    copy,
    paste,
    clear, // unless a menu item has the key
    shellUnlessMenuTakes, // to the shell unless a shown menu item can take it
};

Use use(int key, Qt::KeyboardModifiers modifiers);

// Whether the terminal takes the key before any menu shortcut sees it.
bool keepsFromMenu(int key, Qt::KeyboardModifiers modifiers);

} // namespace TerminalCommandKeys

} // namespace morwick

#pragma once

#include <Qt>

namespace morwick {

// Which keys a focused terminal keeps from the menu. Ctrl keys that make a
// control character (Ctrl+C, Ctrl+D, Ctrl+R, Ctrl+[, …) belong to the shell;
// the terminal's own copy and paste answer to Ctrl+Shift+C and Ctrl+Shift+V;
// every other key goes its usual way, so the menu's command keys still work.
namespace TerminalCommandKeys {

enum class Use {
    usual, // the menu's shortcuts first, then the terminal
    shell, // straight to the shell
    copy,
    paste,
};

Use use(int key, Qt::KeyboardModifiers modifiers);

} // namespace TerminalCommandKeys

} // namespace morwick

#include "terminal/TerminalCommandKeys.h"

namespace morwick::TerminalCommandKeys {

Use use(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (!(held & Qt::ControlModifier))
        return Use::shell;
    if (held & (Qt::AltModifier | Qt::MetaModifier))
        return Use::usual;
    const bool shift = held & Qt::ShiftModifier;
    if (key == Qt::Key_Return && !shift)
        return Use::shellUnlessMenuTakes;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        if (!shift)
            return Use::shell;
        if (key == Qt::Key_C)
            return Use::copy;
        if (key == Qt::Key_V)
            return Use::paste;
        if (key == Qt::Key_K)
            return Use::clear;
        return Use::usual;
    }
    // @ [ \ ] ^ _ and space: Shift is part of typing some of them.
    if ((key >= Qt::Key_At && key <= Qt::Key_Underscore) || key == Qt::Key_Space)
        return Use::shell;
    // The keys that make a control character in xterm besides: 2 to 8 (NUL,
    // ESC, ^\ ^] ^^ ^_ and DEL), / (^_) and Backspace (^H).
    if (!shift && ((key >= Qt::Key_2 && key <= Qt::Key_8) || key == Qt::Key_Slash || key == Qt::Key_Backspace))
        return Use::shell;
    return Use::usual;
}

bool keepsFromMenu(int key, Qt::KeyboardModifiers modifiers)
{
    switch (use(key, modifiers)) {
    case Use::shell:
    case Use::copy:
    case Use::paste: return true;
    case Use::usual:
    case Use::clear:
    case Use::shellUnlessMenuTakes: return false;
    }
    return false;
}

} // namespace morwick::TerminalCommandKeys

#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

namespace morwick {

// The key-binding table of text views, with Linux conventions: arrows,
// Ctrl+Left/Right by word, Ctrl+Up/Down by paragraph, Home/End by row,
// Ctrl+Home/End for the document, PageUp/PageDown, Shift to extend. Keys map to command selectors
// ("moveWordLeft:"), which the view performs through doCommand().
//
// The menu commands (undo:, redo:, cut:, copy:, paste:, selectAll:) are not
// in this table: they come from the command layer, through the window's
// menu. menuAction() names them for a view that lives outside a window with
// a menu.
namespace KeyBindings {

// The selector bound to the key, or an empty string.
QString selector(int key, Qt::KeyboardModifiers modifiers);
QString selector(const QKeyEvent* event);
// The menu action of a standard editing shortcut ("undo:"), or empty.
QString menuAction(const QKeyEvent* event);

} // namespace KeyBindings

} // namespace morwick

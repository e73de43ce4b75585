#pragma once

#include <QRectF>

class QAbstractItemView;
class QPainter;

namespace morwick {

// How every sidebar list (the file tree, the pinned files, the terminal
// list) draws behind a row: the selection as a rounded fill only while the
// list has keyboard focus, and the same fill on the row of the file open in
// the active editor tab unless that row already shows a focused selection.
// Rows never switch to the style's emphasized (white on accent) look.
class SidebarRowView {
public:
    // Whether the list counts as focused: it, or a view inside it (a rename
    // field in a cell), is its window's focus widget.
    static bool isKeyboardFocused(const QAbstractItemView& list);
    // The rounded rectangle the fills take in a row.
    static QRectF fillRect(const QRectF& row);
    // Sets a list up to draw as a sidebar list: no frame, no background of
    // its own, and the style's selection highlight made invisible (rows draw
    // their own marks).
    static void prepareList(QAbstractItemView& list);
    // Draws the row's background marks.
    static void drawBackground(QPainter& painter, const QRectF& row, bool isSelected, bool isListFocused, bool isActiveItem);
};

} // namespace morwick

/*
 * Turns key presses into action names such as "moveLeft:". One look-up searches a fixed table of
 * editing keys for an exact key and modifier pair; the other asks Qt whether the event is one of
 * the platform's standard editing shortcuts. Both give a null string when nothing matches, and
 * neither performs the action.
 */
#include "platform/text/KeyBindings.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <array>

namespace morwick::KeyBindings {

namespace {

// One row of the table; `selector` points to a string literal, so rows own nothing.
struct Binding {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* selector;
};

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// No key and modifier pair occurs twice, so the order of rows has no effect. Qt reports Shift+Tab
// as Key_Backtab, usually with Shift still set, hence its two rows. Return and the keypad's Enter
// are different keys to Qt and need a row each. Each row names Binding so that std::array can
// deduce its type and length.
const std::array Table{
    Binding{Qt::Key_Left, None, "moveLeft:"},
    Binding{Qt::Key_Left, Shift, "moveLeftAndModifySelection:"},
    Binding{Qt::Key_Left, Ctrl, "moveWordLeft:"},
    Binding{Qt::Key_Left, CtrlShift, "moveWordLeftAndModifySelection:"},
    Binding{Qt::Key_Right, None, "moveRight:"},
    Binding{Qt::Key_Right, Shift, "moveRightAndModifySelection:"},
    Binding{Qt::Key_Right, Ctrl, "moveWordRight:"},
    Binding{Qt::Key_Right, CtrlShift, "moveWordRightAndModifySelection:"},
    Binding{Qt::Key_Up, None, "moveUp:"},
    Binding{Qt::Key_Up, Shift, "moveUpAndModifySelection:"},
    Binding{Qt::Key_Up, Ctrl, "moveToBeginningOfParagraph:"},
    Binding{Qt::Key_Up, CtrlShift, "moveToBeginningOfParagraphAndModifySelection:"},
    Binding{Qt::Key_Down, None, "moveDown:"},
    Binding{Qt::Key_Down, Shift, "moveDownAndModifySelection:"},
    Binding{Qt::Key_Down, Ctrl, "moveToEndOfParagraph:"},
    Binding{Qt::Key_Down, CtrlShift, "moveToEndOfParagraphAndModifySelection:"},
    Binding{Qt::Key_Home, None, "moveToBeginningOfLine:"},
    Binding{Qt::Key_Home, Shift, "moveToBeginningOfLineAndModifySelection:"},
    Binding{Qt::Key_Home, Ctrl, "moveToBeginningOfDocument:"},
    Binding{Qt::Key_Home, CtrlShift, "moveToBeginningOfDocumentAndModifySelection:"},
    Binding{Qt::Key_End, None, "moveToEndOfLine:"},
    Binding{Qt::Key_End, Shift, "moveToEndOfLineAndModifySelection:"},
    Binding{Qt::Key_End, Ctrl, "moveToEndOfDocument:"},
    Binding{Qt::Key_End, CtrlShift, "moveToEndOfDocumentAndModifySelection:"},
    Binding{Qt::Key_PageUp, None, "pageUp:"},
    Binding{Qt::Key_PageUp, Shift, "pageUpAndModifySelection:"},
    Binding{Qt::Key_PageDown, None, "pageDown:"},
    Binding{Qt::Key_PageDown, Shift, "pageDownAndModifySelection:"},
    Binding{Qt::Key_Backspace, None, "deleteBackward:"},
    Binding{Qt::Key_Backspace, Shift, "deleteBackward:"},
    Binding{Qt::Key_Backspace, Ctrl, "deleteWordBackward:"},
    Binding{Qt::Key_Backspace, CtrlShift, "deleteToBeginningOfLine:"},
    Binding{Qt::Key_Delete, None, "deleteForward:"},
    Binding{Qt::Key_Delete, Ctrl, "deleteWordForward:"},
    Binding{Qt::Key_Delete, CtrlShift, "deleteToEndOfLine:"},
    Binding{Qt::Key_Return, None, "insertNewline:"},
    Binding{Qt::Key_Enter, None, "insertNewline:"},
    Binding{Qt::Key_Return, Shift, "insertLineBreak:"},
    Binding{Qt::Key_Enter, Shift, "insertLineBreak:"},
    Binding{Qt::Key_Tab, None, "insertTab:"},
    Binding{Qt::Key_Backtab, Shift, "insertBacktab:"},
    Binding{Qt::Key_Backtab, None, "insertBacktab:"},
    Binding{Qt::Key_Escape, None, "cancelOperation:"},
};

} // namespace

QString selector(int key, Qt::KeyboardModifiers modifiers)
{
    // Drops modifiers such as the keypad's, which would spoil the exact comparison below. Alt and
    // Meta stay although no row uses them: Alt+Left must find nothing rather than pass for a plain
    // Left and give "moveLeft:".
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    for (const Binding& b : Table) {
        // The modifiers must be equal, not merely included: Ctrl+Shift+Left skips the Shift row
        // and the Ctrl row and gives "moveWordLeftAndModifySelection:".
        if (b.key == key && b.modifiers == modifiers)
            return QString::fromLatin1(b.selector);
    }
    return {};
}

QString selector(const QKeyEvent* event)
{
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // The keypad's own modifier says nothing about the command.
    modifiers &= ~Qt::KeypadModifier;
    return selector(event->key(), modifiers);
}

// Leaves the choice of keys to Qt, whose matches() knows every shortcut the platform gives a
// command, so that Copy can answer to more than one chord without a row for each.
QString menuAction(const QKeyEvent* event)
{
    static const std::array<std::pair<QKeySequence::StandardKey, const char*>, 6> keys{{
        {QKeySequence::Undo, "undo:"},
        {QKeySequence::Redo, "redo:"},
        {QKeySequence::Cut, "cut:"},
        {QKeySequence::Copy, "copy:"},
        {QKeySequence::Paste, "paste:"},
        {QKeySequence::SelectAll, "selectAll:"},
    }};
    // The first match wins, so the order would decide if a platform gave two of these commands the
    // same chord.
    for (const auto& [standard, action] : keys) {
        if (event->matches(standard))
            return QString::fromLatin1(action);
    }
    return {};
}

} // namespace morwick::KeyBindings

/*
 * Turns key presses into command names for a text view, by two separate routes. selector() scans a
 * fixed table for an exact pair of key and modifiers, while menuAction() asks Qt whether the event
 * is one of six standard editing shortcuts. Both answer with an empty string when nothing fits.
 * Neither performs a command, and neither consults the other, so a caller that wants both kinds
 * must ask both.
 */
#include "textview/KeyBindings.h"

#include "platform/commands/ActionName.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <array>

namespace morwick::KeyBindings {

namespace {

// `modifiers` is the whole set that must be held, not a minimum: a row for Ctrl does not match
// Ctrl+Shift.
struct Binding {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* selector;
};

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// No pair of key and modifiers occurs twice, so the order of the rows has no effect; a second row
// for a pair would never be reached. A key needs a row for each set of modifiers it answers to:
// Shift+Backspace has its own, while Shift+Delete has none and yields an empty string. Return and
// Enter are separate keys in Qt, and Backtab is what Qt reports for Shift+Tab, listed with and
// without Shift so that either form matches.
const std::array Table{
    Binding{Qt::Key_Left, None, ActionName::moveLeft},
    Binding{Qt::Key_Left, Shift, ActionName::moveLeftAndModifySelection},
    Binding{Qt::Key_Left, Ctrl, ActionName::moveWordLeft},
    Binding{Qt::Key_Left, CtrlShift, ActionName::moveWordLeftAndModifySelection},
    Binding{Qt::Key_Right, None, ActionName::moveRight},
    Binding{Qt::Key_Right, Shift, ActionName::moveRightAndModifySelection},
    Binding{Qt::Key_Right, Ctrl, ActionName::moveWordRight},
    Binding{Qt::Key_Right, CtrlShift, ActionName::moveWordRightAndModifySelection},
    Binding{Qt::Key_Up, None, ActionName::moveUp},
    Binding{Qt::Key_Up, Shift, ActionName::moveUpAndModifySelection},
    Binding{Qt::Key_Up, Ctrl, ActionName::moveToBeginningOfParagraph},
    Binding{Qt::Key_Up, CtrlShift, ActionName::moveToBeginningOfParagraphAndModifySelection},
    Binding{Qt::Key_Down, None, ActionName::moveDown},
    Binding{Qt::Key_Down, Shift, ActionName::moveDownAndModifySelection},
    Binding{Qt::Key_Down, Ctrl, ActionName::moveToEndOfParagraph},
    Binding{Qt::Key_Down, CtrlShift, ActionName::moveToEndOfParagraphAndModifySelection},
    Binding{Qt::Key_Home, None, ActionName::moveToBeginningOfLine},
    Binding{Qt::Key_Home, Shift, ActionName::moveToBeginningOfLineAndModifySelection},
    Binding{Qt::Key_Home, Ctrl, ActionName::moveToBeginningOfDocument},
    Binding{Qt::Key_Home, CtrlShift, ActionName::moveToBeginningOfDocumentAndModifySelection},
    Binding{Qt::Key_End, None, ActionName::moveToEndOfLine},
    Binding{Qt::Key_End, Shift, ActionName::moveToEndOfLineAndModifySelection},
    Binding{Qt::Key_End, Ctrl, ActionName::moveToEndOfDocument},
    Binding{Qt::Key_End, CtrlShift, ActionName::moveToEndOfDocumentAndModifySelection},
    Binding{Qt::Key_PageUp, None, ActionName::pageUp},
    Binding{Qt::Key_PageUp, Shift, ActionName::pageUpAndModifySelection},
    Binding{Qt::Key_PageDown, None, ActionName::pageDown},
    Binding{Qt::Key_PageDown, Shift, ActionName::pageDownAndModifySelection},
    Binding{Qt::Key_Backspace, None, ActionName::deleteBackward},
    Binding{Qt::Key_Backspace, Shift, ActionName::deleteBackward},
    Binding{Qt::Key_Backspace, Ctrl, ActionName::deleteWordBackward},
    Binding{Qt::Key_Backspace, CtrlShift, ActionName::deleteToBeginningOfLine},
    Binding{Qt::Key_Delete, None, ActionName::deleteForward},
    Binding{Qt::Key_Delete, Ctrl, ActionName::deleteWordForward},
    Binding{Qt::Key_Delete, CtrlShift, ActionName::deleteToEndOfLine},
    Binding{Qt::Key_Return, None, ActionName::insertNewline},
    Binding{Qt::Key_Enter, None, ActionName::insertNewline},
    Binding{Qt::Key_Return, Shift, ActionName::insertLineBreak},
    Binding{Qt::Key_Enter, Shift, ActionName::insertLineBreak},
    Binding{Qt::Key_Tab, None, ActionName::insertTab},
    Binding{Qt::Key_Backtab, Shift, ActionName::insertBacktab},
    Binding{Qt::Key_Backtab, None, ActionName::insertBacktab},
    Binding{Qt::Key_Escape, None, ActionName::cancelOperation},
};

} // namespace

QString selector(int key, Qt::KeyboardModifiers modifiers)
{
    // Other bits, such as the keypad flag, would defeat the equality test below. Alt and Meta are
    // kept though no row uses them, so Ctrl+Alt+Left finds nothing instead of acting as Ctrl+Left.
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    for (const Binding& b : Table) {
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

QString menuAction(const QKeyEvent* event)
{
    // Built on the first call and kept. matches() compares with the platform's own bindings, so
    // one entry may cover several key combinations.
    static const std::array<std::pair<QKeySequence::StandardKey, const char*>, 6> keys{{
        {QKeySequence::Undo, ActionName::undo},
        {QKeySequence::Redo, ActionName::redo},
        {QKeySequence::Cut, ActionName::cut},
        {QKeySequence::Copy, ActionName::copy},
        {QKeySequence::Paste, ActionName::paste},
        {QKeySequence::SelectAll, ActionName::selectAll},
    }};
    for (const auto& [standard, action] : keys) {
        if (event->matches(standard))
            return QString::fromLatin1(action);
    }
    return {};
}

} // namespace morwick::KeyBindings

// The text view's focus: becoming and resigning first responder, and lending
// the keyboard to an overlay that hands it back (KeyboardLoan).

#include "textview/TextView.h"
#include "textview/TextViewPart.h"

#include <QApplication>
#include <QFocusEvent>

namespace morwick {

void TextView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_keyboardLoan->end();
    becomeFirstResponder();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    // Whatever takes the keyboard, a composition ends as it shows.
    endComposition();
    QWidget::focusOutEvent(event);
    // Leaving the window, opening a popup or lending the keyboard to the
    // menu bar (which hands it back) keeps the view the window's first
    // responder.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::MenuBarFocusReason) {
        m_caretBlink->stop();
        update();
        return;
    }
    // The application's focus widget is already the one taking the keyboard.
    m_keyboardLoan->lenderLostKeyboard(QApplication::focusWidget());
    resignFirstResponder();
}

bool TextView::becomeFirstResponder()
{
    m_caretBlink->restart(hasFocus());
    update();
    for (TextViewPart* part : m_parts)
        part->focusChanged(true);
    return true;
}

bool TextView::resignFirstResponder()
{
    for (TextViewPart* part : m_parts)
        part->focusChanged(false);
    m_caretBlink->stop();
    update();
    return true;
}

bool TextView::isFirstResponderOfWindow() const
{
    return window() && window()->focusWidget() == this;
}

bool TextView::isWindowKey() const
{
    return window() && window()->isActiveWindow();
}

} // namespace morwick

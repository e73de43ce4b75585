// The text view's focus: becoming and resigning first responder, and lending
// the keyboard to an overlay that hands it back.

#include "textview/TextView.h"
#include "textview/TextViewPart.h"

#include <QApplication>
#include <QFocusEvent>

#include <utility>

namespace morwick {

void TextView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    endKeyboardLoan();
    becomeFirstResponder();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Leaving the window or opening a popup keeps the view the window's
    // first responder.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        m_blinkTimer->stop();
        update();
        return;
    }
    // The application's focus widget is already the one taking the keyboard.
    if (isKeyboardLent() && borrowerHolds(QApplication::focusWidget()))
        watchKeyboardLoan();
    else
        endKeyboardLoan();
    resignFirstResponder();
}

void TextView::lendKeyboard(QWidget* borrower)
{
    if (borrower && hasFocus())
        m_keyboardBorrower = borrower;
}

bool TextView::borrowerHolds(const QWidget* widget) const
{
    return m_keyboardBorrower && widget && (widget == m_keyboardBorrower || m_keyboardBorrower->isAncestorOf(widget));
}

void TextView::watchKeyboardLoan()
{
    if (m_keyboardLoanWatch)
        return;
    m_keyboardLoanWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Back here (focusInEvent ends the loan), out of the window, or still
        // with the borrower: the loan goes on.
        if (!now || now == this || now->window() != window() || borrowerHolds(now))
            return;
        endKeyboardLoan();
        resignFirstResponder();
    });
}

void TextView::endKeyboardLoan()
{
    m_keyboardBorrower = nullptr;
    if (m_keyboardLoanWatch)
        disconnect(std::exchange(m_keyboardLoanWatch, {}));
}

bool TextView::becomeFirstResponder()
{
    restartBlink();
    update();
    for (TextViewPart* part : m_parts)
        part->focusChanged(true);
    return true;
}

bool TextView::resignFirstResponder()
{
    for (TextViewPart* part : m_parts)
        part->focusChanged(false);
    m_blinkTimer->stop();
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

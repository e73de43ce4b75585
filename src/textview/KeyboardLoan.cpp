/*
 * Tracks a borrower widget and, once the lender has lost focus to it, follows the application's
 * focus changes: lend() must come while the lender still has focus, and lenderLostKeyboard() then
 * starts the watch or drops the loan.
 */
#include "textview/KeyboardLoan.h"

#include <QApplication>

#include <utility>

namespace morwick {

KeyboardLoan::KeyboardLoan(QWidget& lender, std::function<void()> keyboardGone)
    : m_lender(lender), m_keyboardGone(std::move(keyboardGone))
{
}

KeyboardLoan::~KeyboardLoan()
{
    // The connection's context is the lender, which may outlive this object, whose pointer the
    // lambda holds.
    end();
}

void KeyboardLoan::lend(QWidget* borrower)
{
    if (borrower && m_lender.hasFocus())
        m_borrower = borrower;
}

void KeyboardLoan::lenderLostKeyboard(const QWidget* holder)
{
    if (isLent() && borrowerHolds(holder))
        watch();
    else
        end();
}

bool KeyboardLoan::borrowerHolds(const QWidget* widget) const
{
    return m_borrower && widget && (widget == m_borrower || m_borrower->isAncestorOf(widget));
}

void KeyboardLoan::watch()
{
    if (m_watch)
        return;
    m_watch = QObject::connect(qApp, &QApplication::focusChanged, &m_lender, [this](QWidget*, QWidget* now) {
        // Back here (the lender's focus-in ends the loan), out of the window,
        // or still with the borrower: the loan goes on.
        if (!now || now == &m_lender || now->window() != m_lender.window() || borrowerHolds(now))
            return;
        // Ended first, so isLent() is already false when the callback runs.
        end();
        m_keyboardGone();
    });
}

void KeyboardLoan::end()
{
    m_borrower = nullptr;
    if (m_watch)
        QObject::disconnect(std::exchange(m_watch, {}));
}

} // namespace morwick

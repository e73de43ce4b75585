#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace morwick {

// The keyboard a view lends to an overlay that takes it only to hand it back
// (a palette, a go-to field): while the borrower or a widget inside it holds
// the keyboard, the view has resigned, but whatever waits for the keyboard's
// return stays (isLent, read as the view resigns). The loan ends when the
// keyboard comes back, or when it goes anywhere else in the window, which
// resigns the view as any other loss of the keyboard does. A view without
// the keyboard lends nothing. It owns the borrower and the watch on where
// the keyboard goes while the borrower has it.
class KeyboardLoan {
public:
    // `lender` is the view; `keyboardGone` resigns it once the keyboard
    // goes from the borrower anywhere else in its window.
    KeyboardLoan(QWidget& lender, std::function<void()> keyboardGone);
    ~KeyboardLoan();
    KeyboardLoan(const KeyboardLoan&) = delete;
    KeyboardLoan& operator=(const KeyboardLoan&) = delete;

    void lend(QWidget* borrower);
    bool isLent() const { return !m_borrower.isNull(); }
    // The lender lost the keyboard to `holder`, the application's focus
    // widget: the loan goes on while the borrower holds it, and ends
    // otherwise.
    void lenderLostKeyboard(const QWidget* holder);
    void end();

private:
    bool borrowerHolds(const QWidget* widget) const;
    void watch();

    QWidget& m_lender;
    std::function<void()> m_keyboardGone;
    QPointer<QWidget> m_borrower;
    QMetaObject::Connection m_watch;
};

} // namespace morwick

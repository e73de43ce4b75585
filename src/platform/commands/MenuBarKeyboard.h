#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

namespace morwick {

// The keyboard while a window's menu bar holds it. Qt gives the menu bar the
// keyboard when a menu opens from an Alt key or when Escape closes a menu
// the bar opened; the widget that had the keyboard before is still the one
// the user works in, so commands (and the menus' validation) start their
// walk there. Escape out of a menu leaves the menu bar at once and hands the
// keyboard back to that widget, so that what is typed next reaches it.
//
// One watcher for the application, made on first use; it watches focus
// changes and the Escape key of menus, and keeps one entry per menu bar
// that holds the keyboard.
class MenuBarKeyboard final : public QObject {
    Q_OBJECT
public:
    // Starts watching, once (the command layer does it for every window it
    // learns of).
    static void install();

    // The widget that had the keyboard before `bar` took it, while the bar
    // holds it and that widget is still in the bar's window; null otherwise.
    static QWidget* keyboardOwner(const QMenuBar* bar);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuBarKeyboard();
    static MenuBarKeyboard* instance();
    void focusChanged(QWidget* old, QWidget* now);
    // Lets the bar go when it still holds the keyboard with no menu open.
    static void leave(QMenuBar* bar);

    struct Holding {
        QPointer<QMenuBar> bar;
        QPointer<QWidget> owner;
    };
    QList<Holding> m_holdings;
};

} // namespace morwick

#pragma once

#include <QString>

class QMenu;
class QObject;
class QWidget;

namespace morwick {

class MenuItem;
class Responder;

// Sends actions along the responder walk: the focus widget of the window (the
// widget the menu bar took the keyboard from, while the bar holds it) and
// each of its ancestors that is a Responder, then the window's controller,
// then the application delegate. The first that responds performs the action
// (or validates the item). Menus are validated when they are about to show
// and again just before a shortcut performs, because Qt never fires the
// shortcut of a disabled action: between showings every item stays enabled.
namespace CommandRouter {

// The application delegate, last in every walk. Null clears it.
void setApplicationResponder(Responder* responder);
Responder* applicationResponder();

// The controller of a top-level window, asked after the window's widgets.
// The entry is dropped when the window is destroyed.
void setWindowResponder(QWidget* window, Responder* responder);
// The controller registered for the top-level `window`, or null.
Responder* windowResponder(QWidget* window);

// The window commands go to: the active window, or, while a sheet is the
// active window, the registered window that shows it; else null.
QWidget* targetWindow();

// Whether `window` shows a sheet: a visible modal dialog made on it. Such a
// window takes no commands of its own until the sheet is answered.
bool showsSheet(QWidget* window);

// Where the keyboard of `window` is for commands: its focus widget, or while
// its menu bar holds the keyboard, the widget the bar took it from (null
// when that is unknown).
QWidget* keyboardFocus(const QWidget* window);

// The first responder of the walk from `window` (null: the active window)
// that responds to `action`, or null.
Responder* target(const QString& action, QWidget* window = nullptr);

// Sends `action` along the walk; returns whether a responder performed it.
bool send(const QString& action, QObject* sender, QWidget* window = nullptr);

// Whether `item` is enabled now: asks the responder that would perform it.
// Items that no responder handles are disabled.
bool validate(MenuItem* item, QWidget* window = nullptr);

// Validates every item of `menu` each time it is about to show, and enables
// them all again when it hides, so that their shortcuts keep firing.
void attachValidation(QMenu* menu);

} // namespace CommandRouter

} // namespace morwick

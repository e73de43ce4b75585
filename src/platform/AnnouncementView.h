#pragma once

#include "platform/OneShotTimer.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace morwick {

// The element of a window through which it speaks to a screen reader: a
// notification (as AT-SPI calls it) that shows with the announcement as its
// name. Qt 6.4 has no announcement event, and Orca ignores a name change on
// an element of most roles; a notification that becomes showing it speaks.
// The element hides again, its name cleared, a few seconds later, so no
// stale message stays in the window's tree. It takes no room, no mouse and
// no focus. A child of its window, which owns it.
class AnnouncementView final : public QWidget {
    Q_OBJECT
public:
    // The announcer of the window that holds `widget`; made when asked to.
    enum class Make { ifMissing, never };
    static AnnouncementView* of(QWidget* widget, Make make = Make::ifMissing);

    // Shows `text` to a reader: the element shows with it as its name (shown
    // again when it was showing, so a repeated text is spoken again).
    void say(const QString& text);
    // What it says now; empty once it hid.
    QString text() const { return accessibleName(); }
    // Takes the timer that hides it from `timers` (the real clock's until
    // then).
    void useTimers(const OneShotTimers& timers);

    static constexpr int shownMilliseconds = 4000;

private:
    explicit AnnouncementView(QWidget* window);
    void withdraw();

    std::unique_ptr<OneShotTimer> m_hide;
};

} // namespace morwick

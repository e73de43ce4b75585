#pragma once

#include <QAccessible>

namespace morwick {

// While one exists, what widgets tell assistive technology reaches no one:
// for a stretch in which widgets are made or filled before they show, where
// a reader finds them whole once they show (or take the keyboard), and each
// change told on the way would only be worked through long after, or move
// the reader's attention to a widget before it has the keyboard. Qt keeps
// its own accessibility caches right meanwhile. Made and ended on the GUI
// thread, within one stretch of work.
class QuietAccessibility {
public:
    QuietAccessibility();
    ~QuietAccessibility();
    QuietAccessibility(const QuietAccessibility&) = delete;
    QuietAccessibility& operator=(const QuietAccessibility&) = delete;

private:
    QAccessible::UpdateHandler m_previous;
};

} // namespace morwick

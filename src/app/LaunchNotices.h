#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace morwick {

// What a launch has found that the user must hear of once its first window
// is up (a session folder it cannot use, no way for a second `morwick FILE`
// to reach it): each notice a warning alert on the front window, told once,
// in the order they were found. Main thread only.
class LaunchNotices {
public:
    // `message` what is wrong, `details` what it means and what to do.
    void add(const QString& message, const QString& details);
    // The launch has no private folder to take the requests of a second
    // `morwick FILE` in: `problem` says why.
    void addUnreachableInstance(const QString& problem);
    bool isEmpty() const { return m_notices.isEmpty(); }
    // Shows each notice on `window` (null: application-modal) and forgets it.
    void tell(QWidget* window);

private:
    struct Notice {
        QString message;
        QString details;
    };
    QList<Notice> m_notices;
};

} // namespace morwick

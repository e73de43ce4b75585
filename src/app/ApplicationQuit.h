#pragma once

#include <QObject>

namespace morwick {

class WindowList;

// The quit path of every request to quit (the Quit command, SIGTERM, the
// session manager's logout): writes the session, then reviews the windows
// of `windows` that need it; quits unless a review was cancelled. A quit
// asked for while a review runs waits for that review's answer.
//
// Invariants: isReviewingQuit() implies isTerminating(); after a cancelled
// review neither holds. Main thread only.
class ApplicationQuit final : public QObject {
public:
    explicit ApplicationQuit(WindowList& windows);

    // Starts the quit path.
    void requestQuit();
    bool isTerminating() const { return m_isTerminating; }
    bool isReviewingQuit() const { return m_isReviewingQuit; }
    // From now on SIGTERM and a logout quit through requestQuit().
    void watchForQuitRequests();

private:
    // Ends the process once the quit review agreed.
    void quitAgreed();

    WindowList& m_windows;
    bool m_isTerminating = false;
    bool m_isReviewingQuit = false;
};

} // namespace morwick

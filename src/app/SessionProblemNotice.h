#pragma once

#include "app/SessionStore.h"

#include <QList>
#include <QObject>

#include <functional>

namespace morwick {

class MorwickWindowController;

// Says in a window, when it happens, that the session could not keep an
// unsaved text for the next launch (a full disk, a folder that refuses the
// file): on the window that shows the text, naming it, with the system's
// reason. The session store tells of a failed save once until a save goes
// through again, so it is said once. A text no open window shows (a closed
// tab's), or a session file that cannot be written, is said on the first
// window. Closing and quitting then ask about what the session cannot keep;
// a save that fails as the application quits says nothing here, since the
// quit's questions say why. Main thread only; one at a time, for as long
// as it lives.
class SessionProblemNotice final : public QObject {
    Q_OBJECT
public:
    using Windows = std::function<QList<MorwickWindowController*>()>;

    // `windows` gives the windows in window-list order; `isQuitting` whether
    // the application is quitting.
    SessionProblemNotice(Windows windows, std::function<bool()> isQuitting, QObject* parent);
    ~SessionProblemNotice() override;

    // Says what the store could not keep.
    void tell(const SessionStore::WriteProblem& problem);

private:
    Windows m_windows;
    std::function<bool()> m_isQuitting;
};

} // namespace morwick

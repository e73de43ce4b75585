#pragma once

#include "platform/DefaultsStore.h"

#include <QString>

namespace morwick {

// The one user-defaults store of the process, which holds every setting,
// list and key binding. In a process that hosts unit tests it is a private
// suite of this process: emptied when it is first used and removed when the
// process exits, and suites that dead test processes left behind are swept
// away when it is made.
class Defaults {
public:
    static DefaultsStore& store();

    // "com.morwick.macos.tests." followed by this process's id.
    static QString testSuiteName();

    // Deletes every test suite in the settings folder whose process no longer
    // exists, except `keeping`. A process that exists, or whose existence
    // cannot be told (no permission to signal it), keeps its suite; names
    // whose process number is missing, not a number, or not above 0 are left
    // alone.
    static void sweepSuitesOfDeadHosts(const QString& keeping);

private:
    static DefaultsStore& makeStore();
};

} // namespace morwick

#pragma once

namespace morwick {

class WindowList;
class WindowRouter;

// The saves a crash interrupted, taken care of at launch once a window is
// open: the leftovers of saves that a process which died left are removed,
// and a document whose rewrite in place did not finish is opened (through
// `router`) as it is on disk, with the complete text that was being saved
// beside it as an unsaved tab and an alert saying so. Main thread only.
class InterruptedSaveRecovery final {
public:
    static void recover(WindowList& windows, WindowRouter& router);
};

} // namespace morwick

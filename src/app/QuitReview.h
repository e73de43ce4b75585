#pragma once

#include <QList>
#include <QPointer>

#include <functional>

namespace morwick {

class MorwickWindowController;

// The review before the application quits: only what the session cannot
// keep is asked about. A window needs the review when it holds unsaved
// documents and the session does not keep unsaved text, or when a terminal
// of it runs a program. The windows are reviewed one at a time, in
// window-list order, each brought to the front and asked with its own close
// review; the first cancel ends the review. Main thread only.
namespace QuitReview {

bool needsReview(const MorwickWindowController& controller);
// The windows of the list that need the review, in list order.
QList<MorwickWindowController*> windowsToReview(const QList<MorwickWindowController*>& controllers);
// Reviews the windows in turn; `completion(true)` when every one agreed. A
// window that is gone by its turn counts as agreed; one without a window
// object cannot ask and ends the review with false.
void review(QList<QPointer<MorwickWindowController>> controllers, std::function<void(bool)> completion);

} // namespace QuitReview

} // namespace morwick

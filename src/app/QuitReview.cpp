/*
 * Picks the windows that need a close review, then walks them by recursion: each window's answer
 * either starts the review of the rest or ends it through `completion`.
 */
#include "app/QuitReview.h"

#include "window/DocumentCloser.h"
#include "window/MorwickWindowController.h"

#include <QWidget>

namespace morwick {

namespace QuitReview {

bool needsReview(const MorwickWindowController& controller)
{
    return controller.documentCloser().needsCloseReview();
}

QList<MorwickWindowController*> windowsToReview(const QList<MorwickWindowController*>& controllers)
{
    QList<MorwickWindowController*> result;
    for (MorwickWindowController* controller : controllers) {
        if (controller && needsReview(*controller))
            result << controller;
    }
    return result;
}

void review(QList<QPointer<MorwickWindowController>> controllers, std::function<void(bool)> completion)
{
    // Checked again on every turn, since a window can go while an earlier one is being asked.
    while (!controllers.isEmpty() && !controllers.first())
        controllers.removeFirst();
    if (controllers.isEmpty()) {
        completion(true);
        return;
    }
    MorwickWindowController* controller = controllers.takeFirst();
    QWidget* window = controller->window();
    if (!window) {
        completion(false);
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
    // The remaining list and `completion` are captured by value, as the answer may come after this
    // call has returned.
    controller->documentCloser().reviewForClose([controllers, completion](bool ok) {
        if (ok)
            review(controllers, completion);
        else
            completion(false);
    });
}

} // namespace QuitReview

} // namespace morwick

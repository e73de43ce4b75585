#pragma once

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDrag;
class QMimeData;

namespace morwick {

class Document;
class PaneViewController;

// The tabs being dragged, process-wide. The drag itself carries only a
// token; the token names an entry here holding the pane the tab left (held
// weakly: a pane closed during the drag makes the token useless) and the
// tab's document. An entry lives from the start of its drag to the end of
// the drag, whatever the outcome. Main thread only.
namespace TabDrag {

// The data type of a dragged tab; its data is the token.
inline constexpr char pasteboardType[] = "com.morwick.tab";

struct Payload {
    QPointer<PaneViewController> pane;
    std::shared_ptr<Document> document;
};

QHash<QString, Payload>& active();
// Records a drag of `document` out of `pane`; returns its new token.
QString begin(std::shared_ptr<Document> document, PaneViewController* pane);
// The token a drag carries, or none for any other drag.
std::optional<QString> token(const QMimeData* data);
// Tearing the tab off would only move its whole window: the token's pane
// still exists in a window, holds just that tab and is the window's only
// pane.
bool shouldRefuseTearOff(const QString& token);
// Whether a screen point lies over a shown editor window (frame included).
bool isOverAMorwickWindow(const QPoint& globalPoint);

// How a drag ended: the action the drop target took (none when no target
// took it) and the pointer's screen position at the end.
struct Outcome {
    Qt::DropAction action = Qt::IgnoreAction;
    QPoint endPoint;
};
// Runs a drag to its end. The window system's drag loop by default; a test
// replaces it with a scripted drop, since no window system runs a drag
// offscreen.
using Runner = std::function<Outcome(QDrag* drag)>;
void setRunner(Runner runner);
Outcome run(QDrag* drag);

} // namespace TabDrag

} // namespace morwick

/*
 * Keeps a process-wide table from drag tokens to the pane and document behind them, and runs the
 * drag itself. `begin` adds an entry under a fresh key, `token` reads that key back from the mime
 * data, and the tear-off test looks it up again. `run` blocks in Qt's drag loop unless a
 * replacement runner is set.
 */
#include "window/TabDrag.h"

#include "window/MorwickWindowController.h"
#include "window/PaneViewController.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QUuid>
#include <QWidget>

namespace morwick::TabDrag {

namespace {

Runner& runner()
{
    static Runner value;
    return value;
}

} // namespace

QHash<QString, Payload>& active()
{
    static QHash<QString, Payload> registry;
    return registry;
}

QString begin(std::shared_ptr<Document> document, PaneViewController* pane)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    active().insert(token, Payload{pane, std::move(document)});
    return token;
}

std::optional<QString> token(const QMimeData* data)
{
    const QString format = QString::fromLatin1(pasteboardType);
    if (!data || !data->hasFormat(format))
        return std::nullopt;
    return QString::fromUtf8(data->data(format));
}

bool shouldRefuseTearOff(const QString& token)
{
    const auto it = active().constFind(token);
    // An unknown token or a pane already destroyed refuses nothing; `constFind` keeps the lookup
    // from adding an entry.
    if (it == active().constEnd() || !it->pane)
        return false;
    const MorwickWindowController* controller = MorwickWindowController::owning(it->pane);
    // With one tab in one of two panes, the second count is 2, so the tear-off is allowed.
    return controller && it->pane->tabs().size() == 1 && controller->panes().size() == 1;
}

bool isOverAMorwickWindow(const QPoint& globalPoint)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && MorwickWindowController::of(window) && window->frameGeometry().contains(globalPoint))
            return true;
    }
    return false;
}

void setRunner(Runner value)
{
    runner() = std::move(value);
}

Outcome run(QDrag* drag)
{
    if (runner())
        return runner()(drag);
    const Qt::DropAction action = drag->exec(Qt::MoveAction, Qt::MoveAction);
    return Outcome{action, QCursor::pos()};
}

} // namespace morwick::TabDrag

#include "search/ProjectSearchOutlineView.h"

#include <QKeyEvent>

namespace morwick {

ProjectSearchOutlineView::ProjectSearchOutlineView(QWidget* parent)
    : QTreeView(parent)
{
}

void ProjectSearchOutlineView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onActivateRow) {
            const auto activate = onActivateRow;
            activate();
        }
        return;
    case Qt::Key_Escape:
        if (onCancel) {
            const auto cancel = onCancel;
            cancel();
        }
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

} // namespace morwick

/*
 * Sets up a frameless, single-selection list without a background of its own and turns the submit
 * and cancel keys into callbacks.
 */
#include "sidebar/VaultSwitcherTableView.h"

#include <QKeyEvent>

namespace morwick {

VaultSwitcherTableView::VaultSwitcherTableView(QWidget* parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void VaultSwitcherTableView::keyPressEvent(QKeyEvent* event)
{
    std::function<void()>* callback = nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: callback = &onSubmit; break;
    case Qt::Key_Escape: callback = &onCancel; break;
    default: QListView::keyPressEvent(event); return;
    }
    // Accepted even without a callback, so the key does not travel on to the parent widget.
    event->accept();
    if (*callback) {
        // Runs a copy, so the function stays alive if the callback replaces or clears the member
        // it came from.
        const auto run = *callback;
        run();
    }
}

} // namespace morwick

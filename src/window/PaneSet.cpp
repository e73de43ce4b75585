// The panes of a window: focus, documents, and the split container, the
// tree of splitters that holds the panes, splitting a pane right or down,
// collapsing one, and moving the focus to the nearest pane or the neighbour
// in a direction.

#include "window/PaneSet.h"

#include "core/Document.h"
#include "widgets/PaneSplitView.h"
#include "window/PaneViewController.h"
#include "window/TabBarView.h"

#include <QApplication>
#include <QLayout>
#include <QSplitter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace morwick {

namespace {

// A horizontal QSplitter sets its children in a row with upright dividers, which is what the
// `vertical` flag of split asks for.
bool isSideBySide(const QSplitter* split)
{
    return split->orientation() == Qt::Horizontal;
}

// Divider positions as whole points: each child gets the length that puts
// divider i at l0 + … + li + i × thickness, rounded down.
QList<int> childSizes(const QList<double>& lengths, int thickness)
{
    // For lengths 100.5 and 100.5 with thickness 1, the first child ends at 100 and the second at
    // 202, which gives sizes 100 and 101. Rounding the running position instead of each length
    // keeps the error from adding up.
    QList<int> sizes;
    double running = 0;
    int previousEnd = 0;
    for (int i = 0; i < lengths.size(); ++i) {
        running += lengths[i];
        const int end = int(std::floor(running));
        // A child with less room than the divider takes can arrive with a negative length; it
        // becomes 0.
        sizes.append(std::max(0, end - previousEnd));
        running += thickness;
        previousEnd = end + thickness;
    }
    return sizes;
}

// Places the dividers so the children get these lengths along the axis.
void apply(const QList<double>& lengths, PaneSplitView* split)
{
    if (!split || lengths.size() < 2)
        return;
    split->setSizes(childSizes(lengths, split->dividerThickness()));
}

// Puts `replacement` in the place `old` has in its parent's split or layout,
// and shows it; `old` stays where it is, out of the layout, until it is
// moved elsewhere.
void setBeside(QWidget* old, QWidget* replacement)
{
    QWidget* parent = old ? old->parentWidget() : nullptr;
    if (!parent || !replacement)
        return;
    replacement->setGeometry(old->geometry());
    if (auto* split = qobject_cast<QSplitter*>(parent)) {
        // The replacement takes the index of `old`, which moves one place on and remains a child
        // of the splitter until the caller moves it.
        split->insertWidget(split->indexOf(old), replacement);
        replacement->show();
        return;
    }
    if (QLayout* layout = parent->layout()) {
        // replaceWidget returns the layout item that held `old`, and the caller has to delete it.
        // The widget itself is not deleted.
        delete layout->replaceWidget(old, replacement);
        replacement->show();
    }
}

// Puts `replacement` where `old` is in its parent, keeping the split's sizes.
void replaceInLayout(QWidget* old, QWidget* replacement)
{
    QWidget* parent = old ? old->parentWidget() : nullptr;
    if (!parent || !replacement)
        return;
    replacement->setGeometry(old->geometry());
    if (auto* split = qobject_cast<QSplitter*>(parent)) {
        const int index = split->indexOf(old);
        // The sizes are read before the swap and set again after it, so the change of child does
        // not move the dividers.
        const QList<int> sizes = split->sizes();
        split->replaceWidget(index, replacement);
        old->hide();
        split->setSizes(sizes);
        return;
    }
    if (QLayout* layout = parent->layout()) {
        delete layout->replaceWidget(old, replacement);
        old->hide();
        old->setParent(nullptr);
        replacement->show();
    }
}

} // namespace

PaneSet::PaneSet(QWidget* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
}

PaneSet::~PaneSet()
{
    deletePanes();
}

// ---- Panes

bool PaneSet::contains(const PaneViewController* pane) const
{
    return pane && m_panes.contains(pane);
}

void PaneSet::add(PaneViewController* pane)
{
    // Refusing a pane that is already in the list also keeps deletePanes from deleting it twice.
    if (!pane || m_panes.contains(pane))
        return;
    m_panes.append(pane);
}

void PaneSet::deletePanes()
{
    qDeleteAll(m_panes);
    m_panes.clear();
}

PaneViewController* PaneSet::focusedPane() const
{
    return m_focusedPane;
}

void PaneSet::setFocusedPane(PaneViewController* pane)
{
    m_focusedPane = pane;
    // With a null pane no bar matches, so the focus flag is cleared on all of them.
    for (PaneViewController* each : std::as_const(m_panes)) {
        if (TabBarView* bar = each->tabBar())
            bar->setPaneFocused(each == pane);
    }
    Q_EMIT focusChanged(pane);
}

void PaneSet::focusPane(PaneViewController* pane)
{
    if (!pane)
        return;
    setFocusedPane(pane);
    pane->focusEditor();
}

void PaneSet::refocus()
{
    focusPane(m_focusedPane);
}

PaneViewController* PaneSet::targetPane() const
{
    if (m_focusedPane)
        return m_focusedPane;
    return m_panes.isEmpty() ? nullptr : m_panes.front();
}

// ---- Documents

QList<std::shared_ptr<Document>> PaneSet::documents() const
{
    QList<std::shared_ptr<Document>> documents;
    for (const PaneViewController* pane : m_panes) {
        for (const PaneViewController::Tab& tab : pane->tabs()) {
            if (tab.document && !documents.contains(tab.document))
                documents << tab.document;
        }
    }
    return documents;
}

// Turns a plain pointer into the owning handle a tab holds, so that a caller can keep the document
// alive after the tab closes.
std::shared_ptr<Document> PaneSet::sharedDocument(const Document* document) const
{
    for (const PaneViewController* pane : m_panes) {
        for (const PaneViewController::Tab& tab : pane->tabs()) {
            if (tab.document.get() == document)
                return tab.document;
        }
    }
    return nullptr;
}

PaneViewController* PaneSet::paneShowing(const Document* document) const
{
    for (PaneViewController* pane : m_panes) {
        if (pane->indexOf(document) >= 0)
            return pane;
    }
    return nullptr;
}

bool PaneSet::isShownOutside(const PaneViewController* pane, const Document* document) const
{
    return std::any_of(m_panes.begin(), m_panes.end(),
                       [&](const PaneViewController* other) { return other != pane && other->indexOf(document) >= 0; });
}

int PaneSet::openCount(const Document* document) const
{
    int count = 0;
    for (const PaneViewController* pane : m_panes) {
        for (const PaneViewController::Tab& tab : pane->tabs())
            count += tab.document.get() == document ? 1 : 0;
    }
    return count;
}

void PaneSet::reveal(const Document* document)
{
    if (PaneViewController* pane = paneShowing(document)) {
        pane->selectTab(pane->indexOf(document));
        focusPane(pane);
    }
}

void PaneSet::refreshTabBars()
{
    for (PaneViewController* pane : std::as_const(m_panes))
        pane->refreshTabBar();
}

void PaneSet::noteDocumentsChanged()
{
    Q_EMIT documentsChanged();
}

// ---- Split tree

void PaneSet::split(PaneViewController* pane, PaneViewController* added, bool vertical)
{
    if (!contains(pane) || !contains(added))
        return;
    QWidget* view = pane->view();
    // Both panes then hold the same Document, each with its own editor; the active editor is
    // passed along so the new one can take over its selection and scroll position. A pane without
    // tabs leaves `added` empty.
    if (const std::optional<PaneViewController::Tab> tab = pane->activeTab())
        added->open(tab->document, tab->textView, true, OpenPolicy::insertAfterActive);
    // Measured before the tree changes, because moving the view into a new split resizes it.
    const double length = vertical ? view->width() : view->height();

    auto* parent = qobject_cast<QSplitter*>(view->parentWidget());
    // If the parent already runs in the wanted direction, the new pane becomes one more child of
    // it; otherwise a nested split takes the pane's place.
    if (parent && isSideBySide(parent) == vertical) {
        const int index = parent->indexOf(view);
        QList<double> lengths;
        for (int i = 0; i < parent->count(); ++i)
            lengths.append(vertical ? parent->widget(i)->width() : parent->widget(i)->height());
        // A pane 400 wide with a handle of 4 becomes two of (400 − 4) / 2 = 198. Together with the
        // new handle they fill the old 400, so the neighbours keep their lengths.
        const double half = (lengths[index] - parent->handleWidth()) * 0.5;
        lengths[index] = half;
        lengths.insert(index + 1, half);
        parent->insertWidget(index + 1, added->view());
        parent->setSizes(childSizes(lengths, parent->handleWidth()));
    } else {
        // The new split takes the pane's place and the keyboard before the
        // pane moves into it: a pane moved while it holds the keyboard passes
        // it on to the window's next control (a status bar button, which a
        // reader hears) on its way to the new split.
        QWidget* focus = QApplication::focusWidget();
        const bool paneHadKeyboard = focus && view->isAncestorOf(focus);
        auto* level = new PaneSplitView(vertical);
        // The new pane goes in first and the old one is later inserted at index 0, which puts the
        // old one left of it or above it.
        level->addWidget(added->view());
        auto* outer = qobject_cast<QSplitter*>(view->parentWidget());
        const QList<int> outerSizes = outer ? outer->sizes() : QList<int>();
        setBeside(view, level);
        added->view()->show();
        if (paneHadKeyboard)
            focusPane(added);
        level->insertWidget(0, view);
        view->show();
        // While the pane was on its way, the outer split had one child more. Its child count now
        // matches the saved sizes again, so they can be put back.
        if (outer)
            outer->setSizes(outerSizes);
        const double half = (length - level->dividerThickness()) * 0.5;
        apply({half, half}, level);
    }
    focusPane(added);
}

void PaneSet::collapse(PaneViewController* pane)
{
    if (m_panes.size() < 2 || !pane || !m_panes.contains(pane) || !pane->isViewLoaded())
        return;
    QWidget* view = pane->view();
    auto* parent = qobject_cast<QSplitter*>(view->parentWidget());
    if (!parent)
        return;
    // Taken while the view is still in the window; once it is detached, frameInWindow has nothing
    // to measure and nearestPane would lack its starting point.
    const QRectF frame = frameInWindow(pane).value_or(QRectF(view->geometry()));
    const bool wasFocused = m_focusedPane == pane;

    pane->disposeAllTabs(true);
    m_panes.removeOne(pane);
    view->hide();
    // Leaving the parent removes the view from the splitter, so the count below covers just the
    // remaining children.
    view->setParent(nullptr);
    pane->deleteLater(); // takes its parentless view with it

    // A splitter with one child left divides nothing: the child moves up into its place and the
    // splitter is deleted later. Without this, repeated splitting and collapsing would pile up
    // nested splitters.
    if (parent->count() == 1) {
        QWidget* only = parent->widget(0);
        replaceInLayout(parent, only);
        only->show();
        parent->hide();
        parent->setParent(nullptr);
        parent->deleteLater();
    }

    if (wasFocused) {
        PaneViewController* next = nearestPane(frame);
        focusPane(next ? next : m_panes.value(0));
    }
    // Emitted once the focus has moved; deleteLater has not run yet, so receivers still get a
    // valid pointer.
    Q_EMIT paneRemoved(pane);
}

std::optional<QRectF> PaneSet::frameInWindow(PaneViewController* pane) const
{
    // isViewLoaded is asked first because view() could otherwise create the widget just to measure
    // it.
    QWidget* view = pane->isViewLoaded() ? pane->view() : nullptr;
    if (!view || !m_window || !m_window->isAncestorOf(view))
        return std::nullopt;
    return QRectF(QRect(view->mapTo(m_window, QPoint(0, 0)), view->size()));
}

PaneViewController* PaneSet::nearestPane(const QRectF& rect) const
{
    const QPointF centre = rect.center();
    PaneViewController* best = nullptr;
    double bestDistance = 0;
    for (PaneViewController* pane : m_panes) {
        // A pane that cannot be measured counts as farthest away but can still be the result when
        // no pane has a frame. Squared distances are enough for comparing, and on a tie the
        // earlier pane stays.
        double distance = std::numeric_limits<double>::max();
        if (const std::optional<QRectF> frame = frameInWindow(pane)) {
            const QPointF delta = frame->center() - centre;
            distance = delta.x() * delta.x() + delta.y() * delta.y();
        }
        if (!best || distance < bestDistance) {
            best = pane;
            bestDistance = distance;
        }
    }
    return best;
}

// Window coordinates grow downward here, so "up" looks at smaller y.
void PaneSet::focusNeighbour(FocusDirection direction)
{
    if (m_panes.size() < 2 || !m_focusedPane || !m_window)
        return;
    const std::optional<QRectF> focused = frameInWindow(m_focusedPane);
    if (!focused)
        return;
    const QRectF f = *focused;
    PaneViewController* best = nullptr;
    double bestScore = 0;
    for (PaneViewController* pane : std::as_const(m_panes)) {
        if (pane == m_focusedPane)
            continue;
        const std::optional<QRectF> frame = frameInWindow(pane);
        if (!frame)
            continue;
        const QPointF c = frame->center();
        std::optional<double> score;
        // A candidate's centre must lie beyond the focused pane's edge. The score is the distance
        // past that edge plus half the sideways offset: going left from an edge at x 400 and a
        // centre at y 300, a pane centred at (200, 300) scores 200 and one at (200, 500) scores
        // 300, so the first wins.
        switch (direction) {
        case FocusDirection::left:
            if (c.x() < f.left())
                score = (f.left() - c.x()) + 0.5 * std::abs(c.y() - f.center().y());
            break;
        case FocusDirection::right:
            if (c.x() > f.left() + f.width())
                score = (c.x() - (f.left() + f.width())) + 0.5 * std::abs(c.y() - f.center().y());
            break;
        case FocusDirection::up:
            if (c.y() < f.top())
                score = (f.top() - c.y()) + 0.5 * std::abs(c.x() - f.center().x());
            break;
        case FocusDirection::down:
            if (c.y() > f.top() + f.height())
                score = (c.y() - (f.top() + f.height())) + 0.5 * std::abs(c.x() - f.center().x());
            break;
        }
        if (score && (!best || *score < bestScore)) {
            best = pane;
            bestScore = *score;
        }
    }
    // With no pane on that side the focus stays where it is.
    if (best)
        focusPane(best);
}

} // namespace morwick

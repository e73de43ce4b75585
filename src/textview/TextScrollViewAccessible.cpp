/*
 * Answers accessibility queries about a scroll view from its live widgets. The factory, once
 * installed, wraps each such view in an interface. Count, lookup by index, reverse lookup and hit
 * test all read one list, built anew per call, so they share its order and nothing needs updating
 * when a part shows or hides.
 */
#include "textview/TextScrollViewAccessible.h"

#include "textview/RulerView.h"
#include "textview/TextScrollView.h"

#include <QScrollBar>

namespace morwick {

namespace {

QAccessibleInterface* scrollViewFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<TextScrollView*>(object))
        return new TextScrollViewAccessible(view);
    // Null lets Qt try the other factories.
    return nullptr;
}

} // namespace

// A client area, as Qt presents every other scroll area.
TextScrollViewAccessible::TextScrollViewAccessible(TextScrollView* view) : QAccessibleWidget(view, QAccessible::Client) {}

void TextScrollViewAccessible::install()
{
    // The static's initializer runs once, so later calls install no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(scrollViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QWidgetList TextScrollViewAccessible::children() const
{
    auto* view = static_cast<TextScrollView*>(widget());
    QWidgetList list;
    if (QWidget* text = view->viewport())
        list.append(text);
    if (RulerView* ruler = view->shownRuler())
        list.append(ruler);
    // A scroller sits in a container of its own, the widget that holds it.
    for (QScrollBar* scroller : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
        // A scroller parented directly to the view is left out, or the view would list itself as
        // its own child.
        if (scroller && scroller->isVisible() && scroller->parentWidget() && scroller->parentWidget() != view)
            list.append(scroller->parentWidget());
    }
    if (QWidget* corner = view->cornerWidget(); corner && corner->isVisible())
        list.append(corner);
    return list;
}

int TextScrollViewAccessible::childCount() const
{
    return int(children().size());
}

QAccessibleInterface* TextScrollViewAccessible::child(int index) const
{
    const QWidgetList list = children();
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list[index]);
}

int TextScrollViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || !child->object())
        return -1;
    // An object that is no widget casts to null, which the list never holds, giving -1.
    return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
}

QAccessibleInterface* TextScrollViewAccessible::childAt(int x, int y) const
{
    for (QWidget* w : children()) {
        if (!w->isVisible())
            continue;
        // The point is in screen coordinates, so each widget's rectangle is mapped there first.
        if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(w);
    }
    return nullptr;
}

} // namespace morwick

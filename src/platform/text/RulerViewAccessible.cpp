/*
 * Presents a ruler's listed elements to Qt's accessibility system as child interfaces, each with a
 * label and a screen rectangle. The factory builds the group interface for a ruler, and refresh()
 * turns the ruler's list into Element objects registered with Qt. The group keeps their ids and
 * looks the objects up through Qt. Reading the count deletes the earlier elements, so child
 * pointers must not be kept across it.
 */
#include "platform/text/RulerViewAccessible.h"

#include "platform/text/RulerView.h"

#include <QPointer>

namespace morwick {

namespace {

// One element of a ruler: static text with a label and a frame.
class Element : public QAccessibleInterface {
public:
    Element(RulerView* ruler, QAccessibleInterface* parent, RulerView::AccessibleElement element)
        : m_ruler(ruler), m_parent(parent), m_element(std::move(element))
    {
    }
    bool isValid() const override { return !m_ruler.isNull(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_element.label : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_ruler)
            return QRect();
        // Rounds outward to whole pixels: a left edge of 1.5 with width 2 becomes left 1 and width
        // 3.
        const QRect local = m_element.frame.toAlignedRect();
        return QRect(m_ruler->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override { return QAccessible::State(); }

private:
    // Turns null when the ruler is destroyed, which makes isValid() false and rect() empty.
    QPointer<RulerView> m_ruler;
    QAccessibleInterface* m_parent;
    RulerView::AccessibleElement m_element;
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* ruler = qobject_cast<RulerView*>(object))
        return new RulerViewAccessible(ruler);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

} // namespace

RulerViewAccessible::RulerViewAccessible(RulerView* ruler) : QAccessibleWidget(ruler, QAccessible::Grouping) {}

RulerViewAccessible::~RulerViewAccessible()
{
    clear();
}

void RulerViewAccessible::install()
{
    // The static initialiser runs once, so repeated calls leave a single registration.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void RulerViewAccessible::clear() const
{
    // Qt owns the registered elements, so they are deleted by id. Each holds a raw pointer to this
    // group and must not outlive it.
    for (QAccessible::Id id : m_children)
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}

void RulerViewAccessible::refresh() const
{
    clear();
    auto* ruler = static_cast<RulerView*>(widget());
    for (const RulerView::AccessibleElement& e : ruler->accessibilityChildren()) {
        auto* element = new Element(ruler, const_cast<RulerViewAccessible*>(this), e);
        m_children.push_back(QAccessible::registerAccessibleInterface(element));
    }
}

int RulerViewAccessible::childCount() const
{
    refresh();
    return int(m_children.size());
}

QAccessibleInterface* RulerViewAccessible::child(int index) const
{
    // Reuses an existing list, since a rebuild on every call would delete children handed out
    // moments before.
    if (m_children.empty())
        refresh();
    if (index < 0 || index >= int(m_children.size()))
        return nullptr;
    return QAccessible::accessibleInterface(m_children[size_t(index)]);
}

int RulerViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Searches without a refresh, which would delete the very child being looked up.
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (QAccessible::accessibleInterface(m_children[i]) == child)
            return int(i);
    }
    return -1;
}

QAccessibleInterface* RulerViewAccessible::childAt(int x, int y) const
{
    // Counting refreshes the list, so the hit test uses current frames.
    const int n = childCount();
    for (int i = 0; i < n; ++i) {
        QAccessibleInterface* c = child(i);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

} // namespace morwick

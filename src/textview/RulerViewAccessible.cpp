/*
 * Presents a ruler to accessibility as a group of static texts and keeps that list matched to what
 * the ruler reports. update() fetches the elements, pairs them with the old ones by position
 * through match(), then removes, renames and adds in that order, announcing each step if asked.
 * Each entry of m_children holds a position and the id under which Qt's accessibility registry
 * keeps the Element. childCount() lists the elements again, while child() and indexOfChild() work
 * on the list as it stands, so indexes agree with the last count.
 */
#include "textview/RulerViewAccessible.h"

#include "textview/RulerView.h"

#include <QAccessible>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWindow>

namespace morwick {

// One element of a ruler: static text with a label and a frame, both
// replaced when the ruler lists it again.
class RulerViewAccessible::Element : public QAccessibleInterface {
public:
    Element(RulerView* ruler, RulerViewAccessible* parent, RulerView::AccessibleElement element)
        : m_ruler(ruler), m_parent(parent), m_element(std::move(element))
    {
    }
    bool isValid() const override { return !m_ruler.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        // A window not yet created natively has no handle, and null is returned.
        return m_ruler && m_ruler->window() ? m_ruler->window()->windowHandle() : nullptr;
    }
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
        // Rounds outward to whole pixels: a frame from 0.4 to 10.2 covers 0 to 11.
        const QRect local = m_element.frame.toAlignedRect();
        return QRect(m_ruler->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override { return QAccessible::State(); }

    const RulerView::AccessibleElement& data() const { return m_element; }
    void setData(RulerView::AccessibleElement element) { m_element = std::move(element); }

private:
    QPointer<RulerView> m_ruler;
    // A plain pointer is enough: the parent deletes its elements in its destructor.
    RulerViewAccessible* m_parent;
    RulerView::AccessibleElement m_element;
};

namespace {

QAccessibleInterface* rulerFactory(const QString&, QObject* object)
{
    // Matches subclasses of RulerView too; null for other objects lets Qt try its other factories.
    if (auto* ruler = qobject_cast<RulerView*>(object))
        return new RulerViewAccessible(ruler);
    return nullptr;
}

// Which new element each old one is (-1: gone), keeping the order. When as
// many elements are listed as before and, from the first that differs, all
// moved by the same amount, the content moved under them (lines added or
// removed above) and each is still itself; otherwise an element is the one
// at the same position, and the rest came or went.
std::vector<int> match(const std::vector<int>& before, const std::vector<int>& after)
{
    std::vector<int> result(before.size(), -1);
    if (before.size() == after.size()) {
        // {3, 4, 5} becoming {3, 5, 6} first differs at index 1 and moves by 1 from there, so all
        // three are kept. Identical lists never enter the loop and count as shifted by nothing.
        size_t first = 0;
        while (first < before.size() && before[first] == after[first])
            ++first;
        bool shifted = true;
        for (size_t i = first; i < before.size(); ++i)
            shifted = shifted && after[i] - before[i] == after[first] - before[first];
        if (shifted) {
            for (size_t i = 0; i < before.size(); ++i)
                result[i] = int(i);
            return result;
        }
    }
    // Walks both lists once, which needs ascending positions. {1, 2, 3} against {2, 3} gives {-1,
    // 0, 1}: the first is gone, the others keep their order.
    size_t i = 0;
    size_t j = 0;
    while (i < before.size() && j < after.size()) {
        if (before[i] == after[j])
            result[i++] = int(j++);
        else if (before[i] < after[j])
            ++i;
        else
            ++j;
    }
    return result;
}

} // namespace

RulerViewAccessible::RulerViewAccessible(RulerView* ruler) : QAccessibleWidget(ruler, QAccessible::Grouping) {}

RulerViewAccessible::~RulerViewAccessible()
{
    for (const Listed& listed : m_children)
        QAccessible::deleteAccessibleInterface(listed.id);
}

void RulerViewAccessible::install()
{
    // A static local runs this once, however many rulers are made.
    static const bool installed = [] {
        QAccessible::installFactory(rulerFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

RulerViewAccessible::Element* RulerViewAccessible::element(const Listed& listed) const
{
    // The cast holds because only update() fills the list, and it registers nothing but Elements.
    return static_cast<Element*>(QAccessible::accessibleInterface(listed.id));
}

void RulerViewAccessible::update(Announce announce)
{
    // A reader asking for the children while hearing of a change sees the
    // list as it stands; the pass under way finishes the job.
    if (m_updating)
        return;
    // Set back on leaving, whichever way the pass ends.
    const QScopedValueRollback<bool> updating(m_updating, true);
    // Marked at the start, so child() called during the pass reads the list instead of asking for
    // another.
    m_listed = true;
    auto* ruler = static_cast<RulerView*>(widget());
    const QList<RulerView::AccessibleElement> now = ruler->accessibilityChildren();
    const bool announcing = announce == Announce::Changes && QAccessible::isActive();

    std::vector<int> before;
    before.reserve(m_children.size());
    for (const Listed& listed : m_children)
        before.push_back(listed.position);
    std::vector<int> after;
    after.reserve(size_t(now.size()));
    for (const RulerView::AccessibleElement& e : now)
        after.push_back(e.position);
    const std::vector<int> matched = match(before, after);

    // Gone: announced while still listed, then forgotten.
    for (size_t i = m_children.size(); i-- > 0;) {
        // Running from the back keeps matched[i] and m_children[i] on the same element, as an
        // erase moves only the entries after it.
        if (matched[i] >= 0)
            continue;
        // Copied, since the entry is erased before the interface is deleted.
        const QAccessible::Id id = m_children[i].id;
        if (announcing) {
            QAccessibleEvent event(QAccessible::accessibleInterface(id), QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
        m_children.erase(m_children.begin() + qsizetype(i));
        QAccessible::deleteAccessibleInterface(id);
    }

    // Kept: what they show now; a new label is a new name.
    std::vector<bool> kept(after.size(), false);
    // With the gone ones erased, the list holds only the matched elements, so k counts those while
    // i still counts the old list.
    size_t k = 0;
    for (size_t i = 0; i < matched.size(); ++i) {
        if (matched[i] < 0)
            continue;
        Listed& listed = m_children[k++];
        const RulerView::AccessibleElement& e = now[matched[i]];
        kept[size_t(matched[i])] = true;
        listed.position = e.position;
        Element* shown = element(listed);
        // Compared before the new data replaces the old label; the event is sent after, so a
        // reader asking for the name gets the new one.
        const bool renamed = shown->data().label != e.label;
        shown->setData(e);
        if (renamed && announcing) {
            QAccessibleEvent event(shown, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

    // Come: listed at their index, then announced.
    for (qsizetype j = 0; j < now.size(); ++j) {
        if (kept[size_t(j)])
            continue;
        auto* created = new Element(ruler, this, now[j]);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(created);
        // Going up through j, everything before it is already in place, so j is the right index.
        // With only 2 kept of {1, 2, 3}, 1 goes in at 0 and 3 at 2.
        m_children.insert(m_children.begin() + j, Listed{id, now[j].position});
        if (announcing) {
            QAccessibleEvent event(created, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void RulerViewAccessible::refresh() const
{
    // Qt's query methods are const, yet answering them may have to rebuild the list.
    auto* self = const_cast<RulerViewAccessible*>(this);
    // The first listing is silent: no reader has been given children that could have changed.
    self->update(m_listed ? Announce::Changes : Announce::Nothing);
}

int RulerViewAccessible::childCount() const
{
    refresh();
    return int(m_children.size());
}

QAccessibleInterface* RulerViewAccessible::child(int index) const
{
    // Lists only if that has never been done, so a loop over the indexes does not rebuild the list
    // at each step.
    if (!m_listed)
        refresh();
    if (index < 0 || index >= int(m_children.size()))
        return nullptr;
    return QAccessible::accessibleInterface(m_children[size_t(index)].id);
}

int RulerViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Does not list again, so a reader told that an element is going can still find its index.
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (QAccessible::accessibleInterface(m_children[i].id) == child)
            return int(i);
    }
    return -1;
}

QAccessibleInterface* RulerViewAccessible::childAt(int x, int y) const
{
    // This one call brings the list up to date for the whole search.
    const int n = childCount();
    for (int i = 0; i < n; ++i) {
        QAccessibleInterface* c = child(i);
        // Both the point and the element's rectangle are in screen coordinates; the first element
        // in order that holds the point is returned.
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

} // namespace morwick

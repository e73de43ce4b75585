/*
 * Presents the tab bar to assistive technology as a list holding an element per tab, followed by
 * the bar's three buttons. Tab elements are made on demand, registered with QAccessible and
 * remembered by tab key, so a reader keeps hold of the same element when its tab moves. An element
 * looks up its index from the key on each use and reports itself invalid once the tab is gone.
 * Changes have to be announced in order: postTabsGoing while the old items are still in place,
 * postTabsChanged and postSelectionChanged once the new state is.
 */
#include "window/TabBarAccessible.h"

#include "widgets/ChromeButton.h"

#include <algorithm>

namespace morwick {

namespace {

QAccessibleInterface* tabBarFactory(const QString& className, QObject* object)
{
    // Qt tries the factories with the class names up an object's inheritance chain, so the name
    // has to match exactly. Returning null lets Qt go on to another factory or class name.
    if (className == QLatin1String("morwick::TabBarView") && object && object->isWidgetType())
        return new TabBarAccessible(static_cast<TabBarView*>(object));
    return nullptr;
}

TabBarAccessible* tabBarAccessibleOf(TabBarView& bar)
{
    return dynamic_cast<TabBarAccessible*>(QAccessible::queryAccessibleInterface(&bar));
}

void post(QAccessibleInterface* element, QAccessible::Event type)
{
    if (!element)
        return;
    QAccessibleEvent event(element, type);
    QAccessible::updateAccessibility(&event);
}

bool holdsTabKey(const std::vector<TabBarView::TabKey>& keys, const TabBarView::TabKey& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

TabBarAccessible::TabBarAccessible(TabBarView* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList, QStringLiteral("Open files"))
{
}

TabBarAccessible::~TabBarAccessible()
{
    for (const auto& [key, id] : m_tabIds)
        QAccessible::deleteAccessibleInterface(id);
}

void TabBarAccessible::install()
{
    // The static initialiser runs once, however often install is called, so the factory isn't
    // registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(tabBarFactory);
        return true;
    }();
    (void)installed;
}

void TabBarAccessible::postTabsGoing(TabBarView& bar, const QList<TabBarView::Item>& next)
{
    TabBarAccessible* accessible = tabBarAccessibleOf(bar);
    if (!accessible)
        return;
    const std::vector<TabBarView::TabKey> staying = TabBarView::tabKeys(next);
    const std::vector<TabBarView::TabKey> keys = TabBarView::tabKeys(bar.items());
    // Runs from the last tab to the first, so removing one leaves the positions of the tabs still
    // to come unchanged for a listener. The event is posted before forget, which destroys the
    // element the event refers to.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        if (holdsTabKey(staying, *key))
            continue;
        post(accessible->elementOf(*key), QAccessible::ObjectDestroyed);
        accessible->forget(*key);
    }
}

void TabBarAccessible::postTabsChanged(TabBarView& bar, const QList<TabBarView::Item>& before)
{
    TabBarAccessible* accessible = tabBarAccessibleOf(bar);
    if (!accessible)
        return;
    const QList<TabBarView::Item>& items = bar.items();
    const std::vector<TabBarView::TabKey> was = TabBarView::tabKeys(before);
    const std::vector<TabBarView::TabKey> now = TabBarView::tabKeys(items);
    std::vector<TabBarView::TabKey> keptBefore;
    std::vector<TabBarView::TabKey> keptNow;
    for (const TabBarView::TabKey& key : was) {
        if (holdsTabKey(now, key))
            keptBefore.push_back(key);
    }
    for (const TabBarView::TabKey& key : now) {
        if (holdsTabKey(was, key))
            keptNow.push_back(key);
    }
    // Both lists hold the surviving tabs, in old and new order. From A B C to A C D both read A C,
    // so a closed or added tab is no reorder; from A B C to C A they read A C and C A.
    if (keptBefore != keptNow) {
        QAccessibleEvent reordered(&bar, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
    for (size_t index = 0; index < now.size(); ++index) {
        const auto earlier = std::find(was.begin(), was.end(), now[index]);
        QAccessibleInterface* element = accessible->elementOf(now[index]);
        if (earlier == was.end()) {
            post(element, QAccessible::ObjectCreated);
            continue;
        }
        // Keys and items run in parallel, so a position found among the old keys also indexes the
        // old items.
        const TabBarView::Item& previous = before[earlier - was.begin()];
        const TabBarView::Item& current = items[qsizetype(index)];
        if (TabBarView::accessibilityDescription(previous) != TabBarView::accessibilityDescription(current))
            post(element, QAccessible::NameChanged);
        if (previous.toolTip != current.toolTip)
            post(element, QAccessible::DescriptionChanged);
    }
}

void TabBarAccessible::postSelectionChanged(TabBarView& bar, const std::optional<TabBarView::TabKey>& before)
{
    TabBarAccessible* accessible = tabBarAccessibleOf(bar);
    if (!accessible)
        return;
    // The state in the event marks which flags changed, not their values; a listener reads those
    // from state(). A tab closed meanwhile, or an empty selection, has no element and is skipped
    // below.
    QAccessible::State checked;
    checked.checked = true;
    std::vector<QAccessibleInterface*> changed;
    if (before)
        changed.push_back(accessible->elementOf(*before));
    changed.push_back(accessible->child(bar.selectedIndex()));
    for (QAccessibleInterface* element : changed) {
        if (!element)
            continue;
        QAccessibleStateChangeEvent event(element, checked);
        QAccessible::updateAccessibility(&event);
    }
}

QString TabBarAccessible::closeTabActionName()
{
    return QStringLiteral("Close Tab");
}

TabBarView* TabBarAccessible::bar() const
{
    return static_cast<TabBarView*>(widget());
}

QAccessibleInterface* TabBarAccessible::tabElement(int index) const
{
    const std::vector<TabBarView::TabKey> keys = TabBarView::tabKeys(bar()->items());
    if (index < 0 || size_t(index) >= keys.size())
        return nullptr;
    // Elements of tabs that went while no reader listened go now.
    if (m_tabIds.size() > keys.size()) {
        // Runs when the map has outgrown the tab list. A stale element may stay until then, but
        // its index is -1 and isValid answers false.
        for (auto kept = m_tabIds.begin(); kept != m_tabIds.end();) {
            if (holdsTabKey(keys, kept->first)) {
                ++kept;
                continue;
            }
            QAccessible::deleteAccessibleInterface(kept->second);
            kept = m_tabIds.erase(kept);
        }
    }
    return elementOf(keys[size_t(index)]);
}

QAccessibleInterface* TabBarAccessible::elementOf(const TabBarView::TabKey& key) const
{
    const auto found = m_tabIds.find(key);
    // Handing back the registered element keeps one object per tab, which indexOfChild relies on
    // when it compares pointers. A new one is made just for a key the bar still holds.
    if (found != m_tabIds.end())
        return QAccessible::accessibleInterface(found->second);
    if (!holdsTabKey(TabBarView::tabKeys(bar()->items()), key))
        return nullptr;
    auto* element = new TabAccessibilityElement(bar(), key);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(element);
    m_tabIds.emplace(key, id);
    return element;
}

void TabBarAccessible::forget(const TabBarView::TabKey& key)
{
    const auto found = m_tabIds.find(key);
    if (found == m_tabIds.end())
        return;
    QAccessible::deleteAccessibleInterface(found->second);
    m_tabIds.erase(found);
}

int TabBarAccessible::childCount() const
{
    return bar()->items().size() + 3;
}

QAccessibleInterface* TabBarAccessible::child(int index) const
{
    const int tabs = bar()->items().size();
    if (index < 0)
        return nullptr;
    if (index < tabs)
        return tabElement(index);
    // The buttons follow the tabs: with 5 tabs they are children 5, 6 and 7, and 8 gives null. The
    // + 3 in childCount must match the cases here.
    switch (index - tabs) {
    case 0:
        return QAccessible::queryAccessibleInterface(bar()->newTabButton());
    case 1:
        return QAccessible::queryAccessibleInterface(bar()->splitRightButton());
    case 2:
        return QAccessible::queryAccessibleInterface(bar()->splitDownButton());
    default:
        return nullptr;
    }
}

int TabBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < childCount(); ++i) {
        if (this->child(i) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface* TabBarAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* candidate = child(i);
        if (candidate && candidate->rect().contains(x, y))
            return candidate;
    }
    return nullptr;
}

TabAccessibilityElement::TabAccessibilityElement(TabBarView* bar, TabBarView::TabKey key)
    : m_bar(bar)
    , m_key(key)
{
}

int TabAccessibilityElement::index() const
{
    if (!m_bar)
        return -1;
    const std::vector<TabBarView::TabKey> keys = TabBarView::tabKeys(m_bar->items());
    const auto found = std::find(keys.begin(), keys.end(), m_key);
    return found == keys.end() ? -1 : int(found - keys.begin());
}

bool TabAccessibilityElement::isValid() const
{
    return index() >= 0;
}

QWindow* TabAccessibilityElement::window() const
{
    return m_bar && m_bar->window() ? m_bar->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TabAccessibilityElement::parent() const
{
    return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
}

QString TabAccessibilityElement::text(QAccessible::Text t) const
{
    const int at = index();
    if (at < 0)
        return {};
    const TabBarView::Item& item = m_bar->items()[at];
    switch (t) {
    case QAccessible::Name:
        return TabBarView::accessibilityDescription(item);
    case QAccessible::Value:
        return at == m_bar->selectedIndex() ? QStringLiteral("1") : QStringLiteral("0");
    case QAccessible::Description:
    case QAccessible::Help:
        return item.toolTip.value_or(QString());
    default:
        return {};
    }
}

QRect TabAccessibilityElement::rect() const
{
    const int at = index();
    if (at < 0)
        return {};
    // tabRect is in the bar's coordinates while accessibility wants the screen's. A tab at (120,
    // 0) in a bar whose corner is at (300, 80) is reported at (420, 80).
    const QRect local = m_bar->tabRect(at).toRect();
    return QRect(m_bar->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State TabAccessibilityElement::state() const
{
    QAccessible::State state;
    state.checkable = true;
    const int at = index();
    // The at >= 0 test matters: a missing tab has index -1, which would otherwise equal a selected
    // index of -1.
    state.checked = at >= 0 && at == m_bar->selectedIndex();
    state.invalid = at < 0;
    return state;
}

void* TabAccessibilityElement::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets a bare void pointer and casts it back to the action interface, so the cast
    // here must pick that base's address.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList TabAccessibilityElement::actionNames() const
{
    return {pressAction(), TabBarAccessible::closeTabActionName()};
}

void TabAccessibilityElement::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        press();
    else if (actionName == TabBarAccessible::closeTabActionName())
        closeTab();
}

bool TabAccessibilityElement::press()
{
    const int at = index();
    if (at < 0 || !m_bar->onSelect)
        return false;
    // Called through a copy, so the function stays alive even if the handler replaces onSelect on
    // the bar.
    const auto onSelect = m_bar->onSelect;
    onSelect(at);
    return true;
}

bool TabAccessibilityElement::closeTab()
{
    const int at = index();
    if (at < 0)
        return false;
    if (m_bar->onClose) {
        // Closing can end in postTabsGoing, which destroys this element, so nothing of it is
        // touched after the call; the copy lives on the stack.
        const auto onClose = m_bar->onClose;
        onClose(at);
    }
    return true;
}

} // namespace morwick

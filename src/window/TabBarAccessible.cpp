#include "window/TabBarAccessible.h"

#include "widgets/ChromeButton.h"

#include <algorithm>

namespace morwick {

namespace {

QAccessibleInterface* tabBarFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("morwick::TabBarView") && object && object->isWidgetType())
        return new TabBarAccessible(static_cast<TabBarView*>(object));
    return nullptr;
}

// The tab at `index` of the bar's accessible, made if need be.
QAccessibleInterface* tabOf(TabBarView& bar, int index)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    return accessible ? accessible->child(index) : nullptr;
}

void post(QAccessibleInterface* element, QAccessible::Event type)
{
    if (!element)
        return;
    QAccessibleEvent event(element, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TabBarAccessible::TabBarAccessible(TabBarView* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList, QStringLiteral("Open files"))
{
}

TabBarAccessible::~TabBarAccessible()
{
    for (QAccessible::Id id : m_tabIds)
        QAccessible::deleteAccessibleInterface(id);
}

void TabBarAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(tabBarFactory);
        return true;
    }();
    (void)installed;
}

void TabBarAccessible::postTabsGoing(TabBarView& bar, int count)
{
    for (int index = int(bar.items().size()) - 1; index >= std::max(count, 0); --index)
        post(tabOf(bar, index), QAccessible::ObjectDestroyed);
}

void TabBarAccessible::postTabsChanged(TabBarView& bar, const QList<TabBarView::Item>& before)
{
    const QList<TabBarView::Item>& items = bar.items();
    const int kept = int(std::min(before.size(), items.size()));
    for (int index = 0; index < kept; ++index) {
        const TabBarView::Item& was = before[index];
        const TabBarView::Item& now = items[index];
        if (TabBarView::accessibilityDescription(was) != TabBarView::accessibilityDescription(now))
            post(tabOf(bar, index), QAccessible::NameChanged);
        if (was.toolTip != now.toolTip)
            post(tabOf(bar, index), QAccessible::DescriptionChanged);
    }
    for (int index = kept; index < items.size(); ++index)
        post(tabOf(bar, index), QAccessible::ObjectCreated);
}

void TabBarAccessible::postSelectionChanged(TabBarView& bar, int before)
{
    QAccessible::State checked;
    checked.checked = true;
    for (const int index : {before, bar.selectedIndex()}) {
        if (index < 0 || index >= bar.items().size())
            continue;
        if (QAccessibleInterface* element = tabOf(bar, index)) {
            QAccessibleStateChangeEvent event(element, checked);
            QAccessible::updateAccessibility(&event);
        }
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
    while (int(m_tabIds.size()) <= index) {
        auto* element = new TabAccessibilityElement(bar(), int(m_tabIds.size()));
        m_tabIds.push_back(QAccessible::registerAccessibleInterface(element));
    }
    return QAccessible::accessibleInterface(m_tabIds[size_t(index)]);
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

TabAccessibilityElement::TabAccessibilityElement(TabBarView* bar, int index)
    : m_bar(bar)
    , m_index(index)
{
}

bool TabAccessibilityElement::isValid() const
{
    return m_bar && m_index < m_bar->items().size();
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
    if (!isValid())
        return {};
    const TabBarView::Item& item = m_bar->items()[m_index];
    switch (t) {
    case QAccessible::Name:
        return TabBarView::accessibilityDescription(item);
    case QAccessible::Value:
        return m_index == m_bar->selectedIndex() ? QStringLiteral("1") : QStringLiteral("0");
    case QAccessible::Description:
    case QAccessible::Help:
        return item.toolTip.value_or(QString());
    default:
        return {};
    }
}

QRect TabAccessibilityElement::rect() const
{
    if (!isValid())
        return {};
    const QRect local = m_bar->tabRect(m_index).toRect();
    return QRect(m_bar->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State TabAccessibilityElement::state() const
{
    QAccessible::State state;
    state.checkable = true;
    state.checked = isValid() && m_index == m_bar->selectedIndex();
    state.invalid = !isValid();
    return state;
}

void* TabAccessibilityElement::interface_cast(QAccessible::InterfaceType type)
{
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
    if (!m_bar || !m_bar->onSelect)
        return false;
    const auto onSelect = m_bar->onSelect;
    onSelect(m_index);
    return true;
}

bool TabAccessibilityElement::closeTab()
{
    if (!isValid())
        return false;
    if (m_bar->onClose) {
        const auto onClose = m_bar->onClose;
        onClose(m_index);
    }
    return true;
}

} // namespace morwick

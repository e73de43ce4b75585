#pragma once

#include "window/TabBarView.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QList>
#include <QPointer>

#include <map>
#include <optional>

namespace morwick {

// The accessible side of a tab bar: a tab group named "Open files" whose
// children are one radio button per tab, then the new-tab, split-right and
// split-down buttons. A tab's name is its description ("notes.md, pinned,
// unsaved changes"), it is checked while selected, its description and help
// are its tooltip (the file's path); pressing it selects the tab and its
// "Close Tab" action closes it.
//
// Each tab keeps its element, found by its identity, as tabs come, go and
// move. Changes reach screen readers as the events the desktop's bridge
// passes on: a tab that comes or goes as its own element created or
// destroyed (children changed on the bar), tabs moving as the bar's children
// reordered, a tab that now shows another name or state as a new name and
// description, and a change of the selected tab as the checked state of the
// tab that lost it and of the tab that got it.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(TabBarView* bar);
    ~TabBarAccessible() override;

    // Installs the factory that makes this interface for every tab bar.
    static void install();

    // Before the bar's items become `next`: the tabs not among them go, each
    // announced while it is still the tab it was, and their elements with them.
    static void postTabsGoing(TabBarView& bar, const QList<TabBarView::Item>& next);
    // After the bar's items changed from `before`: the tabs that came, a new
    // order, and the kept tabs whose name or description changed.
    static void postTabsChanged(TabBarView& bar, const QList<TabBarView::Item>& before);
    // After the selected tab changed from `before`.
    static void postSelectionChanged(TabBarView& bar, const std::optional<TabBarView::TabKey>& before);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // The name of the close action of a tab.
    static QString closeTabActionName();

private:
    TabBarView* bar() const;
    QAccessibleInterface* tabElement(int index) const;
    // The element of the tab `key`, made if need be; none for a tab the bar
    // does not have.
    QAccessibleInterface* elementOf(const TabBarView::TabKey& key) const;
    // Lets the element of a tab that went go.
    void forget(const TabBarView::TabKey& key);

    mutable std::map<TabBarView::TabKey, QAccessible::Id> m_tabIds;
};

// One tab of a tab bar, as assistive technology sees it.
class TabAccessibilityElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessibilityElement(TabBarView* bar, TabBarView::TabKey key);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Where the tab stands now; -1 once it is gone.
    int index() const;
    // Runs the press: selects the tab; false when the tab is gone.
    bool press();
    // Runs "Close Tab"; false when the bar is gone or the tab no longer exists.
    bool closeTab();

private:
    QPointer<TabBarView> m_bar;
    TabBarView::TabKey m_key;
};

} // namespace morwick

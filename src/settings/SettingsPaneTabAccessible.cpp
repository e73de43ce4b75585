/*
 * Presents marked widgets to assistive technology as a tab list and its tabs, leaving the widgets'
 * classes as they are. Marking sets a dynamic property and sees to it that the factory is
 * installed; when Qt asks for an interface, the factory reads the property and picks one. A mark
 * must be set before that first request, because Qt keeps the interface it has made for an object.
 */
#include "settings/SettingsPaneTabAccessible.h"

#include <QAbstractButton>
#include <QAccessible>

namespace morwick {

namespace {

const char* const switcherProperty = "morwickSettingsPaneSwitcher";
const char* const tabProperty = "morwickSettingsPaneTab";

QAccessibleInterface* settingsPaneFactory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(tabProperty).toBool()) {
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new SettingsPaneTabAccessible(button);
    }
    if (object->property(switcherProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    // Null leaves an unmarked widget to the other factories and to Qt's own handling.
    return nullptr;
}

} // namespace

SettingsPaneTabAccessible::SettingsPaneTabAccessible(QAbstractButton* button)
    : QAccessibleWidget(button, QAccessible::PageTab)
{
}

void SettingsPaneTabAccessible::install()
{
    // The static's initialiser runs on the first call only, so each mark can call install()
    // freely.
    static const bool installed = [] {
        QAccessible::installFactory(settingsPaneFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void SettingsPaneTabAccessible::markSwitcher(QWidget* bar)
{
    install();
    bar->setProperty(switcherProperty, true);
}

void SettingsPaneTabAccessible::markTab(QAbstractButton* button)
{
    install();
    button->setProperty(tabProperty, true);
}

void SettingsPaneTabAccessible::postSelection(QAbstractButton* button)
{
    if (!QAccessible::isActive())
        return;
    // Qt's bridge drops a change of the selected state but forwards a
    // selection event as one.
    QAccessibleEvent event(button, button->isChecked() ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
}

QAbstractButton* SettingsPaneTabAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

QAccessible::State SettingsPaneTabAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = button()->isChecked();
    // The checked button is already reported as the selected tab; the check flags would tell the
    // same thing twice.
    s.checkable = false;
    s.checked = false;
    return s;
}

QStringList SettingsPaneTabAccessible::actionNames() const
{
    return {pressAction()};
}

void SettingsPaneTabAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction() && button()->isEnabled())
        button()->click();
}

} // namespace morwick

#include "settings/SettingsComboAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>

#include <algorithm>

namespace morwick {

namespace {

const char* const presentedProperty = "morwickSettingsCombo";
// The value a reader was last told, kept on the combo box.
const char* const toldProperty = "morwickSettingsComboTold";

QAccessibleInterface* settingsComboFactory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    if (!object || !object->isWidgetType() || !object->property(presentedProperty).toBool())
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return new SettingsComboAccessible(combo);
    return nullptr;
}

} // namespace

SettingsComboAccessible::SettingsComboAccessible(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox)
{
}

void SettingsComboAccessible::present(QComboBox* combo)
{
    static const bool installed = [] {
        QAccessible::installFactory(settingsComboFactory);
        return true;
    }();
    Q_UNUSED(installed);
    combo->setProperty(presentedProperty, true);
    combo->setProperty(toldProperty, combo->currentText());
    // A pop-up filled while a reader listened already has Qt's own element
    // (its name the value, no text): it goes, so that the next one asked
    // for is this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(combo);
        made && !dynamic_cast<SettingsComboAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo](const QString& now) {
        const QString before = combo->property(toldProperty).toString();
        combo->setProperty(toldProperty, now);
        if (!QAccessible::isActive() || before == now || !combo->isVisible())
            return;
        QAccessibleTextUpdateEvent replaced(combo, 0, before, now);
        QAccessible::updateAccessibility(&replaced);
        // A reader says the line at the caret when an arrow key moved it:
        // the caret after the new value is where it reads from.
        QAccessibleTextCursorEvent caret(combo, int(now.size()));
        QAccessible::updateAccessibility(&caret);
    });
}

QComboBox* SettingsComboAccessible::combo() const
{
    return static_cast<QComboBox*>(widget());
}

QString SettingsComboAccessible::shown() const
{
    return combo()->currentText();
}

void* SettingsComboAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString SettingsComboAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return shown();
    // The name is the accessible name set, else the label it is the buddy of.
    return QAccessibleWidget::text(kind);
}

QAccessible::State SettingsComboAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = combo()->view() && combo()->view()->isVisible();
    s.collapsed = !s.expanded;
    s.editable = false;
    s.readOnly = true;
    return s;
}

// The list opens as a window of its own, which a reader meets as it opens.
int SettingsComboAccessible::childCount() const
{
    return 0;
}

QAccessibleInterface* SettingsComboAccessible::child(int) const
{
    return nullptr;
}

int SettingsComboAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QStringList SettingsComboAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void SettingsComboAccessible::doAction(const QString& actionName)
{
    if ((actionName == showMenuAction() || actionName == pressAction()) && combo()->isEnabled())
        combo()->showPopup();
}

void SettingsComboAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
}

int SettingsComboAccessible::selectionCount() const
{
    return 0;
}

void SettingsComboAccessible::addSelection(int, int) {}

void SettingsComboAccessible::removeSelection(int) {}

void SettingsComboAccessible::setSelection(int, int, int) {}

int SettingsComboAccessible::cursorPosition() const
{
    return int(shown().size());
}

void SettingsComboAccessible::setCursorPosition(int) {}

QString SettingsComboAccessible::text(int startOffset, int endOffset) const
{
    const QString value = shown();
    const int start = std::clamp(startOffset, 0, int(value.size()));
    const int end = endOffset < 0 ? int(value.size()) : std::clamp(endOffset, start, int(value.size()));
    return value.mid(start, end - start);
}

int SettingsComboAccessible::characterCount() const
{
    return int(shown().size());
}

QRect SettingsComboAccessible::characterRect(int) const
{
    return QRect();
}

int SettingsComboAccessible::offsetAtPoint(const QPoint&) const
{
    return -1;
}

void SettingsComboAccessible::scrollToSubstring(int, int) {}

QString SettingsComboAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run over the whole value, so that a reader does not split it.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = int(shown().size());
    return QString();
}

} // namespace morwick

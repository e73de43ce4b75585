/*
 * Routes the key and focus events of the watched fields. Qt sends ShortcutOverride before it looks
 * for a shortcut; accepting it for a claimed key makes the key arrive as an ordinary KeyPress,
 * which then goes to the handler. Whatever the handler declines continues to the field.
 */
#include "search/FieldKeyFilter.h"

#include "widgets/RoundedFieldBox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace morwick {

FieldKeyFilter::FieldKeyFilter(QList<int> claimedKeys, KeyHandler onKey)
    : m_claimedKeys(std::move(claimedKeys))
    , m_onKey(std::move(onKey))
{
}

void FieldKeyFilter::watch(QLineEdit* field, RoundedFieldBox* box)
{
    m_fields.emplace_back(field, box);
    field->installEventFilter(this);
}

bool FieldKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const auto watchedField = std::find_if(m_fields.begin(), m_fields.end(),
                                           [watched](const auto& entry) { return entry.first == watched; });
    if (watchedField == m_fields.end())
        return QObject::eventFilter(watched, event);
    const auto [field, box] = *watchedField;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier; with it masked out, a handler can compare the
        // modifiers with NoModifier.
        if (m_onKey && m_onKey(field, key->key(), key->modifiers() & ~Qt::KeypadModifier))
            return true;
        break;
    }
    case QEvent::ShortcutOverride:
        if (m_claimedKeys.contains(static_cast<QKeyEvent*>(event)->key())) {
            event->accept();
            return true;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Not consumed: the field needs the focus event too.
        box->setFocused(event->type() == QEvent::FocusIn);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morwick

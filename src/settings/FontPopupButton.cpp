/*
 * Tells moving through the items from choosing one. QComboBox reports both as `activated`, so the
 * key and wheel handlers hold m_moving set around the base class call, and the constructor's
 * connection passes on only what arrives while it is clear.
 */
#include "settings/FontPopupButton.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

namespace morwick {

namespace {

// The keys that open the list (it then takes the keys until it closes).
bool opensTheList(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_F4:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return event.modifiers().testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

} // namespace

FontPopupButton::FontPopupButton(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_moving)
            Q_EMIT picked(index);
    });
}

void FontPopupButton::keyPressEvent(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        // Emitted directly, since Return changes no item; an empty combo box has index -1 and
        // picks nothing.
        if (currentIndex() >= 0)
            Q_EMIT picked(currentIndex());
        return;
    }
    if (opensTheList(*event)) {
        // m_moving stays clear here, so a choice from the list counts as picked.
        QComboBox::keyPressEvent(event);
        return;
    }
    m_moving = true;
    QComboBox::keyPressEvent(event);
    m_moving = false;
}

void FontPopupButton::wheelEvent(QWheelEvent* event)
{
    m_moving = true;
    QComboBox::wheelEvent(event);
    m_moving = false;
}

void FontPopupButton::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || (view() && view()->isVisible()))
        return;
    // setCurrentIndex() does not emit `activated`, so going back picks nothing.
    if (currentIndex() != 0 && count() > 0)
        setCurrentIndex(0);
}

} // namespace morwick

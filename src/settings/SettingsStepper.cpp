/*
 * Steps a whole number through a fixed range with two stacked arrow buttons. Clicks reach stepBy,
 * which emits valueChanged only when the clamped result differs. setValue clamps silently, so a
 * caller can put in a value without hearing it back.
 */
#include "settings/SettingsStepper.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morwick {

SettingsStepper::SettingsStepper(int minimum, int maximum, QWidget* parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(minimum)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAccessibleName(QStringLiteral("Increase"));
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAccessibleName(QStringLiteral("Decrease"));
    for (QToolButton* button : {m_up, m_down}) {
        button->setFixedSize(16, 11);
        button->setAutoRaise(true);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void SettingsStepper::setValue(int value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
}

void SettingsStepper::stepBy(int steps)
{
    // In a range of 1 to 10, a step of +1 from 10 gives 11, clamped to 10, and the check below
    // returns silently.
    const int next = std::clamp(m_value + steps, m_minimum, m_maximum);
    if (next == m_value)
        return;
    m_value = next;
    Q_EMIT valueChanged(m_value);
}

} // namespace morwick

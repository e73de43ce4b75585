#pragma once

#include <QWidget>

class QToolButton;

namespace morwick {

// A pair of small arrow buttons that step a whole number up or down within
// a range, without wrapping; emits valueChanged after a click changed it.
class SettingsStepper final : public QWidget {
    Q_OBJECT
public:
    SettingsStepper(int minimum, int maximum, QWidget* parent = nullptr);

    int value() const { return m_value; }
    // Sets the value (clamped) without emitting.
    void setValue(int value);
    void stepBy(int steps);

Q_SIGNALS:
    void valueChanged(int value);

private:
    int m_minimum;
    int m_maximum;
    int m_value;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

} // namespace morwick

#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <utility>
#include <vector>

class QLineEdit;

namespace morwick {

class RoundedFieldBox;

// The event filter on a find panel's text fields. A key pressed in a field
// goes to the panel's handler first; the keys the panel claims are kept from
// menu and window shortcuts, so they reach the field; and each field's box
// shows whether its field has the focus. The panel holds it as a member, so
// it is gone before the panel's fields are destroyed.
class FieldKeyFilter : public QObject {
public:
    // Decides a key pressed in `field`, with the modifiers held (the keypad's
    // left out); true when the key was used and goes no further.
    using KeyHandler = std::function<bool(QLineEdit* field, int key, Qt::KeyboardModifiers modifiers)>;

    FieldKeyFilter(QList<int> claimedKeys, KeyHandler onKey);

    // Watches `field`, whose focus `box` shows.
    void watch(QLineEdit* field, RoundedFieldBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<int> m_claimedKeys;
    KeyHandler m_onKey;
    std::vector<std::pair<QLineEdit*, RoundedFieldBox*>> m_fields;
};

} // namespace morwick

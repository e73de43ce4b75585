#pragma once

// Records what the accessibility layer hands to the bridge that speaks to
// screen readers. While a recorder exists the layer is on, as it is while a
// screen reader listens (Qt drops every event while it is off), and the
// events come to the recorder instead of the bridge.

#include <QAccessible>
#include <QString>

#include <vector>

namespace morwick::test {

class AccessibleEventRecorder {
public:
    // What one event said. `object` only identifies a widget (it is never
    // dereferenced, so a widget being built or destroyed is not touched);
    // an event about an element without an object of its own names it by
    // `id`, and `name` is that element's name when the event came (empty
    // when it was no longer valid). `changed` holds the states a state
    // change names.
    struct Event {
        QAccessible::Event type;
        const QObject* object = nullptr;
        QAccessible::Id id = 0;
        QString name;
        QAccessible::State changed;
    };

    AccessibleEventRecorder();
    ~AccessibleEventRecorder();
    AccessibleEventRecorder(const AccessibleEventRecorder&) = delete;
    AccessibleEventRecorder& operator=(const AccessibleEventRecorder&) = delete;

    const std::vector<Event>& events() const { return m_events; }
    void clear() { m_events.clear(); }
    // The events of one type, in order.
    std::vector<Event> of(QAccessible::Event type) const;
    // The events about one element without an object (a tab), in order.
    std::vector<Event> about(QAccessibleInterface* element) const;

private:
    static void record(QAccessibleEvent* event);

    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
    std::vector<Event> m_events;
};

} // namespace morwick::test

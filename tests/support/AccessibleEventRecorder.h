#pragma once

// What the accessibility layer hands to the bridge that speaks to screen
// readers, read in-process. While a recorder exists the layer is on, as it
// is while a screen reader listens (Qt drops every event while it is off,
// and the offscreen platform never turns it on by itself), and each event
// comes to the recorder instead of the bridge, copied out as plain values
// (its interface may be gone by the time the test looks). The previous
// handler and state come back when the recorder goes.

#include <QAccessible>
#include <QList>
#include <QString>

#include <vector>

namespace morwick::test {

// Turns the accessibility layer on or off as a screen reader's bridge does
// (the offscreen platform never does it by itself); the state it had.
bool setAccessibilityActive(bool active);

class AccessibleEventRecorder {
public:
    // The class of the event that carried the change: it decides what the
    // bridge reads from it. A bare event of a text type stays Other.
    enum class Kind { Other, Insert, Remove, Update, Cursor, Selection };

    struct Event {
        Kind kind = Kind::Other;
        QAccessible::Event type = QAccessible::InvalidEvent;
        // Only identifies a widget: never dereferenced, so a widget being
        // built or destroyed is not touched.
        const QObject* object = nullptr;
        // An event about an element without an object of its own (a tab)
        // names it by `id`; `name` is that element's name when the event
        // came (empty when it was no longer valid).
        QAccessible::Id id = 0;
        QString name;
        // The child of `object` the event is about (a row of a list), or -1.
        int child = -1;
        // The states a state change names.
        QAccessible::State changed;
        // A text change: its position (or -1) and texts.
        int position = -1;
        QString removed;
        QString inserted;
        // The cursor position a cursor, selection or text event carries, or -1.
        int cursor = -1;
        int selectionStart = -1;
        int selectionEnd = -1;
    };

    AccessibleEventRecorder();
    ~AccessibleEventRecorder();
    AccessibleEventRecorder(const AccessibleEventRecorder&) = delete;
    AccessibleEventRecorder& operator=(const AccessibleEventRecorder&) = delete;

    // Whether the platform let accessibility be switched on.
    bool isActive() const { return QAccessible::isActive(); }

    const std::vector<Event>& events() const { return m_events; }
    void clear() { m_events.clear(); }
    // The events of one type, in order.
    std::vector<Event> of(QAccessible::Event type) const;
    // The events about one element without an object (a tab), in order.
    std::vector<Event> about(QAccessibleInterface* element) const;
    // The events of `object` of one kind, in order.
    QList<Event> events(const QObject* object, Kind kind) const;
    // The events of `object` of every kind but Other, in order.
    QList<Event> events(const QObject* object) const;

private:
    static void record(QAccessibleEvent* event);

    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
    std::vector<Event> m_events;
};

} // namespace morwick::test

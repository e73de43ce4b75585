#pragma once

// What accessibility would tell a screen reader, read in-process: while a log
// lives, it is the listener of AccessibilityEvents (a reader listening), and
// every event posted goes to it. Each event is copied out as it comes (its
// interface may be gone by the time the test looks), with where the element
// stood in its parent at that moment. The previous listener comes back when
// the log goes.

#include "platform/AccessibilityEvents.h"

#include <QAccessible>
#include <QString>

#include <vector>

namespace morwick::test {

class AccessibleEventLog {
public:
    struct Entry {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QObject* object = nullptr;
        QAccessible::Id id = 0;
        QString name;
        // For a child that came, went or was renamed: its index in its
        // parent's child() list when the event came; -1 when the parent did
        // not list it, -2 without a parent.
        int indexInParent = -2;
        QAccessible::Id parentId = 0;
    };

    AccessibleEventLog()
        : m_previous(AccessibilityEvents::setListener([this](QAccessibleEvent& event) { record(event); }))
    {
    }

    ~AccessibleEventLog() { AccessibilityEvents::setListener(m_previous); }

    AccessibleEventLog(const AccessibleEventLog&) = delete;
    AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

    // The events of the given types, in order.
    std::vector<Entry> of(std::initializer_list<QAccessible::Event> types) const
    {
        std::vector<Entry> found;
        for (const Entry& entry : m_entries) {
            for (QAccessible::Event type : types) {
                if (entry.type == type)
                    found.push_back(entry);
            }
        }
        return found;
    }

    void clear() { m_entries.clear(); }

private:
    void record(QAccessibleEvent& event)
    {
        Entry entry;
        entry.type = event.type();
        entry.object = event.object();
        if (QAccessibleInterface* iface = event.accessibleInterface()) {
            entry.id = QAccessible::uniqueId(iface);
            entry.name = iface->text(QAccessible::Name);
            const bool childrenChanged = entry.type == QAccessible::ObjectCreated
                || entry.type == QAccessible::ObjectDestroyed || entry.type == QAccessible::NameChanged;
            if (QAccessibleInterface* parent = childrenChanged ? iface->parent() : nullptr) {
                entry.parentId = QAccessible::uniqueId(parent);
                entry.indexInParent = parent->indexOfChild(iface);
            }
        }
        m_entries.push_back(entry);
    }

    AccessibilityEvents::Listener m_previous;
    std::vector<Entry> m_entries;
};

} // namespace morwick::test

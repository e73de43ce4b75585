#pragma once

// What accessibility would tell a screen reader, read in-process: while a log
// lives, the accessibility layer is on (a reader listening) and every event
// comes to the log instead of the bridge. Each event is copied out as it
// comes (its interface may be gone by the time the test looks), with where
// the element stood in its parent at that moment. The previous handler and
// state come back when the log goes.

#include "support/AccessibleEventRecorder.h"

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
    {
        current() = this;
        m_previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (AccessibleEventLog* log = current())
                log->record(*event);
        });
        m_wasActive = setAccessibilityActive(true);
    }

    ~AccessibleEventLog()
    {
        setAccessibilityActive(m_wasActive);
        QAccessible::installUpdateHandler(m_previous);
        current() = nullptr;
    }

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
    static AccessibleEventLog*& current()
    {
        static AccessibleEventLog* log = nullptr;
        return log;
    }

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

    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
    std::vector<Entry> m_entries;
};

} // namespace morwick::test

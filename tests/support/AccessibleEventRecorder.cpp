/*
 * Copies accessibility events into a list that tests can query. While a recorder lives, Qt's
 * update handler is record(), a plain function that finds its recorder through one static pointer.
 * So only one recorder may live at a time. The queries read the stored copies and never go back to
 * the events.
 */
#include "support/AccessibleEventRecorder.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace morwick::test {

namespace {

AccessibleEventRecorder*& current()
{
    static AccessibleEventRecorder* recorder = nullptr;
    return recorder;
}

// The platform's side of the accessibility layer, which says whether it
// is on (the bridge turns it on when a screen reader runs); every platform
// plugin has one, the offscreen one too.
QPlatformAccessibility* platformAccessibility()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

// Returns the state from before the call, so that the caller can put it back later. Without a
// platform integration nothing is switched.
bool setAccessibilityActive(bool active)
{
    const bool was = QAccessible::isActive();
    if (QPlatformAccessibility* platform = platformAccessibility())
        platform->setActive(active);
    return was;
}

AccessibleEventRecorder::AccessibleEventRecorder()
{
    // The pointer is set before the handler, and the handler before the layer goes on, so that
    // events sent by the switching are recorded too. The destructor clears the pointer last.
    current() = this;
    m_previous = QAccessible::installUpdateHandler(&record);
    m_wasActive = setAccessibilityActive(true);
}

AccessibleEventRecorder::~AccessibleEventRecorder()
{
    setAccessibilityActive(m_wasActive);
    QAccessible::installUpdateHandler(m_previous);
    current() = nullptr;
}

std::vector<AccessibleEventRecorder::Event> AccessibleEventRecorder::of(QAccessible::Event type) const
{
    std::vector<Event> result;
    for (const Event& event : m_events) {
        if (event.type == type)
            result.push_back(event);
    }
    return result;
}

// For elements without a QObject, which are known by their id alone. Events with an object are
// passed over, as record() fills in no id for them. A null element looks for id 0.
std::vector<AccessibleEventRecorder::Event> AccessibleEventRecorder::about(QAccessibleInterface* element) const
{
    std::vector<Event> result;
    const QAccessible::Id id = element ? QAccessible::uniqueId(element) : 0;
    for (const Event& event : m_events) {
        if (!event.object && event.id == id)
            result.push_back(event);
    }
    return result;
}

QList<AccessibleEventRecorder::Event> AccessibleEventRecorder::events(const QObject* object, Kind kind) const
{
    QList<Event> result;
    for (const Event& event : m_events) {
        if (event.object == object && event.kind == kind)
            result.append(event);
    }
    return result;
}

// Gives the text, selection and cursor events of one object in the order they came, leaving out
// those of kind Other.
QList<AccessibleEventRecorder::Event> AccessibleEventRecorder::events(const QObject* object) const
{
    QList<Event> result;
    for (const Event& event : m_events) {
        if (event.object == object && event.kind != Kind::Other)
            result.append(event);
    }
    return result;
}

void AccessibleEventRecorder::record(QAccessibleEvent* event)
{
    AccessibleEventRecorder* recorder = current();
    if (!recorder)
        return;
    Event copy;
    copy.type = event->type();
    copy.object = event->object();
    copy.child = event->child();
    if (!copy.object) {
        copy.id = event->uniqueId();
        // An id can outlast its element, so the name is read only from a valid interface, and at
        // once, since the element may be gone later.
        QAccessibleInterface* element = QAccessible::accessibleInterface(copy.id);
        if (element && element->isValid())
            copy.name = element->text(QAccessible::Name);
    }
    // Qt sends this type as a QAccessibleStateChangeEvent, which is what the static cast relies
    // on.
    if (copy.type == QAccessible::StateChanged)
        copy.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    // In Qt the insert, remove, update and selection events all derive from
    // QAccessibleTextCursorEvent. The cursor check therefore comes last; placed earlier, it would
    // catch them too, and their text and ranges would be lost.
    if (auto* insert = dynamic_cast<QAccessibleTextInsertEvent*>(event)) {
        copy.kind = Kind::Insert;
        copy.position = insert->changePosition();
        copy.inserted = insert->textInserted();
        copy.cursor = insert->cursorPosition();
    } else if (auto* remove = dynamic_cast<QAccessibleTextRemoveEvent*>(event)) {
        copy.kind = Kind::Remove;
        copy.position = remove->changePosition();
        copy.removed = remove->textRemoved();
        copy.cursor = remove->cursorPosition();
    } else if (auto* update = dynamic_cast<QAccessibleTextUpdateEvent*>(event)) {
        copy.kind = Kind::Update;
        copy.position = update->changePosition();
        copy.removed = update->textRemoved();
        copy.inserted = update->textInserted();
        copy.cursor = update->cursorPosition();
    } else if (auto* selection = dynamic_cast<QAccessibleTextSelectionEvent*>(event)) {
        copy.kind = Kind::Selection;
        copy.selectionStart = selection->selectionStart();
        copy.selectionEnd = selection->selectionEnd();
        copy.cursor = selection->cursorPosition();
    } else if (auto* cursor = dynamic_cast<QAccessibleTextCursorEvent*>(event)) {
        copy.kind = Kind::Cursor;
        copy.cursor = cursor->cursorPosition();
    }
    recorder->m_events.push_back(copy);
}

} // namespace morwick::test

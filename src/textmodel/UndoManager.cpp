/*
 * Records actions that reverse edits and plays them back as undo and redo steps. Registered
 * actions gather in the innermost group of m_open; closeTopLevel() puts a finished group on the
 * stack that m_state selects. run() plays a step while its actions register their own inverses,
 * which become the step for the opposite stack. The byte total and the clean depth have to follow
 * each change of the stacks.
 */
#include "textmodel/UndoManager.h"

#include "base/DeferredCalls.h"

#include <algorithm>

namespace morwick {

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

void UndoManager::openImplicitGroupIfNeeded()
{
    if (!m_open.empty() || !m_groupsByEvent || m_state != State::Normal)
        return;
    Group g;
    g.id = m_nextId++;
    g.implicit = true;
    m_open.push_back(std::move(g));
    // One posted call is enough: if undo() closes the group early and another opens before the
    // call runs, that call closes the new one.
    if (!m_implicitCloseScheduled) {
        m_implicitCloseScheduled = true;
        DeferredCalls::post(this, [this] {
            m_implicitCloseScheduled = false;
            closeImplicitGroup();
        });
    }
}

void UndoManager::closeImplicitGroup()
{
    if (m_open.size() == 1 && m_open.front().implicit) {
        Group g = std::move(m_open.front());
        m_open.clear();
        closeTopLevel(std::move(g));
    }
}

bool UndoManager::isOnlyImplicitGroupOpen() const
{
    return m_open.empty() || (m_open.size() == 1 && m_open.front().implicit);
}

int UndoManager::depth() const
{
    // Open groups count as one step however deeply they nest, and only once one has an entry: 3
    // steps on the stack and a filled open group give 4.
    const bool openStep = std::any_of(m_open.begin(), m_open.end(), [](const Group& g) { return !g.entries.empty(); });
    return int(m_undo.size()) + (openStep ? 1 : 0);
}

void UndoManager::markClean()
{
    m_cleanDepth = depth();
}

void UndoManager::noteRegistration(bool joinsLastStep)
{
    // The clean state was undone (it is on the redo stack, now cleared), or
    // the step it ends with takes more.
    const int now = depth();
    // With the clean state at 5 and the depth now 3, a new action makes 5 unreachable. With both
    // at 4, a separate new step leaves the clean state one undo away, but joining step 4 alters
    // it.
    if (m_cleanDepth > now || (joinsLastStep && m_cleanDepth == now))
        m_cleanDepth = -1;
}

void UndoManager::registerUndo(QObject* target, Action action, qsizetype bytes)
{
    if (!isUndoRegistrationEnabled() || !action)
        return;
    openImplicitGroupIfNeeded();
    if (m_state == State::Normal) {
        // The depth exceeds the stack only when an open group already has entries, so this action
        // joins that step. It must be asked before the entry is added.
        noteRegistration(depth() > int(m_undo.size()));
        clearRedo();
    }
    Entry e{QPointer<QObject>(target), std::move(action), bytes};
    if (m_open.empty()) {
        // No grouping at all: the action is a step of its own.
        Group g;
        g.id = m_nextId++;
        g.add(std::move(e));
        closeTopLevel(std::move(g));
        return;
    }
    m_open.back().add(std::move(e));
}

bool UndoManager::appendToLastStep(quint64 stepId, QObject* target, Action action, qsizetype bytes)
{
    if (!isUndoRegistrationEnabled() || m_state != State::Normal || stepId == 0)
        return false;
    if (!isOnlyImplicitGroupOpen())
        return false;
    // Entries in the open group are newer than the last closed step, so appending there would put
    // the actions out of order.
    if (!m_open.empty() && !m_open.front().entries.empty())
        return false;
    if (m_undo.empty() || m_undo.back().id != stepId)
        return false;
    noteRegistration(true);
    clearRedo();
    m_undo.back().add(Entry{QPointer<QObject>(target), std::move(action), bytes});
    m_historyBytes += bytes;
    keepWithinBudget();
    Q_EMIT changed();
    return true;
}

void UndoManager::setActionName(const QString& name)
{
    if (!m_open.empty())
        m_open.front().name = name;
    else if (m_state == State::Undoing && !m_redo.empty())
        m_redo.back().name = name;
    else if (!m_undo.empty())
        m_undo.back().name = name;
}

void UndoManager::beginUndoGrouping()
{
    // Opened first so that explicit groups nest inside it and end up in one step with the other
    // actions registered before it closes.
    openImplicitGroupIfNeeded();
    Group g;
    g.id = m_nextId++;
    m_open.push_back(std::move(g));
}

void UndoManager::endUndoGrouping()
{
    if (m_open.empty() || m_open.back().implicit)
        return;
    Group g = std::move(m_open.back());
    m_open.pop_back();
    if (!m_open.empty()) {
        Group& parent = m_open.back();
        for (Entry& e : g.entries)
            parent.add(std::move(e));
        if (m_open.size() == 1 && parent.name.isEmpty())
            parent.name = g.name;
        return;
    }
    closeTopLevel(std::move(g));
}

void UndoManager::closeTopLevel(Group group)
{
    if (group.entries.empty())
        return;
    // Bytes enter the total only here, when a group reaches a stack; open groups are not in it.
    m_historyBytes += group.bytes;
    switch (m_state) {
    case State::Undoing:
        m_redo.push_back(std::move(group));
        break;
    case State::Normal:
    case State::Redoing:
        m_undo.push_back(std::move(group));
        break;
    }
    keepWithinBudget();
    Q_EMIT changed();
}

qsizetype UndoManager::historyBytes() const
{
    return m_historyBytes;
}

void UndoManager::recountHistoryBytes()
{
    m_historyBytes = 0;
    for (std::vector<Group>* stack : {&m_undo, &m_redo}) {
        for (Group& g : *stack) {
            g.bytes = 0;
            for (const Entry& e : g.entries)
                g.bytes += e.bytes;
            m_historyBytes += g.bytes;
        }
    }
}

void UndoManager::clearRedo()
{
    for (const Group& g : m_redo)
        m_historyBytes -= g.bytes;
    m_redo.clear();
}

void UndoManager::setMemoryBudget(qsizetype bytes)
{
    m_memoryBudget = bytes;
    keepWithinBudget();
}

void UndoManager::keepWithinBudget()
{
    // Redo steps count towards the total, but only the oldest undo steps are dropped. With a
    // budget of 100 and steps of 60, 50 and 30, the first goes and 80 remain.
    size_t dropped = 0;
    // The newest undo step stays, whatever it costs: the last action can
    // always be undone.
    while (m_historyBytes > m_memoryBudget && dropped + 1 < m_undo.size()) {
        m_historyBytes -= m_undo[dropped].bytes;
        ++dropped;
    }
    if (dropped > 0) {
        m_undo.erase(m_undo.begin(), m_undo.begin() + long(dropped));
        // Depths count from the bottom of the stack: dropping 2 steps moves a clean depth of 3 to
        // 1, while one of 1 can no longer be reached.
        if (m_cleanDepth >= 0)
            m_cleanDepth = m_cleanDepth >= int(dropped) ? m_cleanDepth - int(dropped) : -1;
    }
}

bool UndoManager::canUndo() const
{
    if (!m_undo.empty())
        return true;
    return m_open.size() == 1 && m_open.front().implicit && !m_open.front().entries.empty();
}

void UndoManager::undo()
{
    if (m_state != State::Normal)
        return;
    closeImplicitGroup();
    if (!m_open.empty())
        return; // an explicit group is still open
    run(m_undo, State::Undoing);
}

void UndoManager::redo()
{
    if (m_state != State::Normal)
        return;
    closeImplicitGroup();
    if (!m_open.empty())
        return;
    run(m_redo, State::Redoing);
}

void UndoManager::run(std::vector<Group>& from, State state)
{
    if (from.empty())
        return;
    Group step = std::move(from.back());
    from.pop_back();
    m_historyBytes -= step.bytes;
    // Set before the actions run, so that what they register does not clear the redo stack.
    m_state = state;
    ++m_runId;
    // The inverse actions gather in one group that takes the step's name.
    Group inverse;
    inverse.id = m_nextId++;
    inverse.name = step.name;
    m_open.push_back(std::move(inverse));
    // Last registered goes first, as each action expects the state its edit left. The inverses are
    // thus stored backwards too, and playing them in reverse restores the original order. Entries
    // whose target is gone are skipped.
    for (auto it = step.entries.rbegin(); it != step.entries.rend(); ++it) {
        if (it->target)
            it->action();
    }
    Group done = std::move(m_open.front());
    m_open.clear();
    // Must come before the state returns to Normal, which would send the inverse of an undo to the
    // undo stack.
    closeTopLevel(std::move(done));
    m_state = State::Normal;
    Q_EMIT changed();
}

QString UndoManager::undoActionName() const
{
    if (m_open.size() == 1 && m_open.front().implicit && !m_open.front().entries.empty())
        return m_open.front().name;
    return m_undo.empty() ? QString() : m_undo.back().name;
}

QString UndoManager::redoActionName() const
{
    return m_redo.empty() ? QString() : m_redo.back().name;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    return name.isEmpty() ? tr("Undo") : tr("Undo") + u' ' + name;
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    return name.isEmpty() ? tr("Redo") : tr("Redo") + u' ' + name;
}

void UndoManager::removeAllActions()
{
    // A clean history stays clean with nothing in it.
    m_cleanDepth = isClean() ? 0 : -1;
    m_undo.clear();
    m_redo.clear();
    m_open.clear();
    m_historyBytes = 0;
    Q_EMIT changed();
}

void UndoManager::removeAllActions(QObject* target)
{
    // Removing entries can take whole steps away, so the stored depth no longer points at a known
    // state.
    m_cleanDepth = -1;
    const auto strip = [target](std::vector<Group>& groups) {
        for (Group& g : groups) {
            std::erase_if(g.entries, [target](const Entry& e) { return e.target == target; });
        }
        std::erase_if(groups, [](const Group& g) { return g.entries.empty(); });
    };
    strip(m_undo);
    strip(m_redo);
    for (Group& g : m_open) {
        std::erase_if(g.entries, [target](const Entry& e) { return e.target == target; });
        // Open groups are recounted here because recountHistoryBytes() goes over the two stacks
        // only.
        g.bytes = 0;
        for (const Entry& e : g.entries)
            g.bytes += e.bytes;
    }
    recountHistoryBytes();
    Q_EMIT changed();
}

} // namespace morwick

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace morwick {

// Closure-based undo and redo, shared by every view of one document.
//
// Actions are registered into the innermost open group; groups nest, and a
// nested group becomes part of its parent, so a step on the stacks is always
// one top-level group. With groupsByEvent on (the default), the first
// registration of an event-loop turn opens an implicit top-level group that
// closes on the next turn, so every user action is one step. The name shown
// in the menu ("Undo Typing") is the top-level group's.
//
// Registering while undoing fills the redo stack; registering while redoing
// fills the undo stack; any other registration clears the redo stack.
// Actions belong to a target object; an action whose target is gone is
// skipped.
//
// The history has a memory budget: each registration may say how many bytes
// its action keeps (the text it restores), and when the steps together keep
// more than the budget the oldest undo steps are dropped, never the newest.
class UndoManager final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    static constexpr qsizetype DefaultMemoryBudget = qsizetype(256) * 1024 * 1024;

    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    // `bytes`: about how much memory the action keeps alive.
    void registerUndo(QObject* target, Action action, qsizetype bytes = 0);
    void setActionName(const QString& name);

    // Closes the step the registrations of this event-loop turn have made
    // so far (when no explicit group is open), so that what the turn
    // registers next is a step of its own.
    void closeCurrentStep() { closeImplicitGroup(); }

    void beginUndoGrouping();
    void endUndoGrouping();
    // How many groups are open, the implicit one included.
    int groupingLevel() const { return int(m_open.size()); }

    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool on) { m_groupsByEvent = on; }

    bool canUndo() const;
    bool canRedo() const { return !m_redo.empty(); }
    void undo();
    void redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }
    // Changes with every undo or redo, so that the actions of one step can
    // tell that they belong together.
    quint64 runId() const { return m_runId; }

    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo Typing", or "Undo" for a step without a name.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    void disableUndoRegistration() { ++m_disabled; }
    void enableUndoRegistration()
    {
        if (m_disabled > 0)
            --m_disabled;
    }
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    void removeAllActions();
    void removeAllActions(QObject* target);

    // Typing coalescing: the id of the last closed step on the undo stack
    // (0 when empty), and a registration that adds to that step instead of
    // opening a new one. A view keeps typing in one step while nothing else
    // happened in between: no group is open but the implicit one, and the
    // step is still the last one.
    quint64 lastUndoStepId() const { return m_undo.empty() ? 0 : m_undo.back().id; }
    quint64 currentTopGroupId() const { return m_open.empty() ? 0 : m_open.front().id; }
    bool isOnlyImplicitGroupOpen() const;
    bool appendToLastStep(quint64 stepId, QObject* target, Action action, qsizetype bytes = 0);

    qsizetype memoryBudget() const { return m_memoryBudget; }
    void setMemoryBudget(qsizetype bytes);
    // What the steps on both stacks keep, as their registrations said.
    qsizetype historyBytes() const;

    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }

    // The clean state: where the history stood when its text was last saved
    // (or read). Undo and redo that come back to it find the history clean
    // again; a new step that clears it from the redo stack, an addition to
    // the step it ends with, or dropping it for the budget loses it for good.
    // A step still open counts as made.
    void markClean();
    void forgetClean() { m_cleanDepth = -1; }
    bool isClean() const { return m_cleanDepth >= 0 && m_cleanDepth == depth(); }

Q_SIGNALS:
    void changed();

private:
    struct Entry {
        QPointer<QObject> target;
        Action action;
        qsizetype bytes = 0;
    };
    struct Group {
        quint64 id = 0;
        QString name;
        bool implicit = false;
        std::vector<Entry> entries;
        // What the entries keep, added up as they come.
        qsizetype bytes = 0;
        void add(Entry entry)
        {
            bytes += entry.bytes;
            entries.push_back(std::move(entry));
        }
    };
    enum class State { Normal, Undoing, Redoing };

    void openImplicitGroupIfNeeded();
    void closeImplicitGroup();
    void closeTopLevel(Group group);
    void run(std::vector<Group>& from, State state);
    void keepWithinBudget();
    void clearRedo();
    void recountHistoryBytes();
    // How many steps the undo stack holds, the open step counted once it
    // holds an action.
    int depth() const;
    // A registration made outside undo and redo is about to go in: it
    // clears the redo stack, and may add to the step the clean state ends
    // with.
    void noteRegistration(bool joinsLastStep);

    std::vector<Group> m_undo;
    std::vector<Group> m_redo;
    std::vector<Group> m_open; // front is the top-level group
    quint64 m_nextId = 1;
    bool m_groupsByEvent = true;
    bool m_implicitCloseScheduled = false;
    int m_disabled = 0;
    State m_state = State::Normal;
    quint64 m_runId = 0;
    qsizetype m_memoryBudget = DefaultMemoryBudget;
    // What the steps on both stacks keep, kept current as they change, so a
    // keystroke never adds up the whole history.
    qsizetype m_historyBytes = 0;
    // The depth of the clean state, or -1 when it is no longer in the
    // history.
    int m_cleanDepth = 0;
};

} // namespace morwick

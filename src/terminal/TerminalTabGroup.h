#pragma once

#include "terminal/TerminalLayout.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace morwick {

class TerminalSession;

// One tab of the terminal drawer: its sessions, the pane tree that arranges
// them, the pane that has (or last had) the focus and the name the user gave
// it. The leaves of the tree are exactly its sessions' ids; the drawer keeps
// that so.
class TerminalTabGroup {
public:
    explicit TerminalTabGroup(std::shared_ptr<TerminalSession> session);

    const QUuid& id() const { return m_id; }

    TerminalLayout layout;
    QUuid focusedLeafID;
    std::optional<QString> customTitle;

    // The sessions in the order they joined the tab.
    const QList<std::shared_ptr<TerminalSession>>& sessions() const { return m_sessions; }
    std::shared_ptr<TerminalSession> session(const QUuid& id) const;
    bool contains(const QUuid& id) const { return session(id) != nullptr; }
    void insert(std::shared_ptr<TerminalSession> session);
    // The session taken out, or none when the tab has no such session.
    std::shared_ptr<TerminalSession> remove(const QUuid& id);

    // The focused pane's session title, else the first session's, else
    // "Terminal".
    QString automaticTitle() const;
    // The custom title when there is one, else the automatic title.
    QString shownTitle() const;

private:
    QUuid m_id;
    QList<std::shared_ptr<TerminalSession>> m_sessions;
};

} // namespace morwick

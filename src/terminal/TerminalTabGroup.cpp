/*
 * Keeps a tab's sessions in an ordered list that is searched by id. Adding and removing touch only
 * this list, so the caller must bring layout and focusedLeafID into line itself.
 */
#include "terminal/TerminalTabGroup.h"

#include "terminal/TerminalSession.h"

namespace morwick {

TerminalTabGroup::TerminalTabGroup(std::shared_ptr<TerminalSession> session)
    : layout(TerminalLayout::leaf(session->id()))
    , focusedLeafID(session->id())
    , m_id(QUuid::createUuid())
{
    // Moved from last, because the initialisers above still read its id; the session must not be
    // null.
    m_sessions.append(std::move(session));
}

std::shared_ptr<TerminalSession> TerminalTabGroup::session(const QUuid& id) const
{
    for (const std::shared_ptr<TerminalSession>& session : m_sessions) {
        if (session->id() == id)
            return session;
    }
    return nullptr;
}

void TerminalTabGroup::insert(std::shared_ptr<TerminalSession> session)
{
    if (session && !contains(session->id()))
        m_sessions.append(std::move(session));
}

std::shared_ptr<TerminalSession> TerminalTabGroup::remove(const QUuid& id)
{
    for (qsizetype i = 0; i < m_sessions.size(); ++i) {
        if (m_sessions[i]->id() == id)
            return m_sessions.takeAt(i);
    }
    return nullptr;
}

QString TerminalTabGroup::automaticTitle() const
{
    // A focus id that matches no session, as after remove() took the focused one, falls through to
    // the first session.
    if (const std::shared_ptr<TerminalSession> focused = session(focusedLeafID))
        return focused->title();
    if (!m_sessions.isEmpty())
        return m_sessions.first()->title();
    return QStringLiteral("Terminal");
}

QString TerminalTabGroup::shownTitle() const
{
    return customTitle ? *customTitle : automaticTitle();
}

} // namespace morwick

/*
 * Delivers named notifications to registered callbacks on the thread the centre lives in. The
 * observer list and a per-context count change together: a context's first observer connects to
 * its destroyed signal, and removing the last one disconnects it. Posts from the centre's thread
 * run the callbacks before returning, while posts from other threads are queued to its event loop
 * and return at once.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace morwick {

NotificationCenter& NotificationCenter::shared()
{
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter;
        // The first call may come from another thread, and only the thread an object lives in can
        // move it elsewhere, so this happens right after creation. The centre is never deleted, so
        // code running at exit can still reach it.
        if (QCoreApplication::instance())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return *center;
}

NotificationCenter::Token NotificationCenter::observe(const QString& name, const QObject* sender,
                                                      QObject* context, Callback callback)
{
    Q_ASSERT(context);
    Q_ASSERT(QThread::currentThread() == thread());
    const Token token = m_nextToken++;
    m_observers.push_back(Observer{token, name, sender, context, QPointer<QObject>(context),
                                   std::move(callback)});
    if (m_contexts[context]++ == 0) {
        connect(context, &QObject::destroyed, this,
                [this, context] { contextDestroyed(context); }, Qt::DirectConnection);
    }
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    auto it = std::find_if(m_observers.begin(), m_observers.end(),
                           [token](const Observer& o) { return o.token == token; });
    if (it == m_observers.end())
        return;
    QObject* context = it->context;
    m_observers.erase(it);
    // One connection serves all observers of a context: with two of them, the first removal leaves
    // 1 and the connection stays.
    if (--m_contexts[context] == 0) {
        m_contexts.remove(context);
        disconnect(context, &QObject::destroyed, this, nullptr);
    }
}

void NotificationCenter::removeObservers(QObject* context)
{
    std::erase_if(m_observers, [context](const Observer& o) { return o.context == context; });
    if (m_contexts.remove(context))
        disconnect(context, &QObject::destroyed, this, nullptr);
}

void NotificationCenter::contextDestroyed(QObject* context)
{
    // The context is partly destroyed by now, so its address serves only as a key. The guard is
    // already null, which is why the raw pointer is kept beside it.
    std::erase_if(m_observers, [context](const Observer& o) { return o.context == context; });
    m_contexts.remove(context);
}

void NotificationCenter::post(const QString& name, const QObject* sender, const QVariantHash& info)
{
    Notification notification{name, sender, info};
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, notification] { deliver(notification); },
                                  Qt::QueuedConnection);
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification& notification)
{
    // Observers may add or remove observers (or destroy contexts) while we
    // deliver: take the matching tokens first, then look each one up again.
    std::vector<Token> targets;
    for (const Observer& o : m_observers) {
        if (o.name == notification.name && (!o.sender || o.sender == notification.sender))
            targets.push_back(o.token);
    }
    for (Token token : targets) {
        // Tokens come from a rising counter, so a miss means an earlier callback removed this
        // observer. One added during delivery waits for the next post.
        auto it = std::find_if(m_observers.begin(), m_observers.end(),
                               [token](const Observer& o) { return o.token == token; });
        if (it == m_observers.end() || !it->guard)
            continue;
        Callback callback = it->callback; // the observer may remove itself
        callback(notification);
    }
}

int NotificationCenter::observerCount(const QString& name) const
{
    return int(std::count_if(m_observers.begin(), m_observers.end(),
                             [&name](const Observer& o) { return o.name == name; }));
}

} // namespace morwick

#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace morwick {

// A notification: a name ("MorwickDocumentDidChange"), the object that posted
// it (may be null) and a dictionary of extra values.
struct Notification {
    QString name;
    const QObject* sender = nullptr;
    QVariantHash info;
};

// The process-wide notification centre. Observers are called on the main
// thread, in the order they were added; an observer with a sender filter hears
// only posts from that sender. Every observer lives as long as its context
// object: when the context is destroyed the observer is gone, so a callback
// never runs against a dead object. Posting from another thread queues the
// delivery to the main thread.
class NotificationCenter final : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const Notification&)>;
    using Token = quint64;

    static NotificationCenter& shared();

    // Adds an observer of `name`. `sender` null means any sender. `context`
    // must not be null; the observer is removed when it is destroyed.
    Token observe(const QString& name, const QObject* sender, QObject* context, Callback callback);
    void removeObserver(Token token);
    // Removes every observer whose context is `context`.
    void removeObservers(QObject* context);

    void post(const QString& name, const QObject* sender = nullptr, const QVariantHash& info = {});

    int observerCount(const QString& name) const;

private:
    NotificationCenter() = default;
    void deliver(const Notification& notification);
    void contextDestroyed(QObject* context);

    struct Observer {
        Token token = 0;
        QString name;
        const QObject* sender = nullptr;
        QObject* context = nullptr;
        QPointer<QObject> guard;
        Callback callback;
    };
    std::vector<Observer> m_observers;
    QHash<QObject*, int> m_contexts; // context -> observers using it
    Token m_nextToken = 1;
};

} // namespace morwick

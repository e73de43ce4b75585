#pragma once

#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace morwick::test {

// What a screen reader hears over the accessibility bus, one event a line:
// "text-changed:insert 0 1 a" (the kind, the offset, the length, the
// text), "text-caret-moved 2", "text-selection-changed",
// "state-changed:focused 1". Its slots are
// connected to the bus's event signals by the test.
class AccessibilityListener : public QObject {
    Q_OBJECT
public:
    struct Heard {
        QString sender;
        QString path;
        QString line;
    };
    QList<Heard> heard;

    // What the object at `path` of the application `sender` was heard say.
    QStringList lines(const QString& sender, const QString& path) const
    {
        QStringList out;
        for (const Heard& h : heard) {
            if (h.sender == sender && h.path == path)
                out << h.line;
        }
        return out;
    }

    // The applications the registry has taken in, less those it let go.
    int applications = 0;

public Q_SLOTS:
    // The registry's root gains or loses an application.
    void childrenChanged(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.isEmpty())
            return;
        if (arguments[0].toString() == QStringLiteral("add"))
            ++applications;
        else if (arguments[0].toString() == QStringLiteral("remove"))
            --applications;
    }
    void textChanged(const QDBusMessage& message) { note(message, QStringLiteral("text-changed:")); }
    void caretMoved(const QDBusMessage& message) { note(message, QStringLiteral("text-caret-moved")); }
    void selectionChanged(const QDBusMessage& message) { note(message, QStringLiteral("text-selection-changed")); }
    // "state-changed:focused 1": the state and whether it is now set.
    void stateChanged(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() < 2)
            return;
        heard.append({message.service(), message.path(),
                      QStringLiteral("state-changed:%1 %2").arg(arguments[0].toString()).arg(arguments[1].toInt())});
    }

private:
    void note(const QDBusMessage& message, const QString& event)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() < 4)
            return;
        const QVariant data = arguments[3].value<QDBusVariant>().variant();
        QString line = event;
        if (event.endsWith(QLatin1Char(':'))) {
            line += arguments[0].toString() + QStringLiteral(" %1 %2 ").arg(arguments[1].toInt()).arg(arguments[2].toInt())
                + data.toString();
        } else if (event == QStringLiteral("text-caret-moved")) {
            line += QStringLiteral(" %1").arg(arguments[1].toInt());
        }
        heard.append({message.service(), message.path(), line});
    }
};

} // namespace morwick::test

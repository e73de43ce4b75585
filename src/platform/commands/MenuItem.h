#pragma once

#include <QAction>
#include <QString>
#include <QVariant>

namespace morwick {

// A menu command: an action name ("toggleComment:") and a tag, sent along the
// responder walk when triggered. Its identifier is the name, followed by "#"
// and the tag when the tag is not 0. The item may carry a represented object
// (a recent file, a theme choice) that the responder reads.
class MenuItem : public QAction {
    Q_OBJECT
public:
    MenuItem(const QString& title, const QString& actionName, QObject* parent = nullptr, int tag = 0);

    static QString identifier(const QString& actionName, int tag);

    QString actionName() const { return m_actionName; }
    void setActionName(const QString& name) { m_actionName = name; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString identifier() const { return identifier(m_actionName, m_tag); }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }

    // Validates against the responder walk of the active window and performs
    // the action when it is enabled; otherwise beeps. Returns whether the
    // action was performed.
    bool perform();

private:
    QString m_actionName;
    int m_tag = 0;
    QVariant m_representedObject;
};

} // namespace morwick

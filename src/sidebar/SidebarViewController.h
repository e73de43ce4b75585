#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace morwick {

// The sidebar of one window, held by its window controller, which places
// its view beside the editor column.
//
// This is the sidebar as the window needs it before the file tree exists:
// its view (an empty surface), the back reference to the window controller
// and the window's folder. The modes, the file tree and its operations come
// with the sidebar itself.
class SidebarViewController : public QObject {
    Q_OBJECT
public:
    SidebarViewController();
    ~SidebarViewController() override;

    // The sidebar's view, built on first use; owned by the controller until
    // a parent widget takes it.
    QWidget* view();

    // The window controller; not owned.
    QObject* windowController() const { return m_windowController; }
    void setWindowController(QObject* controller) { m_windowController = controller; }

    // The window's folder (cleaned absolute path); none while it shows none.
    const std::optional<QString>& rootFolder() const { return m_rootFolder; }
    void setRoot(const QString& folder);

private:
    QPointer<QWidget> m_view;
    QPointer<QObject> m_windowController;
    std::optional<QString> m_rootFolder;
};

} // namespace morwick

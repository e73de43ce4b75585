#pragma once

#include "sidebar/FileNode.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/SidebarFooterView.h"
#include "sidebar/SidebarHeaderButton.h"
#include "sidebar/SidebarModeButton.h"
#include "sidebar/SidebarOutlineView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace morwick {

// The sidebar of one window, held by its window controller, which places
// its view beside the editor column.
//
// Its view is the sidebar's chrome: the strip of mode buttons along the
// top, the file tree of the window's folder, and the footer strip with the
// folder's name. The modes, the empty states and the tree's operations come
// with the rest of the sidebar.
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
    // The tree's root node; none without a folder.
    const FileNode::Ptr& rootNode() const { return m_rootNode; }

    SidebarOutlineView* outlineView() const { return m_outline; }
    FileTreeModel* treeModel() const { return m_model.get(); }
    SidebarHeaderButton* headerButton() const { return m_headerButton; }
    SidebarModeButton* filesButton() const { return m_filesButton; }
    SidebarModeButton* searchButton() const { return m_searchButton; }
    SidebarModeButton* pinnedButton() const { return m_pinnedButton; }
    SidebarModeButton* terminalsButton() const { return m_terminalsButton; }

private:
    void buildView();
    void showRoot();

    QPointer<QWidget> m_view;
    QPointer<QObject> m_windowController;
    std::optional<QString> m_rootFolder;
    FileNode::Ptr m_rootNode;
    std::unique_ptr<FileTreeModel> m_model;
    QPointer<SidebarOutlineView> m_outline;
    QPointer<SidebarFooterView> m_footer;
    QPointer<SidebarHeaderButton> m_headerButton;
    QPointer<QWidget> m_modeRow;
    QPointer<SidebarModeButton> m_filesButton;
    QPointer<SidebarModeButton> m_searchButton;
    QPointer<SidebarModeButton> m_pinnedButton;
    QPointer<SidebarModeButton> m_terminalsButton;
};

} // namespace morwick

#pragma once

#include "sidebar/FileNode.h"
#include "widgets/SidebarSymbolView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QGridLayout;

namespace morwick {

// What the sidebar's body shows in place of rows. Without a folder: an
// invitation to choose a vault ("Choose Vault…") or to open a folder
// instead. With a folder that shows no rows: why (it is empty, unreadable,
// or holds only files the tree does not list), in its own words. It owns
// the two stacks' widgets; the sidebar decides when each shows and wires
// the buttons. Each stack gives way in a narrow sidebar rather than widen it.
class SidebarEmptyStates {
    Q_DECLARE_TR_FUNCTIONS(SidebarEmptyStates)

public:
    // Makes both stacks in `body`, laid over its rows in `grid`; once.
    void build(QWidget* body, QGridLayout* grid);

    QWidget* emptyStack() const { return m_emptyStack; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    QPushButton* chooseVaultButton() const { return m_chooseVaultButton; }
    QPushButton* openFolderButton() const { return m_openFolderButton; }
    QWidget* folderEmptyStack() const { return m_folderEmptyStack; }
    SidebarSymbolView* folderEmptyIcon() const { return m_folderEmptyIcon; }
    QLabel* folderEmptyLabel() const { return m_folderEmptyLabel; }
    QLabel* folderEmptyHint() const { return m_folderEmptyHint; }
    // Why the folder shows no rows; none while it shows rows or while the
    // stack is not asked for.
    const std::optional<FileNode::EmptyReason>& folderEmptyReason() const { return m_folderEmptyReason; }

    // Shows the folder's stack with the words for `reason`; none hides it.
    void showFolderEmptyReason(const std::optional<FileNode::EmptyReason>& reason);
    // Re-applies every interface-scale metric.
    void applyChromeMetrics();

private:
    std::optional<FileNode::EmptyReason> m_folderEmptyReason;
    QPointer<QWidget> m_emptyStack;
    QPointer<SidebarSymbolView> m_emptyIcon;
    QPointer<QLabel> m_emptyLabel;
    QPointer<QPushButton> m_chooseVaultButton;
    QPointer<QPushButton> m_openFolderButton;
    QPointer<QWidget> m_folderEmptyStack;
    QPointer<SidebarSymbolView> m_folderEmptyIcon;
    QPointer<QLabel> m_folderEmptyLabel;
    QPointer<QLabel> m_folderEmptyHint;
};

} // namespace morwick

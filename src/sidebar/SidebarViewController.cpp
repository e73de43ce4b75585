#include "sidebar/SidebarViewController.h"

#include "core/ChromeMetrics.h"
#include "sidebar/FileCellDelegate.h"
#include "sidebar/FileTreeModel.h"
#include "sidebar/SidebarFooterView.h"
#include "sidebar/SidebarHeaderButton.h"
#include "sidebar/SidebarModeButton.h"
#include "sidebar/SidebarOutlineView.h"
#include "sidebar/SidebarRootView.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QVBoxLayout>

namespace morwick {

SidebarViewController::SidebarViewController() = default;

SidebarViewController::~SidebarViewController()
{
    // The view goes before the model it shows.
    if (m_view && !m_view->parent())
        delete m_view.data();
    else if (m_outline)
        m_outline->setModel(nullptr);
}

QWidget* SidebarViewController::view()
{
    if (!m_view)
        buildView();
    return m_view;
}

void SidebarViewController::buildView()
{
    auto* root = new SidebarRootView;
    m_view = root;

    m_modeRow = new QWidget(root);
    m_modeRow->setFixedHeight(int(Chrome::pad(36)));
    m_filesButton = new SidebarModeButton(QStringLiteral("list.bullet.indent"), tr("Files"), m_modeRow);
    m_searchButton = new SidebarModeButton(QStringLiteral("magnifyingglass"), tr("Find in Folder (%1)").arg(QKeySequence(QStringLiteral("Ctrl+Shift+F")).toString(QKeySequence::NativeText)), m_modeRow);
    m_pinnedButton = new SidebarModeButton(QStringLiteral("pin"), tr("Pinned Files"), m_modeRow);
    m_terminalsButton = new SidebarModeButton(QStringLiteral("terminal"), tr("Terminal View"), m_modeRow);
    m_filesButton->setActive(true);
    auto* modes = new QHBoxLayout(m_modeRow);
    modes->setContentsMargins(0, 0, int(Chrome::pad(8)), 0);
    modes->setSpacing(int(Chrome::pad(2)));
    modes->addStretch(1);
    for (SidebarModeButton* button : {m_filesButton.data(), m_terminalsButton.data(), m_searchButton.data(), m_pinnedButton.data()}) {
        button->setFixedSize(int(Chrome::pad(22)), int(Chrome::pad(22)));
        modes->addWidget(button);
    }

    m_outline = new SidebarOutlineView(root);
    m_outline->setItemDelegate(new FileCellDelegate(m_outline));
    m_outline->setIndentation(int(Chrome::pad(13)));

    m_footer = new SidebarFooterView(root);
    m_footer->setFixedHeight(int(Chrome::pad(26)));
    m_headerButton = new SidebarHeaderButton(m_footer);
    m_headerButton->setToolTip(tr("Switch vault"));
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(m_headerButton);

    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_modeRow);
    column->addWidget(m_outline, 1);
    column->addWidget(m_footer);
    showRoot();
}

void SidebarViewController::setRoot(const QString& folder)
{
    m_rootFolder = QDir::cleanPath(QDir(folder).absolutePath());
    m_rootNode = FileNode::make(*m_rootFolder, true);
    if (m_view)
        showRoot();
}

// The chrome of a folder, or none of it without one.
void SidebarViewController::showRoot()
{
    const bool hasFolder = m_rootNode != nullptr;
    m_modeRow->setVisible(hasFolder);
    m_footer->setVisible(hasFolder);
    if (!hasFolder)
        return;
    auto model = std::make_unique<FileTreeModel>(m_rootNode);
    m_outline->setModel(model.get());
    m_model = std::move(model);
    m_headerButton->setFolderName(m_rootNode->name());
}

} // namespace morwick

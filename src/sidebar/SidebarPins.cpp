/*
 * Answers pin marks from a copied set of paths and fills a container with the pinned files list.
 * The two update separately: refresh() rereads only the set, reloadListIfChanged() only the list.
 */
#include "sidebar/SidebarPins.h"

#include "sidebar/PinStore.h"
#include "sidebar/PinnedFilesView.h"

#include <QLayout>

#include <utility>

namespace morwick {

bool SidebarPins::isMarked(const FileNode& node) const
{
    return !node.isDirectory() && m_paths.contains(node.path());
}

void SidebarPins::refresh()
{
    const QStringList stored = PinStore::storedPaths();
    m_paths = QSet<QString>(stored.cbegin(), stored.cend());
}

void SidebarPins::buildList(QWidget* container, const std::optional<QString>& scope,
                            const std::optional<QString>& activePath, std::function<void(const QString& path)> onOpen)
{
    m_list = new PinnedFilesView(container);
    m_list->setScope(scope);
    m_list->highlightActiveFile(activePath);
    m_list->onOpen = std::move(onOpen);
    // The container must already have a layout, as it is used unchecked.
    container->layout()->addWidget(m_list);
}

void SidebarPins::reloadListIfChanged()
{
    // The guarded pointer is null before buildList() and after the list's destruction.
    if (m_list && PinStore::pins(m_list->scope()) != m_list->pins())
        m_list->reload();
}

} // namespace morwick

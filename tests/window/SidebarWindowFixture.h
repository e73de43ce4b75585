#pragma once

#include "WindowFixture.h"

#include "sidebar/FileTreeModel.h"
#include "sidebar/SidebarViewController.h"

#include <QDir>
#include <QModelIndex>

namespace morwick::test {

// A real window whose file tree shows the temporary folder.
class SidebarWindowFixture : public WindowFixture {
protected:
    SidebarViewController* sidebar() const { return controller->sidebar(); }
    QString path(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }
    QModelIndex row(const QString& name) const { return sidebar()->treeModel()->indexOfPath(path(name)); }
};

} // namespace morwick::test

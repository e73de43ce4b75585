#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace morwick {

class FileNode;

// Paints the file cells of a list whose model gives each row's FileNode
// (FileTreeModel::nodeRole): icon, name and pin mark, as FileCellView lays
// them out. Row backgrounds are the list's (SidebarRowView).
class FileCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FileCellDelegate(QObject* parent = nullptr);

    // Whether a node shows the pin mark; none pinned when unset.
    std::function<bool(const FileNode&)> isPinned;
    // A row's height in points before the interface scale.
    double rowPoints = 24;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace morwick

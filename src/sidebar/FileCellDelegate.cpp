/*
 * Draws each row with FileCellView::paintCell(), so painted rows and the editing widget share one
 * layout; an index without a node gets the standard painting.
 */
#include "sidebar/FileCellDelegate.h"

#include "core/ChromeMetrics.h"
#include "sidebar/FileCellView.h"
#include "sidebar/FileTreeModel.h"

#include <QPainter>

namespace morwick {

FileCellDelegate::FileCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void FileCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* node = static_cast<const FileNode*>(index.data(FileTreeModel::nodeRole).value<void*>());
    if (!node) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The callback is tested first because calling an empty std::function throws. The title is the
    // model's display text, not the node's name.
    FileCellView::paintCell(*painter, option.rect, *node, index.data(Qt::DisplayRole).toString(),
        isPinned && isPinned(*node));
}

QSize FileCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), int(Chrome::pad(rowPoints)));
}

} // namespace morwick

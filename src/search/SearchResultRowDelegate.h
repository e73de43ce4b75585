#pragma once

#include <QStyledItemDelegate>

namespace morwick {

// Draws the rows of the find-in-folder outline. A file row: the file's
// icon, its name, its folder (the last component, omitted at the top of the searched
// folder), the number of its matches and "unsaved" for an open document
// with changes not yet saved. A match row: the line number, right-aligned, then the line with the
// match in semibold accent colour. Rows have one fixed height.
class SearchResultRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The row height in use; set by the panel at each metrics change.
    void setRowHeight(int height) { m_rowHeight = height; }

    // The folder label of a display path: its parent folder's last
    // component, empty at the top.
    static QString folderLabel(const QString& displayPath);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_rowHeight = 22;
};

} // namespace morwick

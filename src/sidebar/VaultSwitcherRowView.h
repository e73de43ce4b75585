#pragma once

#include "sidebar/VaultSwitcherRows.h"

#include <QStyledItemDelegate>

#include <optional>
#include <vector>

namespace morwick {

// Paints the rows of the vault switcher: the selected row as a rounded
// accent-tinted plate, a hairline above the first action row, a vault as its
// folder name over its display path (with a checkmark on the window's own
// folder), an action as a symbol and a title. Rows are those of `rows`,
// index for index.
class VaultSwitcherRowView : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VaultSwitcherRowView(QObject* parent = nullptr);

    std::vector<VaultSwitcherRow> rows;
    std::optional<QString> currentFolder;
    int firstActionIndex = 0;

    // The title of a row as the list shows it.
    static QString title(const VaultSwitcherRow& row);
    // The symbol of an action row; empty for none.
    static QString symbol(const VaultSwitcherRow& row);
    // Whether the row shows the checkmark of the window's folder.
    bool isCurrent(int index) const;
    bool drawsTopSeparator(int index) const { return index == firstActionIndex && index > 0; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace morwick

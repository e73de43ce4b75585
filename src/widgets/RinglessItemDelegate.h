#pragma once

#include <QStyledItemDelegate>

namespace morwick {

// Draws a list's rows as the style draws them, less the focus ring: the list
// takes the keyboard, and its selected row shows where the keyboard is.
class RinglessItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace morwick

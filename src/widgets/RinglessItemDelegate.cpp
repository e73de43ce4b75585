/*
 * Clears the focus flag after the base class has filled the option, which would otherwise set it
 * again.
 */
#include "widgets/RinglessItemDelegate.h"

namespace morwick {

void RinglessItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
}

} // namespace morwick

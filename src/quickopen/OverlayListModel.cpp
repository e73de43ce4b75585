/*
 * Serves an overlay list's rows to Qt's views by calling the current provider on each request,
 * caching nothing; a reset swaps count and provider together between the model's reset signals.
 */
#include "quickopen/OverlayListModel.h"

namespace morwick {

void OverlayListModel::reset(int count, Provider provider)
{
    beginResetModel();
    m_count = count;
    m_provider = std::move(provider);
    endResetModel();
}

OverlayRow OverlayListModel::row(int index) const
{
    if (index < 0 || index >= m_count || !m_provider)
        return {};
    return m_provider(index);
}

int OverlayListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : m_count;
}

QVariant OverlayListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row(index.row()).primary;
    case Qt::AccessibleTextRole:
        return row(index.row()).spokenLabel;
    default:
        return {};
    }
}

} // namespace morwick

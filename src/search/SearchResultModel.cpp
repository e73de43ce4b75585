/*
 * Presents a list of files, each holding its matches, as a two-level tree for Qt's item views. No
 * node objects exist: an index's row and internal id are enough to find its file, its match and
 * its parent again. The lookups check rows against the stored list and answer null, zero or an
 * invalid index when nothing fits. The pointers they return lead into that list, so they hold only
 * until the next setResults.
 */
#include "search/SearchResultModel.h"

namespace morwick {

// A file row's internal id is 0; a match row's is its file's row + 1.

void SearchResultModel::setResults(QList<SearchFileResult> results)
{
    // The list changes only between the two reset calls, so views drop their old indexes, whose
    // ids could point to other files in the new list.
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
}

const SearchFileResult* SearchResultModel::file(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // A match row with id 3 belongs to file row 2.
    const qsizetype row = index.internalId() == 0 ? index.row() : qsizetype(index.internalId()) - 1;
    return row >= 0 && row < m_results.size() ? &m_results[row] : nullptr;
}

const SearchMatch* SearchResultModel::match(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    const SearchFileResult* owner = file(index);
    return owner && index.row() < owner->matches.size() ? &owner->matches[index.row()] : nullptr;
}

QModelIndex SearchResultModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_results.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= m_results.size())
        return {};
    // The added 1 keeps the matches of file row 0 apart from file rows, whose id is 0.
    return row < m_results[parent.row()].matches.size() ? createIndex(row, 0, quintptr(parent.row() + 1))
                                                          : QModelIndex();
}

QModelIndex SearchResultModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int SearchResultModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_results.size());
    if (parent.internalId() != 0 || parent.row() >= m_results.size())
        return 0;
    return int(m_results[parent.row()].matches.size());
}

int SearchResultModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    if (const SearchMatch* found = match(index)) {
        if (role == Qt::ToolTipRole)
            return {};
        return QString(QString::number(found->lineNumber) + u' ' + found->lineText);
    }
    if (const SearchFileResult* owner = file(index))
        return owner->displayPath;
    return {};
}

} // namespace morwick

#pragma once

#include "search/SearchFileResult.h"

#include <QAbstractItemModel>
#include <QList>

namespace morwick {

// The results of a folder search as an outline: one top-level row per file,
// in the runner's order, with one child row per match. The rows are made
// anew each time results are set, so no row survives a new set of results.
class SearchResultModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    const QList<SearchFileResult>& results() const { return m_results; }
    void setResults(QList<SearchFileResult> results);

    // The file of a row (a file row or a match row); null for no row.
    const SearchFileResult* file(const QModelIndex& index) const;
    // The match of a match row; null for a file row.
    const SearchMatch* match(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SearchFileResult> m_results;
};

} // namespace morwick

#pragma once

#include "textmodel/Range.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <functional>

namespace morwick {

// What one row of an overlay list shows: a primary line with the
// characters the query matched, a secondary line under it (quick open) or
// a trailing text (the palette's shortcut), and its spoken label. A message
// row says why a list is empty and is drawn in the secondary colour.
struct OverlayRow {
    QString primary;
    QList<Range> primaryMatches;
    QString secondary;
    QList<Range> secondaryMatches;
    QString trailing;
    QString spokenLabel;
    bool isMessage = false;
};

// The rows of an overlay list, made by the owner's provider only when a row
// is shown, so matched characters are found for the visible rows alone.
class OverlayListModel : public QAbstractListModel {
public:
    using Provider = std::function<OverlayRow(int row)>;

    using QAbstractListModel::QAbstractListModel;

    // Replaces every row.
    void reset(int count, Provider provider);
    OverlayRow row(int index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int m_count = 0;
    Provider m_provider;
};

} // namespace morwick

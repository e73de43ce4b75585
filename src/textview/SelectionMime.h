#pragma once

#include "textmodel/Range.h"

#include <QList>
#include <QString>

class QMimeData;

namespace morwick {

// The selected text as the clipboard and a text drag carry it: what each of
// `selectedRanges` selects of `text`, in order, a line break between two
// (empty selections give nothing). The caller owns the data.
QMimeData* mimeForSelection(const QList<Range>& selectedRanges, const QString& text);

} // namespace morwick

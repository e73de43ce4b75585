/*
 * Builds clipboard text by joining the non-empty ranges; empty ones are skipped before the join,
 * so they leave no blank line.
 */
#include "textview/SelectionMime.h"

#include <QMimeData>
#include <QStringList>

namespace morwick {

QMimeData* mimeForSelection(const QList<Range>& selectedRanges, const QString& text)
{
    QStringList parts;
    for (Range r : selectedRanges) {
        if (r.len > 0)
            parts.append(text.mid(r.loc, r.len));
    }
    auto* mime = new QMimeData;
    mime->setText(parts.join(u'\n'));
    return mime;
}

} // namespace morwick

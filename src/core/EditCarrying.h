#pragma once

#include "core/IndentEdit.h"
#include "textmodel/Range.h"

#include <QList>
#include <QStringView>

namespace morwick {

// Where a selection ends up after a list of edits was applied to the text it
// was measured in. Pure; the editor's caret controller and the document's
// whole-buffer commands share these rules.
class EditCarrying {
public:
    // Through line edits (`text` is the unedited text). An empty caret moves
    // past text inserted at its own position; a non-empty selection that
    // begins where text is inserted grows to cover it; an offset inside
    // removed text lands where the replacement begins, never on the line
    // above.
    static Range throughEdits(Range range, const QList<IndentEdit>& edits, QStringView text);
    // Through deletions (non-overlapping ranges of the unedited text): an
    // offset inside a deletion lands at its start, one after it moves back
    // by its length.
    static Range throughDeletions(Range range, const QList<Range>& deletions);
};

} // namespace morwick

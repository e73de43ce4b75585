#pragma once

#include "textmodel/TextEdit.h"
#include "textmodel/Range.h"

#include <QList>
#include <QString>

#include <optional>

namespace morwick {

// What an editing command decided, before anything is applied: the edits, in
// ascending order and never overlapping, all measured in the unedited text;
// where every caret goes afterwards; the undo action name; and whether the
// first caret is scrolled into view.
//
// Carets are described so that they can be placed for the edits actually
// made: the view may refuse any edit, and a caret must then neither ride on
// an edit that did not happen nor miss one that did. A caret either rides on
// an edit (it lands at a fixed offset into that edit's replacement, when the
// edit was made) or follows the text from a range of the unedited text.
struct EditPlan {
    enum class Scroll { none, firstCaret };

    struct Caret {
        // Where the caret stands in the unedited text; carried through the
        // edits that were made when it rides on none of them.
        Range fallback;
        // The edit it rides on, or -1.
        int edit = -1;
        // From the start of that edit's replacement in the edited text.
        int offset = 0;
        int length = 0;

        bool operator==(const Caret&) const = default;
    };

    QString actionName;
    QList<TextEdit> edits;
    QList<Caret> carets;
    Scroll scroll = Scroll::none;

    // The carets after the edits whose flags are set in `applied` (one flag
    // per edit) were made; none when no edit was made, in which case the
    // carets stay as they are.
    std::optional<QList<Range>> caretsAfter(const QList<bool>& applied) const;
    // The carets after every edit was made.
    QList<Range> caretsAfter() const;

    // An offset of the unedited text after the flagged edits. An offset inside
    // a replaced range, or at its start, lands where the replacement begins;
    // an insertion exactly at the offset passes it only with `passInsertionAt`.
    static int carriedOffset(int p, const QList<TextEdit>& edits, const QList<bool>& applied, bool passInsertionAt);
    // A range of the unedited text after the flagged edits: a selection's ends
    // stay before text inserted at them (so a selection starting where text is
    // inserted grows to cover it), an empty caret moves past text inserted at
    // its offset.
    static Range carried(Range r, const QList<TextEdit>& edits, const QList<bool>& applied);
};

} // namespace morwick

#pragma once

#include "textmodel/ChangeSetBuilder.h"
#include "textmodel/Range.h"
#include "textmodel/TextEdit.h"

#include <QList>
#include <QString>

namespace morwick {

// What an editing command decided, before anything is applied: the edits, in
// ascending order and never overlapping, all measured in the unedited text;
// where every caret goes afterwards; the undo action name; the kind of edit;
// and whether the first caret is scrolled into view. A text view applies a
// plan in one place (TextView::apply); a plan without edits only places the
// carets, and one without carets leaves them where the edits carry them.
//
// Carets are described so that they can be placed for the edits actually
// made: the view may refuse any edit, and a caret must then neither ride on
// an edit that did not happen nor miss one that did. A caret either rides on
// an edit (it lands at a fixed offset into that edit's replacement, when the
// edit was made) or follows the text from a range of the unedited text.
struct EditPlan {
    enum class Scroll { none, firstCaret };
    // Typing joins the undo step of the typing before it; a composition's
    // marked text is never an undo step of its own.
    enum class Kind { other, typing, composition };

    struct Caret {
        // Where the caret stands in the unedited text; carried through the
        // edits that were made when it rides on none of them.
        Range fallback;
        // The edit it rides on, or -1.
        int edit = -1;
        // From the start of that edit's replacement in the edited text
        // (before it when negative).
        int offset = 0;
        int length = 0;

        bool operator==(const Caret&) const = default;
    };

    QString actionName;
    QList<TextEdit> edits;
    QList<Caret> carets;
    Scroll scroll = Scroll::none;
    Kind kind = Kind::other;

    // The plan of a change set made at every caret: a caret that touches an
    // edit's replacement (in it, at an end of it, or reaching over it) rides
    // on that edit, and any other follows the text.
    static EditPlan fromChangeSet(const ChangeSetBuilder::ChangeSet& changeSet, const QString& actionName, Kind kind,
                                  Scroll scroll);

    // The carets once every edit is made (where they stand for a plan
    // without edits).
    QList<Range> caretsAfter() const;

    // An offset of the unedited text after the edits. An offset inside a
    // replaced range, or at its start, lands where the replacement begins; an
    // insertion exactly at the offset passes it only with `passInsertionAt`.
    static int carriedOffset(int p, const QList<TextEdit>& edits, bool passInsertionAt);
    // A range of the unedited text after the edits: a selection's ends stay
    // before text inserted at them (so a selection starting where text is
    // inserted grows to cover it), an empty caret moves past text inserted at
    // its offset.
    static Range carried(Range r, const QList<TextEdit>& edits);
};

} // namespace morwick

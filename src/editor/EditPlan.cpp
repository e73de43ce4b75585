/*
 * Works out where carets land once a plan's edits are made. caretsAfter() places a caret inside
 * its own edit's replacement when that edit was made, and otherwise has carried() shift its
 * fallback range. Edits must be in ascending order, as offsets are shifted by a running sum of
 * length changes.
 */
#include "editor/EditPlan.h"

#include <algorithm>

namespace morwick {

int EditPlan::carriedOffset(int p, const QList<TextEdit>& edits, const QList<bool>& applied, bool passInsertionAt)
{
    int delta = 0;
    for (qsizetype k = 0; k < edits.size(); ++k) {
        // An edit beyond the end of `applied` counts as not made.
        if (!applied.value(k, false))
            continue;
        const Range r = edits[k].range;
        const int change = int(edits[k].replacement.size()) - r.len;
        if (r.loc > p)
            break;
        if (r.len == 0) {
            if (r.loc < p || passInsertionAt)
                delta += change;
            continue;
        }
        // Replacing 2 to 5 with one character moves offset 8 to 6.
        if (r.end() <= p) {
            delta += change;
            continue;
        }
        // p is at the start of the replaced range or inside it.
        return r.loc + delta;
    }
    return p + delta;
}

Range EditPlan::carried(Range r, const QList<TextEdit>& edits, const QList<bool>& applied)
{
    if (r.len == 0)
        return Range(carriedOffset(r.loc, edits, applied, true), 0);
    // Neither end passes an insertion at its own offset, so text inserted at the selection's start
    // joins it and text inserted at its end stays out.
    const int s = carriedOffset(r.loc, edits, applied, false);
    const int e = carriedOffset(r.end(), edits, applied, false);
    return Range(s, std::max(0, e - s));
}

std::optional<QList<Range>> EditPlan::caretsAfter(const QList<bool>& applied) const
{
    // An empty list also counts as nothing made.
    if (std::none_of(applied.begin(), applied.end(), [](bool made) { return made; }))
        return std::nullopt;
    // Where each made edit's replacement begins in the edited text.
    QList<int> newStarts(edits.size(), 0);
    int delta = 0;
    for (qsizetype k = 0; k < edits.size(); ++k) {
        newStarts[k] = edits[k].range.loc + delta;
        if (applied.value(k, false))
            delta += int(edits[k].replacement.size()) - edits[k].range.len;
    }
    QList<Range> result;
    result.reserve(carets.size());
    for (const Caret& caret : carets) {
        if (caret.edit >= 0 && caret.edit < edits.size() && applied.value(caret.edit, false))
            result.append(Range(newStarts[caret.edit] + caret.offset, caret.length));
        else
            result.append(carried(caret.fallback, edits, applied));
    }
    return result;
}

QList<Range> EditPlan::caretsAfter() const
{
    return caretsAfter(QList<bool>(edits.size(), true)).value_or(QList<Range>());
}

} // namespace morwick

#include "textmodel/EditPlan.h"

#include <algorithm>

namespace morwick {

int EditPlan::carriedOffset(int p, const QList<TextEdit>& edits, bool passInsertionAt)
{
    int delta = 0;
    for (const TextEdit& e : edits) {
        const Range r = e.range;
        const int change = int(e.replacement.size()) - r.len;
        if (r.loc > p)
            break;
        if (r.len == 0) {
            if (r.loc < p || passInsertionAt)
                delta += change;
            continue;
        }
        if (r.end() <= p) {
            delta += change;
            continue;
        }
        // p is at the start of the replaced range or inside it.
        return r.loc + delta;
    }
    return p + delta;
}

Range EditPlan::carried(Range r, const QList<TextEdit>& edits)
{
    if (r.len == 0)
        return Range(carriedOffset(r.loc, edits, true), 0);
    const int s = carriedOffset(r.loc, edits, false);
    const int e = carriedOffset(r.end(), edits, false);
    return Range(s, std::max(0, e - s));
}

EditPlan EditPlan::fromChangeSet(const ChangeSetBuilder::ChangeSet& changeSet, const QString& actionName, Kind kind,
                                 Scroll scroll)
{
    EditPlan plan;
    plan.actionName = actionName;
    plan.kind = kind;
    plan.scroll = scroll;
    plan.edits = changeSet.edits;
    plan.carets.reserve(changeSet.carets.size());
    // The carets come in text order, as the edits do: one walk over both.
    qsizetype k = 0;
    int delta = 0;
    for (const Range& caret : changeSet.carets) {
        // Past every edit that ends before the caret in the edited text.
        while (k < plan.edits.size()) {
            const TextEdit& e = plan.edits[k];
            if (e.range.loc + delta + int(e.replacement.size()) >= caret.loc)
                break;
            delta += int(e.replacement.size()) - e.range.len;
            ++k;
        }
        Caret placed;
        const int newStart = k < plan.edits.size() ? plan.edits[k].range.loc + delta : 0;
        if (k < plan.edits.size() && newStart <= caret.end()) {
            // In the edit's replacement, or reaching over it: it rides on
            // the edit (from before its start when it begins earlier).
            placed.edit = int(k);
            placed.offset = caret.loc - newStart;
            placed.length = caret.len;
        } else {
            // In text no edit touched: back where it stood.
            placed.fallback = Range(caret.loc - delta, caret.len);
        }
        plan.carets.append(placed);
    }
    return plan;
}

QList<Range> EditPlan::caretsAfter() const
{
    QList<Range> result;
    result.reserve(carets.size());
    if (edits.isEmpty()) {
        for (const Caret& caret : carets)
            result.append(caret.fallback);
        return result;
    }
    // Where each edit's replacement begins in the edited text.
    QList<int> newStarts(edits.size(), 0);
    int delta = 0;
    for (qsizetype k = 0; k < edits.size(); ++k) {
        newStarts[k] = edits[k].range.loc + delta;
        delta += int(edits[k].replacement.size()) - edits[k].range.len;
    }
    for (const Caret& caret : carets) {
        if (caret.edit >= 0 && caret.edit < edits.size())
            result.append(Range(newStarts[caret.edit] + caret.offset, caret.length));
        else
            result.append(carried(caret.fallback, edits));
    }
    return result;
}

} // namespace morwick

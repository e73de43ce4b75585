/*
 * Converts between marked strings and a text with caret ranges, and applies edit plans so that
 * tests can compare their result as one string. Parsing and printing use the same marks and the
 * same backslash escape. printAfter joins the steps: apply the edits, then print the carets the
 * plan gives for the new text.
 */
#include "MarkedText.h"

#include <algorithm>

namespace morwick {

MarkedText parseMarked(const QString& marked)
{
    MarkedText result;
    QList<int> open;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked[i];
        const int here = int(result.text.size());
        // A backslash at the very end has nothing to escape and stays as text.
        if (c == u'\\' && i + 1 < marked.size()) {
            result.text += marked[++i];
        } else if (c == u'|') {
            result.carets.append(Range(here, 0));
        } else if (c == u'[') {
            open.append(here);
        } else if (c == u']' && !open.isEmpty()) {
            // Closes the innermost open bracket; a "]" without one is plain text.
            const int start = open.takeLast();
            result.carets.append(Range::fromBounds(start, here));
        } else {
            result.text += c;
        }
    }
    std::stable_sort(result.carets.begin(), result.carets.end(),
                     [](Range a, Range b) { return a.loc < b.loc || (a.loc == b.loc && a.len < b.len); });
    return result;
}

QString printMarked(const QString& text, const QList<Range>& carets)
{
    const int length = int(text.size());
    QString out;
    QString bad;
    for (const Range& r : carets) {
        if (r.loc < 0 || r.len < 0 || r.end() > length)
            bad += QStringLiteral(" @bad(%1,%2)").arg(r.loc).arg(r.len);
    }
    // Runs one past the last character so that marks at the end get printed. Closing marks come
    // before opening ones, which keeps "[a][b]" readable.
    for (int i = 0; i <= length; ++i) {
        for (const Range& r : carets) {
            if (r.len > 0 && r.end() == i && r.loc >= 0 && r.end() <= length)
                out += u']';
        }
        for (const Range& r : carets) {
            if (r.len == 0 && r.loc == i)
                out += u'|';
        }
        for (const Range& r : carets) {
            if (r.len > 0 && r.loc == i && r.loc >= 0 && r.end() <= length)
                out += u'[';
        }
        if (i < length) {
            const QChar c = text[i];
            if (c == u'|' || c == u'[' || c == u']' || c == u'\\')
                out += u'\\';
            out += c;
        }
    }
    return out + bad;
}

QString applyEdits(const QString& text, const QList<TextEdit>& edits)
{
    QString result = text;
    // Works backwards, as the ranges refer to the original text; they must be in ascending order.
    for (qsizetype k = edits.size() - 1; k >= 0; --k)
        result.replace(edits[k].range.loc, edits[k].range.len, edits[k].replacement);
    return result;
}

QString printAfter(const QString& text, const std::optional<EditPlan>& plan)
{
    if (!plan)
        return QStringLiteral("(nothing)");
    return printMarked(applyEdits(text, plan->edits), plan->caretsAfter());
}

} // namespace morwick

/*
 * Turns matching headings into a list of anchors and converts between lines and offsets by linear
 * interpolation along it. anchors() builds the list once for a given text and height; lineForY()
 * and yForLine() split it into two number lists and pass them to interpolate() in opposite order.
 */
#include "syntax/PreviewScrollSync.h"

namespace morwick::PreviewScrollSync {

QList<Anchor> anchors(const QList<SourceHeading>& source, const QList<PreviewHeading>& preview, qsizetype lineCount,
                      double previewHeight)
{
    const double endLine = lineCount < 2 ? 2 : double(lineCount + 1);
    const double endY = previewHeight > 0 ? previewHeight : 0;
    QList<Anchor> result{{1, 0}};
    // One differing level or count drops all headings, since pairs are matched by index alone.
    bool matching = source.size() == preview.size();
    for (qsizetype j = 0; matching && j < source.size(); ++j)
        matching = source[j].level == preview[j].level;
    for (qsizetype j = 0; matching && j < source.size(); ++j) {
        const Anchor candidate{double(source[j].line), preview[j].y};
        const Anchor& last = result.last();
        // Both values must rise strictly and stay short of the end. With 10 lines, height 500 and
        // headings at (1, 0), (4, 120) and (8, 400), the first is skipped and the result is (1,
        // 0), (4, 120), (8, 400), (11, 500).
        if (candidate.line > last.line && candidate.y > last.y && candidate.line < endLine && candidate.y < endY)
            result.append(candidate);
    }
    result.append({endLine, endY});
    return result;
}

double interpolate(double x, const QList<double>& from, const QList<double>& to)
{
    if (from.isEmpty() || to.isEmpty())
        return 0;
    if (x <= from.first())
        return to.first();
    if (x >= from.last())
        return to.last();
    for (qsizetype k = 1; k < from.size(); ++k) {
        if (from[k] > x) {
            const double span = from[k] - from[k - 1];
            if (span <= 0)
                return to[k - 1];
            return to[k - 1] + (to[k] - to[k - 1]) * ((x - from[k - 1]) / span);
        }
    }
    return to.last();
}

namespace {

QList<double> lines(const QList<Anchor>& anchors)
{
    QList<double> result;
    for (const Anchor& anchor : anchors)
        result.append(anchor.line);
    return result;
}

QList<double> offsets(const QList<Anchor>& anchors)
{
    QList<double> result;
    for (const Anchor& anchor : anchors)
        result.append(anchor.y);
    return result;
}

} // namespace

double lineForY(double y, const QList<Anchor>& anchors)
{
    return interpolate(y, offsets(anchors), lines(anchors));
}

double yForLine(double line, const QList<Anchor>& anchors)
{
    return interpolate(line, lines(anchors), offsets(anchors));
}

} // namespace morwick::PreviewScrollSync

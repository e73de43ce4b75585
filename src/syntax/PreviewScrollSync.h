#pragma once

#include <QList>

namespace morwick {

// Maps between source line positions and vertical offsets of the rendered
// preview, anchored at the headings the two have in common, so that
// switching between the editor and the preview keeps the same part of the
// document at the top. Pure functions.
namespace PreviewScrollSync {

struct Anchor {
    // Source position in lines, 1-based: the top of line n is n, the
    // bottom of the last line the line count + 1.
    double line = 1;
    // Offset in the preview's text, 0 at its top.
    double y = 0;
    bool operator==(const Anchor&) const = default;
};

struct SourceHeading {
    qsizetype line = 1;
    int level = 1;
};

struct PreviewHeading {
    double y = 0;
    int level = 1;
};

// (1, 0), then one anchor per heading pair that moves both forward, then
// the end; only the two ends when the heading lists differ in count or in
// any level.
QList<Anchor> anchors(const QList<SourceHeading>& source, const QList<PreviewHeading>& preview, qsizetype lineCount,
                      double previewHeight);
double lineForY(double y, const QList<Anchor>& anchors);
double yForLine(double line, const QList<Anchor>& anchors);
// The piecewise-linear image of x over the points (from[k], to[k]),
// clamped to the ends; 0 for empty lists.
double interpolate(double x, const QList<double>& from, const QList<double>& to);

} // namespace PreviewScrollSync

} // namespace morwick

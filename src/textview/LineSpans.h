#pragma once

#include <QList>
#include <QtGlobal>

class QTextLayout;

namespace morwick {

// Where the characters of a laid-out line are shown: the spans along the
// line that a run of its characters covers, one for each visual run. Text
// that runs right to left may show a run of characters that follow each
// other in the text in pieces far apart; text that cannot (see
// TextDirection) shows it as one span, found from its two ends.
namespace LineSpans {

struct Span {
    qreal left = 0;
    qreal right = 0;
    bool operator==(const Span&) const = default;
};

// The spans of the layout positions [from, to) on line `lineIndex` of
// `layout`, left to right, disjoint and apart; an empty range (or one of
// characters that take no room) is one empty span where its first position
// is shown. Positions outside the line are taken to its ends.
QList<Span> spans(const QTextLayout& layout, int lineIndex, int from, int to, bool mayRunRightToLeft);

// The same found run by run, whatever the text: what spans() gives any text
// that cannot run right to left from its two ends alone.
QList<Span> spansByRuns(const QTextLayout& layout, int lineIndex, int from, int to);

} // namespace LineSpans

} // namespace morwick

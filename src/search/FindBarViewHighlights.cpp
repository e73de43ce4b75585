// The find bar's match highlights: temporary background colours of the
// searched view's own layout manager, painted only around the visible part
// and repainted as the view scrolls. They never reach the text storage, its
// undo history or another view of the document.

#include "search/FindBarView.h"

#include "core/AccentColor.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "search/MatchList.h"

namespace morwick {

namespace {

using Attribute = LayoutManager::TemporaryAttribute;

QColor accent(double alpha)
{
    QColor color = AccentColor::control();
    color.setAlphaF(float(alpha));
    return color;
}

// Both attributes go together because a step changes which match is current, so a range may carry
// either colour from the last pass.
void removeColours(LayoutManager* layout, Range range)
{
    layout->removeTemporaryAttribute(Attribute::Background, range);
    layout->removeTemporaryAttribute(Attribute::EmphasizedBackground, range);
}

} // namespace

// Without a view, a layout manager or a visible area, the window is the whole text.
Range FindBarView::paintWindow(TextView* view, int length)
{
    LayoutManager* layout = view ? view->layoutManager() : nullptr;
    const QRectF visible = view ? view->visibleRect() : QRectF();
    if (!layout || visible.width() <= 0 || visible.height() <= 0)
        return Range(0, length);
    // One visible height is added above and below: a visible top of 1000 and height of 500 give
    // 500 to 2000. The shift by the container origin turns view coordinates into the layout's.
    const QRectF window = visible.adjusted(0, -visible.height(), 0, visible.height()).translated(-view->textContainerOrigin());
    return layout->characterRange(window).intersection(Range(0, length));
}

// Each pass erases what the last one recorded, then paints afresh and records that for the next.
void FindBarView::applyHighlights()
{
    TextView* view = m_textView;
    LayoutManager* layout = view ? view->layoutManager() : nullptr;
    if (!layout || !view->textStorage())
        return;
    const int length = view->textStorage()->length();
    if (length == m_paintedLength) {
        for (const Range& span : std::as_const(m_paintedSpans)) {
            const Range clipped = span.intersection(Range(0, length));
            if (clipped.len > 0)
                removeColours(layout, clipped);
        }
    } else {
        // The text was edited: what was painted may have moved anywhere.
        removeColours(layout, Range(0, length));
    }
    // The records are reset before the early return, so a suppressed or empty pass erases the old
    // colours and leaves nothing recorded.
    m_paintedSpans.clear();
    m_paintedMatches.clear();
    m_paintedLength = length;
    if (m_washSuppressed || m_matches.empty())
        return;

    const Range window = paintWindow(view, length);
    const auto [lo, hi] = MatchList::intersecting(m_matches, window);
    const LayoutManager::TemporaryAttributes other{{Attribute::Background, accent(0.2)}};
    const LayoutManager::TemporaryAttributes current{{Attribute::EmphasizedBackground, accent(0.45)}};
    for (int i = lo; i < hi; ++i) {
        const Range match = m_matches[size_t(i)];
        // A match ending exactly at the text's end is still painted: end 100 passes with length
        // 100, 101 does not.
        if (match.end() > length)
            continue; // edited since the search
        layout->addTemporaryAttributes(i == m_currentIndex ? current : other, match);
        m_paintedMatches.append(match);
    }
    // One span covers the gaps too: matches at 10 to 13 and 50 to 53 record 10 to 53. It is taken
    // before a distant current match is appended, which would stretch it across the text between.
    if (!m_paintedMatches.isEmpty())
        m_paintedSpans.append(m_paintedMatches.first().united(m_paintedMatches.last()));
    const bool currentOutside = m_currentIndex >= 0 && m_currentIndex < int(m_matches.size())
        && (m_currentIndex < lo || m_currentIndex >= hi);
    // The distant current match gets its own span and comes last in the painted list, even when it
    // lies before the window.
    if (currentOutside) {
        const Range match = m_matches[size_t(m_currentIndex)];
        if (match.end() <= length) {
            layout->addTemporaryAttributes(current, match);
            m_paintedMatches.append(match);
            m_paintedSpans.append(match);
        }
    }
}

// The matches and the current index stay; only the painting and the pending work are dropped.
void FindBarView::clearHighlights(TextView* given)
{
    m_pendingSearch->stop();
    m_search.cancel();
    m_afterSearch.clear();
    m_washSuppressed = true;
    m_paintedSpans.clear();
    m_paintedMatches.clear();
    TextView* view = given ? given : m_textView.data();
    if (!view || !view->layoutManager() || !view->textStorage())
        return;
    // The whole text is cleared, since the recorded spans are already gone and the given view may
    // not be the one they belonged to.
    removeColours(view->layoutManager(), Range(0, view->textStorage()->length()));
}

} // namespace morwick

/*
 * Paints the markers over the text in three steps: the painted rectangle becomes a character
 * range, WhitespaceMarkers picks the spaces and tabs inside the selections, and each one is drawn
 * at its laid-out position.
 */
#include "editor/WhitespaceMarkersPart.h"

#include "core/Theme.h"
#include "editor/EditorTextView.h"
#include "editor/WhitespaceMarkers.h"
#include "textview/LayoutManager.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace morwick {

void WhitespaceMarkersPart::drawOverText(QPainter* painter, const QRectF& rect)
{
    LayoutManager* layout = m_view.layoutManager();
    if (!layout || !m_view.textStorage())
        return;
    const QPointF origin = m_view.textContainerOrigin();
    // The layout works in container coordinates, so the origin is taken off here and added back to
    // each rectangle below.
    const Range characters = layout->characterRange(rect.translated(-origin));
    const QList<WhitespaceMarkers::Marker> markers
        = WhitespaceMarkers::markers(m_view.caretRanges(), characters, m_view.string());
    if (markers.isEmpty())
        return;
    const QFontMetricsF metrics(m_view.viewFont());
    QColor color = Theme::editorText().current();
    color.setAlphaF(0.45f);
    for (const WhitespaceMarkers::Marker& marker : markers) {
        const QRectF glyph = layout->boundingRect(Range(marker.location, 1)).translated(origin);
        // Half the x-height above the baseline, so that dots and dashes line up whatever the
        // glyph's own height.
        const qreal y = layout->lineFragmentUsedRect(marker.location).top() + origin.y() + metrics.ascent()
            - metrics.xHeight() / 2;
        if (marker.kind == WhitespaceMarkers::Kind::tab) {
            // A tab 6 wide gets an inset of 1 and a dash of 4; one 32 wide gets 1.5 and 29. The
            // dash is at least 1 wide.
            const qreal inset = std::min<qreal>(glyph.width() / 6, 1.5);
            painter->fillRect(QRectF(glyph.left() + inset, y - 0.5, std::max<qreal>(1, glyph.width() - 2 * inset), 1),
                              color);
        } else {
            painter->fillRect(QRectF(glyph.center().x() - 0.75, y - 0.75, 1.5, 1.5), color);
        }
    }
}

} // namespace morwick

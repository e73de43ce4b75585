// Heights: every paragraph has a height in the height index, estimated from
// its length until it is laid out and measured; y maps to paragraphs through
// it, and folded paragraphs (height 0) are stepped over in one go.

#include "textview/LayoutManager.h"

#include "textmodel/TextStorage.h"

#include <algorithm>
#include <cmath>

namespace morwick {

float LayoutManager::estimatedHeight(int length) const
{
    if (!wraps())
        return float(m_rowHeight);
    const qreal width = std::max<qreal>(1, m_wrapWidth - 2 * m_padding);
    const qreal rows = std::max<qreal>(1, std::ceil(std::max(0, length - 1) * m_averageCharWidth / width));
    return float(rows * m_rowHeight);
}

void LayoutManager::rebuildHeights()
{
    m_heightsStale = true;
}

void LayoutManager::buildHeights() const
{
    m_heightsStale = false;
    m_heights.clear();
    if (!m_storage) {
        m_heights.append(float(m_rowHeight));
        return;
    }
    const int n = m_storage->paragraphCount();
    // Unwrapped, every paragraph is one row: the table is made without
    // looking at a single paragraph.
    if (!wraps()) {
        m_heights.append(float(m_rowHeight), n);
        return;
    }
    int previous = 0;
    m_storage->paragraphs().forEachStart(1, n - 1, [&](int, int start) {
        m_heights.append(estimatedHeight(start - previous));
        previous = start;
    });
    m_heights.append(estimatedHeight(m_storage->length() - previous));
}

void LayoutManager::updateHeight(int index, const Paragraph& p)
{
    const int rows = p.takesNoRoom ? 0 : (wraps() ? p.rows() : 1);
    heights().setHeight(index, float(rows * m_rowHeight));
    // A paragraph with pieces still to be measured counts once it is
    // settled; one that takes no room counts for nothing.
    if (!wraps() && !p.unsettled) {
        widths().set(index, p.takesNoRoom ? 0 : float(p.width()));
        reportWidth();
    }
}

WidthIndex& LayoutManager::widths() const
{
    if (m_widthsStale) {
        m_widthsStale = false;
        m_widths.reset(m_storage ? m_storage->paragraphCount() : 1);
    }
    return m_widths;
}

void LayoutManager::forgetWidths()
{
    m_widthsStale = true;
    reportWidth();
}

void LayoutManager::reportWidth()
{
    const qreal widest = wraps() || m_widthsStale ? 0 : qreal(m_widths.widest());
    if (widest == m_reportedWidth)
        return;
    m_reportedWidth = widest;
    Q_EMIT usedWidthChanged();
}

int LayoutManager::paragraphAtY(double y)
{
    int index = heights().indexAt(y);
    for (int attempt = 0; attempt < 8; ++attempt) {
        paragraph(index); // measuring may move everything below
        const int again = heights().indexAt(y);
        if (again == index)
            break;
        index = again;
    }
    return index;
}

int LayoutManager::nextShown(int index) const
{
    // Folded paragraphs take no room: jump over a run of them at once.
    const int next = index + 1;
    if (next >= heights().count() || heights().height(next) > 0)
        return next;
    const int shown = heights().indexAt(paragraphTop(next));
    return shown > next ? shown : next;
}

} // namespace morwick

// Moving the carets, what every movement command is made of: to targets of
// their own, or by rows keeping the x they started from; and the rows'
// edges.

#include "textview/TextView.h"

#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"
#include "base/LineTerminator.h"

#include <algorithm>

namespace morwick {

void TextView::moveCarets(const std::function<int(const CaretSet::Caret&)>& target, bool extend, Affinity affinity)
{
    const int length = textStorage() ? textStorage()->length() : 0;
    QList<CaretSet::Caret> moved;
    moved.reserve(m_carets.size());
    for (const CaretSet::Caret& caret : m_carets.carets()) {
        // A move never stops behind hidden text: the caret would show before
        // it and type after it.
        const int position = m_layoutManager->caretStop(std::clamp(target(caret), 0, length));
        moved.append(CaretSet::Caret{extend ? caret.anchor : position, position});
    }
    setCarets(CaretSet(moved, length), affinity, false);
    scrollRangeToVisible(Range(m_carets.carets().first().head, 0));
}

void TextView::moveCaretsByRows(int rows, bool extend)
{
    // One caret keeps the x it started from over the moves that follow;
    // several each move from their own.
    const bool several = m_carets.size() >= 2;
    moveCarets(
        [this, rows, extend, several](const CaretSet::Caret& caret) {
            const Range r = caret.range();
            const int from = extend ? caret.head : (rows < 0 ? r.loc : r.end());
            qreal goalX = several ? -1 : m_goalX;
            if (goalX < 0)
                goalX = m_layoutManager->caretRect(from, m_affinity).x();
            if (!several)
                m_goalX = goalX;
            return verticalTarget(from, rows, goalX);
        },
        extend);
}

int TextView::rowStart(int position)
{
    Range row;
    m_layoutManager->lineFragmentRect(position, &row);
    return std::clamp(row.loc, 0, position);
}

int TextView::rowEnd(int position)
{
    Range row;
    m_layoutManager->lineFragmentRect(position, &row);
    int end = row.end();
    const QString& text = string();
    // Stop before the row's line break.
    if (end > row.loc && end <= text.size() && isLineTerminator(text.at(end - 1).unicode())) {
        end = end - 1;
        if (end > row.loc && text.at(end) == u'\n' && text.at(end - 1) == u'\r')
            --end;
    }
    // A row that ends in hidden text ends where its visible text does.
    return std::max(m_layoutManager->caretStop(end), position);
}

int TextView::verticalTarget(int head, int rows, qreal goalX)
{
    const QRectF caret = m_layoutManager->caretRect(head, m_affinity);
    const qreal y = caret.center().y() + rows * m_layoutManager->rowHeight();
    if (y < 0)
        return 0;
    if (y >= m_layoutManager->documentHeight())
        return textStorage() ? textStorage()->length() : 0;
    return m_layoutManager->insertionIndex(QPointF(goalX, y));
}

} // namespace morwick

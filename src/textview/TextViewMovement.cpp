// Caret movement and the selection commands that extend it: by character,
// word, row, paragraph, page and document.

#include "textview/TextView.h"

#include "textview/LayoutManager.h"
#include "textmodel/TextMovement.h"
#include "textmodel/TextStorage.h"
#include "base/LineTerminator.h"

#include <algorithm>

namespace morwick {

void TextView::moveTo(int position, bool extend, Affinity affinity)
{
    const int length = textStorage() ? textStorage()->length() : 0;
    // A move never stops behind hidden text: the caret would show before it
    // and type after it.
    position = m_layoutManager->caretStop(std::clamp(position, 0, length));
    if (!extend)
        setSelectedRanges(QList<Range>{Range(position, 0)}, affinity, false);
    else
        setCarets(CaretSet({CaretSet::Caret{selectionAnchor(), position}}, length), affinity, false);
    scrollRangeToVisible(Range(position, 0));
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

int TextView::verticalTarget(int head, int rows)
{
    const QRectF caret = m_layoutManager->caretRect(head, m_affinity);
    if (m_goalX < 0)
        m_goalX = caret.x();
    const qreal y = caret.center().y() + rows * m_layoutManager->rowHeight();
    if (y < 0)
        return 0;
    if (y >= m_layoutManager->documentHeight())
        return textStorage() ? textStorage()->length() : 0;
    return m_layoutManager->insertionIndex(QPointF(m_goalX, y));
}

void TextView::moveLeft()
{
    const Range r = selectedRange();
    moveTo(r.len > 0 ? r.loc : TextMovement::previousCharacter(string(), r.loc), false);
}

void TextView::moveRight()
{
    const Range r = selectedRange();
    moveTo(r.len > 0 ? r.end() : TextMovement::nextCharacter(string(), r.end()), false);
}

void TextView::moveUp()
{
    const Range r = selectedRange();
    moveTo(verticalTarget(r.loc, -1), false);
}

void TextView::moveDown()
{
    const Range r = selectedRange();
    moveTo(verticalTarget(r.end(), 1), false);
}

void TextView::moveWordLeft()
{
    moveTo(TextMovement::previousWordStart(string(), selectedRange().loc), false);
}

void TextView::moveWordRight()
{
    moveTo(TextMovement::nextWordEnd(string(), selectedRange().end()), false);
}

void TextView::moveToBeginningOfLine()
{
    moveTo(rowStart(selectedRange().loc), false);
}

void TextView::moveToEndOfLine()
{
    moveTo(rowEnd(selectedRange().end()), false, Affinity::Upstream);
}

void TextView::moveToBeginningOfParagraph()
{
    TextStorage* s = textStorage();
    moveTo(s ? s->paragraphStart(s->paragraphIndex(selectedRange().loc)) : 0, false);
}

void TextView::moveToEndOfParagraph()
{
    TextStorage* s = textStorage();
    moveTo(s ? s->paragraphContentsEnd(s->paragraphIndex(selectedRange().end())) : 0, false);
}

void TextView::moveToBeginningOfDocument()
{
    moveTo(0, false);
}

void TextView::moveToEndOfDocument()
{
    moveTo(textStorage() ? textStorage()->length() : 0, false);
}

void TextView::moveLeftAndModifySelection()
{
    moveTo(TextMovement::previousCharacter(string(), selectionHead()), true);
}

void TextView::moveRightAndModifySelection()
{
    moveTo(TextMovement::nextCharacter(string(), selectionHead()), true);
}

void TextView::moveUpAndModifySelection()
{
    moveTo(verticalTarget(selectionHead(), -1), true);
}

void TextView::moveDownAndModifySelection()
{
    moveTo(verticalTarget(selectionHead(), 1), true);
}

void TextView::moveWordLeftAndModifySelection()
{
    moveTo(TextMovement::previousWordStart(string(), selectionHead()), true);
}

void TextView::moveWordRightAndModifySelection()
{
    moveTo(TextMovement::nextWordEnd(string(), selectionHead()), true);
}

void TextView::moveToBeginningOfLineAndModifySelection()
{
    moveTo(rowStart(selectionHead()), true);
}

void TextView::moveToEndOfLineAndModifySelection()
{
    moveTo(rowEnd(selectionHead()), true, Affinity::Upstream);
}

void TextView::moveToBeginningOfParagraphAndModifySelection()
{
    TextStorage* s = textStorage();
    moveTo(s ? s->paragraphStart(s->paragraphIndex(selectionHead())) : 0, true);
}

void TextView::moveToEndOfParagraphAndModifySelection()
{
    TextStorage* s = textStorage();
    moveTo(s ? s->paragraphContentsEnd(s->paragraphIndex(selectionHead())) : 0, true);
}

void TextView::moveToBeginningOfDocumentAndModifySelection()
{
    moveTo(0, true);
}

void TextView::moveToEndOfDocumentAndModifySelection()
{
    moveTo(textStorage() ? textStorage()->length() : 0, true);
}

void TextView::pageUp()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    const int target = verticalTarget(selectedRange().loc, -rows);
    scrollPageUp();
    moveTo(target, false);
}

void TextView::pageDown()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    const int target = verticalTarget(selectedRange().end(), rows);
    scrollPageDown();
    moveTo(target, false);
}

void TextView::pageUpAndModifySelection()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    const int target = verticalTarget(selectionHead(), -rows);
    scrollPageUp();
    moveTo(target, true);
}

void TextView::pageDownAndModifySelection()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    const int target = verticalTarget(selectionHead(), rows);
    scrollPageDown();
    moveTo(target, true);
}

} // namespace morwick

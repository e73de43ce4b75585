// Caret movement and the selection commands that extend it: by character,
// word, row, paragraph, page and document.

#include "textview/TextView.h"

#include "textview/LayoutManager.h"
#include "textmodel/TextMovement.h"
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

namespace {

int length(const TextStorage* storage)
{
    return storage ? storage->length() : 0;
}

} // namespace

void TextView::moveLeft()
{
    const QString& text = string();
    moveCarets(
        [&text](const CaretSet::Caret& c) {
            const Range r = c.range();
            return r.len > 0 ? r.loc : TextMovement::previousCharacter(text, r.loc);
        },
        false);
}

void TextView::moveRight()
{
    const QString& text = string();
    moveCarets(
        [&text](const CaretSet::Caret& c) {
            const Range r = c.range();
            return r.len > 0 ? r.end() : TextMovement::nextCharacter(text, r.end());
        },
        false);
}

void TextView::moveUp()
{
    moveCaretsByRows(-1, false);
}

void TextView::moveDown()
{
    moveCaretsByRows(1, false);
}

void TextView::moveWordLeft()
{
    const QString& text = string();
    moveCarets([&text](const CaretSet::Caret& c) { return TextMovement::previousWordStart(text, c.range().loc); },
               false);
}

void TextView::moveWordRight()
{
    const QString& text = string();
    moveCarets([&text](const CaretSet::Caret& c) { return TextMovement::nextWordEnd(text, c.range().end()); }, false);
}

void TextView::moveToBeginningOfLine()
{
    moveCarets([this](const CaretSet::Caret& c) { return rowStart(c.range().loc); }, false);
}

void TextView::moveToEndOfLine()
{
    moveCarets([this](const CaretSet::Caret& c) { return rowEnd(c.range().end()); }, false, Affinity::Upstream);
}

void TextView::moveToBeginningOfParagraph()
{
    const TextStorage* s = textStorage();
    moveCarets([s](const CaretSet::Caret& c) { return s ? s->paragraphStart(s->paragraphIndex(c.range().loc)) : 0; },
               false);
}

void TextView::moveToEndOfParagraph()
{
    const TextStorage* s = textStorage();
    moveCarets(
        [s](const CaretSet::Caret& c) { return s ? s->paragraphContentsEnd(s->paragraphIndex(c.range().end())) : 0; },
        false);
}

void TextView::moveToBeginningOfDocument()
{
    moveCarets([](const CaretSet::Caret&) { return 0; }, false);
}

void TextView::moveToEndOfDocument()
{
    const int end = length(textStorage());
    moveCarets([end](const CaretSet::Caret&) { return end; }, false);
}

void TextView::moveLeftAndModifySelection()
{
    const QString& text = string();
    moveCarets([&text](const CaretSet::Caret& c) { return TextMovement::previousCharacter(text, c.head); }, true);
}

void TextView::moveRightAndModifySelection()
{
    const QString& text = string();
    moveCarets([&text](const CaretSet::Caret& c) { return TextMovement::nextCharacter(text, c.head); }, true);
}

void TextView::moveUpAndModifySelection()
{
    moveCaretsByRows(-1, true);
}

void TextView::moveDownAndModifySelection()
{
    moveCaretsByRows(1, true);
}

void TextView::moveWordLeftAndModifySelection()
{
    const QString& text = string();
    moveCarets([&text](const CaretSet::Caret& c) { return TextMovement::previousWordStart(text, c.head); }, true);
}

void TextView::moveWordRightAndModifySelection()
{
    const QString& text = string();
    moveCarets([&text](const CaretSet::Caret& c) { return TextMovement::nextWordEnd(text, c.head); }, true);
}

void TextView::moveToBeginningOfLineAndModifySelection()
{
    moveCarets([this](const CaretSet::Caret& c) { return rowStart(c.head); }, true);
}

void TextView::moveToEndOfLineAndModifySelection()
{
    moveCarets([this](const CaretSet::Caret& c) { return rowEnd(c.head); }, true, Affinity::Upstream);
}

void TextView::moveToBeginningOfParagraphAndModifySelection()
{
    const TextStorage* s = textStorage();
    moveCarets([s](const CaretSet::Caret& c) { return s ? s->paragraphStart(s->paragraphIndex(c.head)) : 0; }, true);
}

void TextView::moveToEndOfParagraphAndModifySelection()
{
    const TextStorage* s = textStorage();
    moveCarets([s](const CaretSet::Caret& c) { return s ? s->paragraphContentsEnd(s->paragraphIndex(c.head)) : 0; },
               true);
}

void TextView::moveToBeginningOfDocumentAndModifySelection()
{
    moveCarets([](const CaretSet::Caret&) { return 0; }, true);
}

void TextView::moveToEndOfDocumentAndModifySelection()
{
    const int end = length(textStorage());
    moveCarets([end](const CaretSet::Caret&) { return end; }, true);
}

void TextView::pageUp()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    scrollPageUp();
    moveCaretsByRows(-rows, false);
}

void TextView::pageDown()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    scrollPageDown();
    moveCaretsByRows(rows, false);
}

void TextView::pageUpAndModifySelection()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    scrollPageUp();
    moveCaretsByRows(-rows, true);
}

void TextView::pageDownAndModifySelection()
{
    const int rows = std::max(1, int(height() / m_layoutManager->rowHeight()) - 1);
    scrollPageDown();
    moveCaretsByRows(rows, true);
}

} // namespace morwick

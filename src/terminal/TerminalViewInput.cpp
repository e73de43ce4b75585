// Input-method text in the terminal view.

#include "terminal/TerminalView.h"

#include "terminal/PtyProcess.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

namespace morwick {

// Gives the cursor's cell in the widget's coordinates. Columns are counted in cells of the row's
// own width: with cells 8 wide, column 3 of a double-size row starts 48 past the inset, not 24.
QRectF TerminalView::cursorCell() const
{
    const TerminalScreen::Cursor cursor = m_screen->cursor();
    // The scroll offset moves the cell down, while screenLine() takes the bare screen row.
    const double row = cursor.row + m_scrollOffset;
    // The cells of a row of double size are two columns wide.
    const double width = m_screen->screenLine(cursor.row).size == TerminalLine::Size::single ? m_cellSize.width()
                                                                                             : 2 * m_cellSize.width();
    return QRectF(gridInset + cursor.column * width, gridInset + row * m_cellSize.height(), width, m_cellSize.height());
}

QRectF TerminalView::cursorRectangle() const
{
    // Composed text is drawn from the cursor on, so the rectangle moves right by the width of the
    // part before the composition's own caret.
    QRectF cell = cursorCell();
    if (!m_preedit.isEmpty())
        cell.translate(QFontMetricsF(m_font).horizontalAdvance(m_preedit.left(m_preeditCursor)), 0);
    return cell;
}

void TerminalView::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // A commit without a running process is dropped, but the composition below is still updated.
    if (!commit.isEmpty() && m_process && m_process->isRunning()) {
        scrollToBottom();
        send(commit.toUtf8());
    }
    m_preedit = event->preeditString();
    // The caret stands after the composed text unless a Cursor attribute places it; the clamp
    // keeps it within that text.
    m_preeditCursor = int(m_preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            m_preeditCursor = std::clamp(attribute.start, 0, int(m_preedit.size()));
    }
    event->accept();
    update();
    // The composition has moved the rectangle, so the input method must ask for it again to place
    // its window.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        return cursorRectangle().toAlignedRect();
    case Qt::ImFont:
        return m_font;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        // Cursor and anchor are the same offset into the composed text, so no selection is
        // reported.
        return m_preeditCursor;
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        return QString();
    case Qt::ImHints:
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

} // namespace morwick

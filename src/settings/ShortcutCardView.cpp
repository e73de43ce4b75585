/*
 * Lays out and paints the whole card in one widget. The constructor measures the text once and
 * stores a rectangle for each heading and row; painting, hit testing, scrolling and the accessible
 * list then read those same rectangles. Rows form one flat list, left column first, so an index
 * runs on from the foot of the left column to the top of the right. Keys and clicks go through
 * setCurrentRow, which clamps, repaints, scrolls and tells a reader, while gaining the focus picks
 * the first row if none is current.
 */
#include "settings/ShortcutCardView.h"

#include "core/ChromeFont.h"
#include "core/ChromeMetrics.h"
#include "core/Theme.h"
#include "settings/ShortcutCardAccessible.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>

namespace morwick {

namespace {

// Fixed sizes, in points: the card is not scaled by the interface size.
constexpr int headingSize = 11;
constexpr int rowSize = 13;
constexpr int afterHeading = 12;
constexpr int rowSpacing = 9;
constexpr int keysSpacing = 24;
constexpr int betweenSections = 26;
constexpr int betweenColumns = 40;

QFont headingFont() { return ChromeFont::system(headingSize, QFont::DemiBold); }
QFont rowFont() { return ChromeFont::system(rowSize); }

} // namespace

ShortcutCardView::ShortcutCardView(const QList<Column>& left, const QList<Column>& right, QWidget* parent)
    : QWidget(parent)
{
    // The factory has to be in place before an interface for this card is first asked for, or Qt
    // would fall back to a plain widget interface without rows.
    ShortcutCardAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    const QFontMetrics heading(headingFont());
    const QFontMetrics row(rowFont());
    int x = 0;
    int height = 0;
    for (const QList<Column>* column : {&left, &right}) {
        // An empty column takes neither width nor a gap.
        if (column->isEmpty())
            continue;
        int y = 0;
        int width = 0;
        for (qsizetype s = 0; s < column->size(); ++s) {
            const Column& section = column->at(s);
            // The heading is measured in capitals, as it is drawn; the rows keep the title as
            // given, which is what a reader hears as their description.
            const QString title = section.title.toUpper();
            m_headings.append({title, QRect(x, y, heading.horizontalAdvance(title), heading.height())});
            width = std::max(width, heading.horizontalAdvance(title));
            y += heading.height() + afterHeading;
            // The widest command and widest keys are taken per section, so each section lines up
            // its own keys.
            int actions = 0;
            int keys = 0;
            for (const auto& [action, chord] : section.rows) {
                actions = std::max(actions, row.horizontalAdvance(action));
                keys = std::max(keys, row.horizontalAdvance(chord));
            }
            // Keys are right-aligned within the section. With x 0, actions 120 and keys 60,
            // keysLeft is 144; a chord 40 wide starts at 144 + 60 - 40 = 164 and ends at 204, the
            // same edge as the widest one.
            const int keysLeft = x + actions + keysSpacing;
            for (qsizetype r = 0; r < section.rows.size(); ++r) {
                const auto& [action, chord] = section.rows.at(r);
                const int keysWidth = row.horizontalAdvance(chord);
                m_rows.append({section.title, action, chord, QRect(x, y, row.horizontalAdvance(action), row.height()),
                               QRect(keysLeft + keys - keysWidth, y, keysWidth, row.height())});
                // Spacing goes between rows only, so the last row adds just its height.
                y += row.height() + (r + 1 < section.rows.size() ? rowSpacing : 0);
            }
            width = std::max(width, actions + keysSpacing + keys);
            if (s + 1 < column->size())
                y += betweenSections;
        }
        height = std::max(height, y);
        x += width + betweenColumns;
    }
    // Each column added a trailing gap, and the last one is taken off: widths 200 and 180 give x
    // 460 and a card 420 wide. With both columns empty x is 0, and max keeps the width from going
    // negative.
    m_size = QSize(std::max(0, x - betweenColumns), height);
    setFixedSize(m_size);
}

QSize ShortcutCardView::sizeHint() const
{
    return m_size;
}

QString ShortcutCardView::spokenText(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).action + QStringLiteral(", ") + m_rows.at(row).keys;
}

QString ShortcutCardView::keysOf(const QString& action) const
{
    for (const Row& row : m_rows) {
        if (row.action == action)
            return row.keys;
    }
    return QString();
}

QRect ShortcutCardView::rowRect(int row) const
{
    const Row& r = m_rows.at(row);
    // The padding is smaller than half of rowSpacing, so neighbouring highlights stay 9 - 3 - 3 =
    // 3 apart. The index is not checked here; callers pass a valid row.
    return r.actionRect.united(r.keysRect).adjusted(-6, -3, 6, 3);
}

void ShortcutCardView::setCurrentRow(int row)
{
    // Callers may pass a row beyond either end and it stops there without wrapping. The empty case
    // is apart because clamp needs an upper bound no lower than 0.
    if (m_rows.isEmpty())
        row = -1;
    else
        row = std::clamp(row, 0, int(m_rows.size()) - 1);
    if (row == m_current)
        return;
    // The old row is marked for repaint while m_current still names it, or its highlight would
    // stay on screen.
    if (m_current >= 0)
        update(rowRect(m_current));
    m_current = row;
    if (row < 0)
        return;
    update(rowRect(row));
    reveal(row);
    if (hasFocus())
        ShortcutCardAccessible::tellCurrentRow(this);
}

void ShortcutCardView::reveal(int row)
{
    // Finds the nearest enclosing scroll area, however deep the card sits in it; without one
    // nothing happens.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            const QRect r = rowRect(row);
            const QPoint centre = mapTo(scroll->widget(), r.center());
            // The margins count from the row's centre: a row 22 high asks for 22 above and below,
            // so 11 show beyond each edge.
            scroll->ensureVisible(centre.x(), centre.y(), r.width() / 2, r.height());
            return;
        }
    }
}

void ShortcutCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The highlight goes down first so that the text lies on top of it.
    if (m_current >= 0 && hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rowRect(m_current)), Chrome::pad(6), Chrome::pad(6));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(path, Theme::selectionFill().current());
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    const QColor secondary = Theme::systemSecondaryLabel().current();
    painter.setFont(headingFont());
    painter.setPen(secondary);
    for (const Heading& heading : m_headings)
        painter.drawText(heading.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, heading.text);
    painter.setFont(rowFont());
    const QColor primary = Theme::labelColor().current();
    for (const Row& row : m_rows) {
        painter.setPen(primary);
        painter.drawText(row.actionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.action);
        painter.setPen(secondary);
        painter.drawText(row.keysRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, row.keys);
    }
}

void ShortcutCardView::keyPressEvent(QKeyEvent* event)
{
    // Shift is not in the mask, so Shift with an arrow key still moves the row.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = int(m_rows.size()) - 1;
    const int page = std::max(1, (parentWidget() ? parentWidget()->height() : height()) / (QFontMetrics(rowFont()).height() + rowSpacing) - 1);
    const int from = std::max(m_current, 0);
    switch (event->key()) {
    // With no current row, from is already 0, so Down must pick row 0 itself instead of skipping
    // to 1.
    case Qt::Key_Down: setCurrentRow(m_current < 0 ? 0 : from + 1); break;
    case Qt::Key_Up: setCurrentRow(from - 1); break;
    case Qt::Key_Home: setCurrentRow(0); break;
    case Qt::Key_End: setCurrentRow(last); break;
    case Qt::Key_PageDown: setCurrentRow(from + page); break;
    case Qt::Key_PageUp: setCurrentRow(from - page); break;
    case Qt::Key_Escape: window()->close(); break;
    // Returns before the accept below, leaving the event's fate to the base class.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ShortcutCardView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Sets m_current directly: setCurrentRow would tell the reader, and the call below would tell
    // it again.
    if (m_current < 0 && !m_rows.isEmpty()) {
        m_current = 0;
        reveal(0);
    }
    if (m_current >= 0) {
        update(rowRect(m_current));
        // As a list does: the row the keyboard is on is the reader's focus.
        ShortcutCardAccessible::tellCurrentRow(this);
    }
}

void ShortcutCardView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The highlight is painted only with focus, so losing it needs a repaint.
    if (m_current >= 0)
        update(rowRect(m_current));
}

void ShortcutCardView::mousePressEvent(QMouseEvent* event)
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (rowRect(int(row)).contains(event->position().toPoint())) {
            // The focus comes first, because setCurrentRow tells a reader only while the card has
            // it.
            setFocus(Qt::MouseFocusReason);
            setCurrentRow(int(row));
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace morwick

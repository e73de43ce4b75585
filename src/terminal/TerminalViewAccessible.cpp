/*
 * Presents a terminal's screen to assistive technology as one text and reports what changes in it.
 * screenOf() flattens the grid into a snapshot of text, row starts and cursor offset, and both the
 * text queries and the reports work from such snapshots. screenChanged() starts a timer, and
 * report() compares a fresh snapshot with the last one told, sends the difference as accessibility
 * events and keeps the fresh one as the new baseline. The queries about text, cursor and selection
 * first flush a waiting report through catchUp(), so offsets the reader gets fit the events it has
 * heard.
 */
#include "terminal/TerminalViewAccessible.h"

#include "terminal/TerminalView.h"

#include <QAccessible>

#include <algorithm>

namespace morwick {

namespace {

// Returns null for other objects, which lets Qt go on to its other factories. The cast rather than
// the class name decides, so subclasses of TerminalView get this interface too.
QAccessibleInterface* terminalViewFactory(const QString& className, QObject* object)
{
    Q_UNUSED(className);
    if (auto* view = qobject_cast<TerminalView*>(object))
        return new TerminalViewAccessible(view);
    return nullptr;
}

// The offset in `line`'s characters where grid column `column` starts.
int terminalOffsetOfColumn(const TerminalLine& line, const QString& text, int column)
{
    // Finds the first offset whose column is at or past the wanted one. A column beyond the last
    // character gives the text's size, so the result can be an end offset and must not be used as
    // an index unchecked.
    int offset = 0;
    while (offset < text.size() && line.columnAtOffset(offset) < column)
        ++offset;
    return offset;
}

} // namespace

TerminalViewAccessible::TerminalViewAccessible(TerminalView* view) : QAccessibleWidget(view, QAccessible::Terminal)
{
    // The screen as it is now is the baseline, so the first report tells just what changed after
    // the interface was made.
    m_told = screenOf(*view);
}

void TerminalViewAccessible::install()
{
    // The static's initializer runs once, so calling install() again does not add a second
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(terminalViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TerminalView* TerminalViewAccessible::view() const
{
    // The factory passes in nothing but terminal views, so the static cast holds. The result is
    // null once the widget is gone.
    return static_cast<TerminalView*>(widget());
}

// Builds the snapshot row by row from the live screen, not from the part scrolled into view. Rows
// are joined by a newline without one after the last, so row r ends at rowStarts[r + 1] - 1, or at
// the text's size for the last row.
TerminalViewAccessible::Screen TerminalViewAccessible::screenOf(const TerminalView& view)
{
    Screen screen;
    const TerminalScreen& grid = view.screen();
    const TerminalScreen::Cursor cursor = grid.cursor();
    // Adding the dropped lines keeps this count from falling when old rows leave a full
    // scrollback. The difference between two snapshots is then the number of rows that scrolled
    // off in between.
    screen.scrolled = grid.droppedLines() + qint64(grid.scrollback().size());
    for (int row = 0; row < grid.rows(); ++row) {
        const TerminalLine line = grid.screenLine(row);
        QString text = line.toString();
        // The cursor's row keeps the blanks up to the cursor: a prompt's
        // trailing space is where the typing goes.
        const int kept = row == cursor.row ? terminalOffsetOfColumn(line, text, cursor.column) : 0;
        while (text.size() > kept && text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        if (row == cursor.row) {
            // The cursor may stand beyond the row's text. With text ending at column 2 and the
            // cursor at column 5, three blanks are added, so that the cursor has an offset of its
            // own.
            const int missing = cursor.column - line.columnAtOffset(int(text.size()));
            if (missing > 0)
                text += QString(missing, QLatin1Char(' '));
        }
        if (row > 0)
            screen.text += QLatin1Char('\n');
        screen.rowStarts.push_back(int(screen.text.size()));
        if (row == cursor.row)
            screen.cursor = int(screen.text.size())
                + std::min(terminalOffsetOfColumn(line, text, cursor.column), int(text.size()));
        screen.text += text;
    }
    return screen;
}

void TerminalViewAccessible::screenChanged(TerminalView* view)
{
    // Checking for a listener first avoids creating an interface, which the query below would do,
    // when nobody reads.
    if (!view || !QAccessible::isActive())
        return;
    if (auto* accessible = dynamic_cast<TerminalViewAccessible*>(QAccessible::queryAccessibleInterface(view)))
        accessible->scheduleReport();
}

void TerminalViewAccessible::scheduleReport()
{
    // Later changes join the waiting report and do not restart its timer, so steady output cannot
    // put a report off forever.
    if (m_reportPending)
        return;
    TerminalView* target = view();
    if (!target)
        return;
    m_reportPending = true;
    // The old timer is replaced here and merely stopped in report(), because report() may be
    // running inside that timer's own callback.
    m_reportTimer = target->timers()();
    m_reportTimer->onTimeout = [this] { report(); };
    m_reportTimer->start(m_flooding ? floodMilliseconds : burstMilliseconds);
}

void TerminalViewAccessible::catchUp() const
{
    // A reader that reads the screen while a report waits hears the report
    // first, so that what it reads and what it hears next agree.
    if (m_reportPending)
        const_cast<TerminalViewAccessible*>(this)->report();
}

void TerminalViewAccessible::report()
{
    // Cleared before any event goes out: a reader may query the text while handling an event, and
    // catchUp() would otherwise enter report() again.
    m_reportPending = false;
    if (m_reportTimer)
        m_reportTimer->stop();
    if (!QAccessible::isActive())
        return;
    TerminalView* terminal = view();
    Screen now = screenOf(*terminal);
    const int rows = int(now.rowStarts.size());
    // The rows that scrolled off since the last report leave the top first;
    // the rest of what was told then lines up with the top of the screen.
    const qint64 scrolled = std::clamp<qint64>(now.scrolled - m_told.scrolled, 0, qint64(m_told.rowStarts.size()));
    // A whole screen scrolled by since the last report, so the next one waits the longer flood
    // interval. A later report with less scrolling returns to the short one.
    m_flooding = scrolled >= rows;
    QString told = m_told.text;
    if (scrolled > 0) {
        // With row starts 0, 5 and 9 and two rows scrolled off, the cut is 9, which takes both
        // rows and their newlines. When no told row is left, the whole text goes.
        const int cut = scrolled < qint64(m_told.rowStarts.size()) ? m_told.rowStarts[size_t(scrolled)] : int(told.size());
        QAccessibleTextRemoveEvent removal(terminal, 0, told.left(cut));
        QAccessible::updateAccessibility(&removal);
        told.remove(0, cut);
    }
    // One change from the first character that differs to the last.
    const QString& text = now.text;
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(told.size(), text.size());
    while (prefix < shorter && told[prefix] == text[prefix])
        ++prefix;
    // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix is 2 and the suffix
    // 0, so one "a" is inserted at offset 2; without the limit the same characters would count
    // twice.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && told[told.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    // If the difference starts at the second half of a surrogate pair, it is moved back one unit
    // so that the reported text starts with the whole character.
    if (prefix < shorter && text[prefix].isLowSurrogate() && prefix > 0)
        --prefix;
    const QString removed = told.mid(prefix, told.size() - suffix - prefix);
    const QString inserted = text.mid(prefix, text.size() - suffix - prefix);
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent update(terminal, int(prefix), removed, inserted);
        QAccessible::updateAccessibility(&update);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent removal(terminal, int(prefix), removed);
        QAccessible::updateAccessibility(&removal);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent insertion(terminal, int(prefix), inserted);
        QAccessible::updateAccessibility(&insertion);
    }
    const bool cursorMoved = now.cursor != m_told.cursor || scrolled > 0 || !removed.isEmpty() || !inserted.isEmpty();
    // The baseline moves on before the cursor event. `text` refers into `now`, so it must not be
    // used after this line.
    m_told = std::move(now);
    if (cursorMoved) {
        QAccessibleTextCursorEvent cursor(terminal, m_told.cursor);
        QAccessible::updateAccessibility(&cursor);
    }
}

void* TerminalViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller turns the void pointer back into a QAccessibleTextInterface, so it must hold the
    // address of that base, which differs from the object's other base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TerminalViewAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? QStringLiteral("Terminal") : name;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State TerminalViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.selectableText = true;
    s.editable = true;
    return s;
}

void TerminalViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    catchUp();
    *startOffset = *endOffset = 0;
    // Bounds count rows over everything shown, so the screen's top line is subtracted below. A
    // selection wholly in the scrollback clips to 0 and 0, which selectionCount() reports as none.
    const auto bounds = view()->selectionBounds();
    if (selectionIndex != 0 || !bounds)
        return;
    const Screen screen = screenOf(*view());
    const qint64 top = view()->screenTopLine();
    const int rows = int(screen.rowStarts.size());
    // The ends clipped to the screen, as offsets of its text.
    const auto offsetOf = [&](TerminalFind::Position p) {
        const qint64 row = p.line - top;
        if (row < 0)
            return 0;
        if (row >= rows)
            return int(screen.text.size());
        const int start = screen.rowStarts[size_t(row)];
        const int end = row + 1 < rows ? screen.rowStarts[size_t(row) + 1] - 1 : int(screen.text.size());
        const TerminalLine line = view()->screen().screenLine(int(row));
        // The grid row may still hold trailing blanks that the snapshot dropped. Without the limit
        // an end in those blanks would run into the next row.
        return std::min(end, start + terminalOffsetOfColumn(line, line.toString(), p.column));
    };
    *startOffset = offsetOf(bounds->first);
    *endOffset = offsetOf(bounds->second);
}

int TerminalViewAccessible::selectionCount() const
{
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    return end > start ? 1 : 0;
}

// The selection and the caret are the terminal's own: the program moves the
// cursor, the mouse selects.
void TerminalViewAccessible::addSelection(int, int) {}

void TerminalViewAccessible::removeSelection(int) {}

void TerminalViewAccessible::setSelection(int, int, int) {}

int TerminalViewAccessible::cursorPosition() const
{
    catchUp();
    return screenOf(*view()).cursor;
}

void TerminalViewAccessible::setCursorPosition(int) {}

QString TerminalViewAccessible::text(int startOffset, int endOffset) const
{
    catchUp();
    const QString text = screenOf(*view()).text;
    // Out-of-range offsets are clamped, and an end before the start gives an empty text.
    startOffset = std::clamp(startOffset, 0, int(text.size()));
    endOffset = std::clamp(endOffset, startOffset, int(text.size()));
    return text.mid(startOffset, endOffset - startOffset);
}

int TerminalViewAccessible::characterCount() const
{
    catchUp();
    return int(screenOf(*view()).text.size());
}

QRect TerminalViewAccessible::characterRect(int offset) const
{
    catchUp();
    const Screen screen = screenOf(*view());
    // The row is the last one starting at or before the offset. With row starts 0, 5 and 9, offset
    // 7 finds the 9, so the row is 1 and the offset within it 2.
    const auto after = std::upper_bound(screen.rowStarts.begin(), screen.rowStarts.end(), offset);
    const int row = std::max(0, int(after - screen.rowStarts.begin()) - 1);
    if (screen.rowStarts.empty())
        return QRect();
    const TerminalLine line = view()->screen().screenLine(row);
    const int column = line.columnAtOffset(offset - screen.rowStarts[size_t(row)]);
    const QSizeF cell = view()->cellSize();
    const QPointF topLeft(TerminalView::gridInset + column * cell.width(), TerminalView::gridInset + row * cell.height());
    return QRect(view()->mapToGlobal(topLeft.toPoint()), cell.toSize());
}

int TerminalViewAccessible::offsetAtPoint(const QPoint& point) const
{
    catchUp();
    const Screen screen = screenOf(*view());
    if (screen.rowStarts.empty())
        return -1;
    const QPointF local = view()->mapFromGlobal(point);
    const QSizeF cell = view()->cellSize();
    // Points outside the grid go to the nearest row. With the inset of 4 and cells 16 high, y = 40
    // gives 36 / 16, row 2. A point right of a row's text gives that row's end.
    const int row = std::clamp(int((local.y() - TerminalView::gridInset) / cell.height()), 0,
                               int(screen.rowStarts.size()) - 1);
    const int column = std::max(0, int((local.x() - TerminalView::gridInset) / cell.width()));
    const TerminalLine line = view()->screen().screenLine(row);
    const int start = screen.rowStarts[size_t(row)];
    const int end = row + 1 < int(screen.rowStarts.size()) ? screen.rowStarts[size_t(row) + 1] - 1 : int(screen.text.size());
    return std::min(end, start + terminalOffsetOfColumn(line, line.toString(), column));
}

void TerminalViewAccessible::scrollToSubstring(int, int) {}

QString TerminalViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // The whole text is reported as a single run without attributes, whatever the offset.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

} // namespace morwick

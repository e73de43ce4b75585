#include "editor/MultiCursorController.h"

#include "core/EditCarrying.h"
#include "editor/EditorTextView.h"
#include "core/Defaults.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextStorage.h"
#include "platform/text/UndoManager.h"

#include <QPainter>

#include <algorithm>

namespace morwick {

namespace {

// Grown by one point on every side, so that antialiased edges are repainted.
QRectF repaintRect(const QRectF& caret)
{
    return caret.adjusted(-1, -1, 1, 1);
}

QList<int> shownHeads(EditorTextView* view, const QList<int>& heads)
{
    // With many carets only those on the rows in view are measured:
    // measuring one lays out its line, and most are elsewhere in the text.
    LayoutManager* layout = view ? view->layoutManager() : nullptr;
    if (heads.size() <= 64 || !layout || !view->textStorage())
        return heads;
    QList<int> result;
    const Range visible =
        layout->characterRange(view->visibleRect().translated(-view->textContainerOrigin()));
    for (int head : heads) {
        if (head >= visible.loc && head <= visible.end())
            result.append(head);
    }
    return result;
}

} // namespace

MultiCursorController::MultiCursorController(EditorTextView* view) : m_textView(view)
{
    m_blinkTimer.setInterval(int(blinkInterval() * 1000));
    QObject::connect(&m_blinkTimer, &QTimer::timeout, [this] {
        m_caretsAreLit = !m_caretsAreLit;
        repaint(heads());
    });
}

MultiCursorController::~MultiCursorController()
{
    m_blinkTimer.stop();
}

QList<Range> MultiCursorController::allRanges() const
{
    if (m_cursors.size() >= 2)
        return ranges();
    return {m_textView ? m_textView->selectedRange() : Range(0, 0)};
}

QList<Range> MultiCursorController::ranges() const
{
    QList<Range> result;
    result.reserve(m_cursors.size());
    for (const Cursor& c : m_cursors)
        result.append(c.range());
    return result;
}

QList<int> MultiCursorController::heads() const
{
    QList<int> result;
    for (const Cursor& c : m_cursors)
        result.append(c.head);
    return result;
}

void MultiCursorController::setCursors(const QList<Cursor>& cursors)
{
    if (!m_textView || cursors.isEmpty())
        return;
    const TextStorage* storage = m_textView->textStorage();
    const QList<Cursor> list = normalized(cursors, storage ? storage->length() : 0);
    QList<int> touched = heads();
    m_cursors = list.size() >= 2 ? list : QList<Cursor>();
    touched.append(heads());
    repaint(touched);
    if (m_cursors.isEmpty()) {
        stopBlinking();
        updateSelection({list.isEmpty() ? Range(0, 0) : list.first().range()});
    } else {
        syncSelection();
        startBlinking();
    }
}

void MultiCursorController::setRanges(const QList<Range>& ranges)
{
    QList<Cursor> list;
    list.reserve(ranges.size());
    for (Range r : ranges)
        list.append(r.isNotFound() ? Cursor{Range::NotFound, Range::NotFound} : Cursor{r.loc, r.end()});
    setCursors(list);
}

void MultiCursorController::collapse()
{
    if (m_cursors.size() >= 2)
        setCursors({m_cursors.first()});
}

void MultiCursorController::forget()
{
    if (m_cursors.isEmpty())
        return;
    const QList<int> touched = heads();
    m_cursors.clear();
    stopBlinking();
    repaint(touched);
}

void MultiCursorController::updateSelection(const QList<Range>& ranges)
{
    if (!m_textView)
        return;
    const bool was = m_isUpdatingSelection;
    m_isUpdatingSelection = true;
    m_textView->setSelectedRanges(ranges);
    m_isUpdatingSelection = was;
}

void MultiCursorController::syncSelection()
{
    QList<Range> shown;
    for (const Cursor& c : m_cursors) {
        if (c.anchor != c.head)
            shown.append(c.range());
    }
    if (shown.isEmpty() && !m_cursors.isEmpty())
        shown.append(m_cursors.first().range());
    updateSelection(shown);
}

void MultiCursorController::apply(UndoGroup group, const std::function<void()>& body)
{
    if (!m_textView || m_cursors.size() < 2 || m_textView->isGathering()) {
        body();
        return;
    }
    // Every caret is visited against the unedited text; the edits they make
    // are one change set, made in one pass when the last caret is done.
    UndoManager* undo = group == UndoGroup::open ? m_textView->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    const QList<Cursor> visiting = m_cursors;
    m_textView->beginGathering();
    for (const Cursor& cursor : visiting) {
        m_textView->gatherAt(cursor.range());
        body();
    }
    m_isPlacingChangeSet = true;
    const QList<Range> after = m_textView->endGathering();
    if (undo)
        undo->endUndoGrouping();
    if (!after.isEmpty() && m_textView)
        setRanges(after);
    m_isPlacingChangeSet = false;
}

void MultiCursorController::extendSelections(const std::function<void()>& body)
{
    if (!m_textView || m_cursors.size() < 2 || m_textView->isGathering()) {
        body();
        return;
    }
    const QList<Cursor> visiting = m_cursors;
    m_textView->beginGathering();
    for (const Cursor& cursor : visiting) {
        m_textView->gatherAt(Range(cursor.head, 0));
        body();
    }
    const QList<Range> heads = m_textView->endGathering();
    QList<Cursor> recorded;
    recorded.reserve(visiting.size());
    for (qsizetype i = 0; i < visiting.size() && i < heads.size(); ++i)
        recorded.append(Cursor{visiting[i].anchor, heads[i].loc});
    setCursors(recorded);
}

void MultiCursorController::follow(const TextChange& change)
{
    if (m_cursors.size() < 2 || !m_textView || m_textView->isGathering() || m_isPlacingChangeSet)
        return;
    // One walk over the carets and the pieces; each caret keeps its direction.
    const QList<Range> ranges = change.map(this->ranges());
    QList<Cursor> moved;
    moved.reserve(m_cursors.size());
    for (qsizetype i = 0; i < m_cursors.size(); ++i) {
        const Range r = ranges[i];
        moved.append(m_cursors[i].isBackward() ? Cursor{r.end(), r.loc} : Cursor{r.loc, r.end()});
    }
    if (moved == m_cursors)
        return;
    setCursors(moved);
}

std::optional<QRectF> MultiCursorController::caretRect(int offset) const
{
    if (!m_textView || !m_textView->layoutManager() || !m_textView->textStorage())
        return std::nullopt;
    LayoutManager* layout = m_textView->layoutManager();
    const int length = m_textView->textStorage()->length();
    const int p = std::clamp(offset, 0, length);
    const qreal lineHeight = LayoutManager::defaultLineHeight(m_textView->typingAttributes().font);
    // Extra carets sit on the downstream side of a soft-wrap boundary.
    QRectF rect = layout->caretRect(p, Affinity::Downstream).translated(m_textView->textContainerOrigin());
    rect.setWidth(m_textView->insertionPointWidth());
    rect.setHeight(std::min(rect.height(), lineHeight));
    return rect;
}

void MultiCursorController::drawCarets(QPainter* painter) const
{
    if (m_cursors.size() < 2 || !m_caretsAreLit || !m_textView || !m_textView->isEditable()
        || !m_textView->isWindowKey() || !m_textView->isFirstResponderOfWindow())
        return;
    const QColor color = m_textView->insertionPointColor();
    for (int head : shownHeads(m_textView, heads())) {
        if (const auto rect = caretRect(head))
            painter->fillRect(*rect, color);
    }
}

void MultiCursorController::repaint(const QList<int>& heads) const
{
    if (!m_textView)
        return;
    for (int head : shownHeads(m_textView, heads)) {
        if (const auto rect = caretRect(head))
            m_textView->setNeedsDisplay(repaintRect(*rect), true);
    }
}

void MultiCursorController::startBlinking()
{
    m_caretsAreLit = true;
    m_blinkTimer.start();
}

void MultiCursorController::stopBlinking()
{
    m_blinkTimer.stop();
    m_caretsAreLit = true;
}

// ---- Pure helpers

QList<MultiCursorController::Cursor> MultiCursorController::normalized(const QList<Cursor>& cursors, int length)
{
    QList<Cursor> clamped;
    clamped.reserve(cursors.size());
    for (const Cursor& c : cursors) {
        if (c.anchor == Range::NotFound || c.head == Range::NotFound)
            continue;
        clamped.append(Cursor{std::clamp(c.anchor, 0, length), std::clamp(c.head, 0, length)});
    }
    std::stable_sort(clamped.begin(), clamped.end(), [](const Cursor& a, const Cursor& b) {
        const Range ra = a.range();
        const Range rb = b.range();
        return ra.loc < rb.loc || (ra.loc == rb.loc && ra.len < rb.len);
    });
    QList<Cursor> kept;
    for (const Cursor& c : clamped) {
        if (kept.isEmpty()) {
            kept.append(c);
            continue;
        }
        const Range last = kept.last().range();
        const Range r = c.range();
        if (r.loc > last.end() || (r.loc == last.end() && r.len > 0 && last.len > 0)) {
            kept.append(c);
            continue;
        }
        const Range merged = last.united(r);
        const bool backward = last.len > 0 ? kept.last().isBackward() : c.isBackward();
        kept.last() = backward ? Cursor{merged.end(), merged.loc} : Cursor{merged.loc, merged.end()};
    }
    return kept;
}

QList<Range> MultiCursorController::normalized(const QList<Range>& ranges, int length)
{
    QList<Cursor> cursors;
    for (Range r : ranges)
        cursors.append(r.isNotFound() ? Cursor{Range::NotFound, Range::NotFound} : Cursor{r.loc, r.end()});
    QList<Range> result;
    for (const Cursor& c : normalized(cursors, length))
        result.append(c.range());
    return result;
}

Range MultiCursorController::adjusted(Range range, const QList<IndentEdit>& edits, QStringView text)
{
    return EditCarrying::throughEdits(range, edits, text);
}

Range MultiCursorController::adjusted(Range range, const QList<Range>& deletions)
{
    return EditCarrying::throughDeletions(range, deletions);
}

QList<Range> MultiCursorController::occurrences(const QString& needle, const QString& text)
{
    QList<Range> result;
    if (needle.isEmpty() || text.size() < needle.size())
        return result;
    qsizetype from = 0;
    while (from <= text.size() - needle.size()) {
        const qsizetype at = text.indexOf(needle, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result.append(Range(int(at), int(needle.size())));
        from = at + needle.size();
    }
    return result;
}

std::optional<Range> MultiCursorController::nextOccurrence(const QString& needle, int after, const QString& text,
                                                           const QList<Range>& skipping)
{
    const QList<Range> all = occurrences(needle, text);
    QList<Range> ordered;
    for (Range r : all) {
        if (r.loc >= after)
            ordered.append(r);
    }
    for (Range r : all) {
        if (r.loc < after)
            ordered.append(r);
    }
    for (Range r : ordered) {
        if (!skipping.contains(r))
            return r;
    }
    return std::nullopt;
}

double MultiCursorController::blinkInterval(double onMilliseconds, double offMilliseconds)
{
    const double on = onMilliseconds > 0 ? onMilliseconds : 530;
    const double off = offMilliseconds > 0 ? offMilliseconds : 530;
    return (on + off) / 2 / 1000;
}

double MultiCursorController::blinkInterval()
{
    static const double interval = [] {
        const DefaultsStore& store = Defaults::store();
        return blinkInterval(store.doubleValue(QStringLiteral("NSTextInsertionPointBlinkPeriodOn")),
                             store.doubleValue(QStringLiteral("NSTextInsertionPointBlinkPeriodOff")));
    }();
    return interval;
}

} // namespace morwick

/*
 * Draws and blinks the carets of an editor view that has two or more of them. A caret change
 * requests a repaint of the old and new heads, then starts or stops the timer; each timeout flips
 * the lit flag and requests another repaint, and painting reads that flag to decide whether to
 * fill anything. Repainting and drawing share the same caret rectangle and the same filter for
 * rows in view, so the area marked dirty matches the one painted. The static helpers after them
 * touch none of that state.
 */
#include "editor/MultiCursorController.h"

#include "core/EditCarrying.h"
#include "editor/EditorTextView.h"
#include "core/Defaults.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"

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
    // Up to 64 heads pass unfiltered. Without a layout or storage any number does, and caretRect
    // then yields nothing for them.
    if (heads.size() <= 64 || !layout || !view->textStorage())
        return heads;
    QList<int> result;
    // The layout measures from the text container's origin, so the visible rectangle is shifted
    // back by it; caretRect makes the opposite shift.
    const Range visible =
        layout->characterRange(view->visibleRect().translated(-view->textContainerOrigin()));
    for (int head : heads) {
        // Both ends count, as a caret may stand right after the last visible character.
        if (head >= visible.loc && head <= visible.end())
            result.append(head);
    }
    return result;
}

} // namespace

// The interval is turned from seconds into whole milliseconds once, here: periods of 600 and 400
// ms give 0.5 s, so 500.
MultiCursorController::MultiCursorController(EditorTextView* view, const OneShotTimers& timers)
    : m_textView(view), m_blinkMilliseconds(int(blinkInterval() * 1000))
{
    useTimers(timers);
}

MultiCursorController::~MultiCursorController()
{
    m_blinkTimer->stop();
}

void MultiCursorController::useTimers(const OneShotTimers& timers)
{
    // Read before the old timer is replaced, so that a blink under way continues on the new one.
    // The constructor's call finds no timer yet, hence the null test.
    const bool blinking = m_blinkTimer && m_blinkTimer->isActive();
    m_blinkTimer = timers();
    m_blinkTimer->onTimeout = [this] {
        m_caretsAreLit = !m_caretsAreLit;
        // The timer fires once per start, so each timeout has to start the next; stopBlinking ends
        // the chain.
        m_blinkTimer->start(m_blinkMilliseconds);
        if (m_textView && m_textView->carets().size() >= 2)
            repaint(m_textView->carets().heads());
    };
    if (blinking)
        m_blinkTimer->start(m_blinkMilliseconds);
}

void MultiCursorController::caretsDidChange(const CaretSet& before)
{
    if (!m_textView)
        return;
    const CaretSet& now = m_textView->carets();
    // A set of one caret adds nothing, as the view shows that caret itself. Going from three
    // carets to one repaints the three old heads, which would otherwise stay on screen.
    QList<int> touched = before.size() >= 2 ? before.heads() : QList<int>();
    if (now.size() >= 2)
        touched.append(now.heads());
    repaint(touched);
    if (now.size() >= 2)
        startBlinking();
    else
        stopBlinking();
}

std::optional<QRectF> MultiCursorController::caretRect(int offset) const
{
    if (!m_textView || !m_textView->layoutManager() || !m_textView->textStorage())
        return std::nullopt;
    LayoutManager* layout = m_textView->layoutManager();
    const int length = m_textView->textStorage()->length();
    // Heads from before an edit may lie beyond a text that has since shrunk: offset 120 in a text
    // of 100 is measured at 100.
    const int p = std::clamp(offset, 0, length);
    const qreal lineHeight = LayoutManager::defaultLineHeight(m_textView->typingAttributes().font);
    // Extra carets sit on the downstream side of a soft-wrap boundary.
    QRectF rect = layout->caretRect(p, Affinity::Downstream).translated(m_textView->textContainerOrigin());
    rect.setWidth(m_textView->insertionPointWidth());
    // A row taller than the typing font's line does not stretch the caret; the top edge stays and
    // only the bottom moves up.
    rect.setHeight(std::min(rect.height(), lineHeight));
    return rect;
}

void MultiCursorController::drawCarets(QPainter* painter) const
{
    if (!m_textView || m_textView->carets().size() < 2 || !m_caretsAreLit || !m_textView->isEditable()
        || !m_textView->isWindowKey() || !m_textView->isFirstResponderOfWindow())
        return;
    const QColor color = m_textView->insertionPointColor();
    for (int head : shownHeads(m_textView, m_textView->carets().heads())) {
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
    // Lit again at every change, so that carets being moved do not vanish in a dark phase.
    m_caretsAreLit = true;
    m_blinkTimer->start(m_blinkMilliseconds);
}

void MultiCursorController::stopBlinking()
{
    m_blinkTimer->stop();
    m_caretsAreLit = true;
}

// ---- Pure helpers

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
    // An empty needle would match at the same place without end, since the search advances by the
    // needle's length.
    if (needle.isEmpty() || text.size() < needle.size())
        return result;
    qsizetype from = 0;
    while (from <= text.size() - needle.size()) {
        const qsizetype at = text.indexOf(needle, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result.append(Range(int(at), int(needle.size())));
        // Continuing after the whole match keeps the results disjoint: "aa" is found in "aaaa" at
        // 0 and 2, in "aaa" only at 0.
        from = at + needle.size();
    }
    return result;
}

std::optional<Range> MultiCursorController::nextOccurrence(const QString& needle, int after, const QString& text,
                                                           const QList<Range>& skipping)
{
    // The matches are rotated to begin at `after`: with matches at 0, 10 and 20 and `after` 10,
    // the order is 10, 20, 0, and skipping the one at 10 gives 20. When all are skipped there is
    // no result.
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
    // Each period falls back on its own: 0 on and 270 off count as 530 and 270, which gives 0.4 s.
    const double on = onMilliseconds > 0 ? onMilliseconds : 530;
    const double off = offMilliseconds > 0 ? offMilliseconds : 530;
    return (on + off) / 2 / 1000;
}

double MultiCursorController::blinkInterval(const DefaultsStore& store)
{
    // The key's presence decides, not its value, and separately for each period, so one may come
    // from the newer key and the other from the earlier one.
    const auto period = [&store](const QString& key, const QString& earlierKey) {
        return store.doubleValue(store.contains(key) ? key : earlierKey);
    };
    return blinkInterval(
        period(QStringLiteral("MorwickCaretBlinkPeriodOn"), QStringLiteral("NSTextInsertionPointBlinkPeriodOn")),
        period(QStringLiteral("MorwickCaretBlinkPeriodOff"), QStringLiteral("NSTextInsertionPointBlinkPeriodOff")));
}

double MultiCursorController::blinkInterval()
{
    static const double interval = blinkInterval(Defaults::store());
    return interval;
}

} // namespace morwick

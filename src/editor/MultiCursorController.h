#pragma once

#include "core/IndentEdit.h"
#include "platform/OneShotTimer.h"
#include "textmodel/CaretSet.h"
#include "textmodel/Range.h"
#include "textview/TextViewPart.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace morwick {

class DefaultsStore;
class EditorTextView;

// Drawing and blinking the carets of one editor view with two or more
// carets. The carets themselves are the view's CaretSet: the view shows
// their selections and its own caret at the one it reports; the controller
// draws and blinks every caret head. (Commands act at every caret
// themselves, as plans the view applies.)
//
// It owns its blink timer; it does not own the view, which owns it. It
// attaches to the view as a part: it hears the carets change and draws over
// the text.
class MultiCursorController final : public TextViewPart {
public:
    MultiCursorController(EditorTextView* view, const OneShotTimers& timers);
    ~MultiCursorController() override;
    MultiCursorController(const MultiCursorController&) = delete;
    MultiCursorController& operator=(const MultiCursorController&) = delete;

    // After the view's carets changed from `before`: repaints the heads that
    // went and came, and blinks while there are two or more carets.
    void caretsDidChange(const CaretSet& before);

    bool caretsAreLit() const { return m_caretsAreLit; }
    bool isBlinking() const { return m_blinkTimer->isActive(); }
    // The blink runs on a timer from `timers` (the view's).
    void useTimers(const OneShotTimers& timers);

    // The rectangle an extra caret at `offset` occupies, in the view's
    // document coordinates; none without a view or a layout.
    std::optional<QRectF> caretRect(int offset) const;
    // Paints every caret head (the first one included) while there are two
    // or more carets, they are lit, and the view is editable, focused and in
    // the active window.
    void drawCarets(QPainter* painter) const;

    // ---- TextViewPart
    void drawOverText(QPainter* painter, const QRectF& rect) override
    {
        Q_UNUSED(rect);
        drawCarets(painter);
    }
    void caretsChanged(const CaretSet& before, bool stillSelecting) override
    {
        Q_UNUSED(stillSelecting);
        caretsDidChange(before);
    }

    // ---- Pure helpers
    // A range carried through line edits of the unedited `text`, or through
    // deletions of it.
    static Range adjusted(Range range, const QList<IndentEdit>& edits, QStringView text);
    static Range adjusted(Range range, const QList<Range>& deletions);
    // Literal, case-sensitive, non-overlapping matches in text order.
    static QList<Range> occurrences(const QString& needle, const QString& text);
    // The first match at or after `after`, wrapping to the start, that is
    // none of `skipping`.
    static std::optional<Range> nextOccurrence(const QString& needle, int after, const QString& text,
                                               const QList<Range>& skipping);

    // Half of the on and off periods, in seconds; a period that is not
    // positive counts as 530 ms.
    static double blinkInterval(double onMilliseconds, double offMilliseconds);
    // From "MorwickCaretBlinkPeriodOn" and "…Off" in the defaults, read once
    // per process.
    static double blinkInterval();
    // The same from `store`; a period stored under the key an earlier
    // version read (another desktop's name) counts when the key is absent.
    static double blinkInterval(const DefaultsStore& store);

private:
    void repaint(const QList<int>& heads) const;
    void startBlinking();
    void stopBlinking();

    QPointer<EditorTextView> m_textView;
    std::unique_ptr<OneShotTimer> m_blinkTimer;
    int m_blinkMilliseconds = 0;
    bool m_caretsAreLit = true;
};

} // namespace morwick

#pragma once

#include "core/IndentEdit.h"
#include "platform/text/Range.h"
#include "platform/text/TextChange.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <functional>
#include <optional>

class QPainter;

namespace morwick {

class EditorTextView;

// The carets of one editor view. The text view knows one list of selected
// ranges; with two or more carets the controller keeps the full list beside
// it, hands the view the part it can show (the non-empty selections, or the
// first caret), and draws and blinks every caret itself. A command at every
// caret is one change set: each caret is visited against the unedited text
// and the edits are made together, in one pass and one undo step. Every
// storage edit, whoever made it, carries the whole list (follow()); nothing
// else moves the carets.
//
// It owns its list and its blink timer; it does not own the view, which owns
// it. Invariants of the list, kept by every write: empty (a single caret,
// which then lives only in the view's selection) or two or more carets, all
// within the text, sorted by start then length, never overlapping, and
// touching only when both are non-empty selections.
class MultiCursorController {
public:
    // A caret: `anchor` is the fixed end, `head` the moving end where the
    // caret is drawn. anchor == head is an empty caret.
    struct Cursor {
        int anchor = 0;
        int head = 0;

        Range range() const { return Range::fromBounds(std::min(anchor, head), std::max(anchor, head)); }
        bool isBackward() const { return head < anchor; }
        bool operator==(const Cursor&) const = default;
    };

    // Whether a replay wraps the whole pass in one undo group.
    enum class UndoGroup { none, open };

    explicit MultiCursorController(EditorTextView* view);
    ~MultiCursorController();
    MultiCursorController(const MultiCursorController&) = delete;
    MultiCursorController& operator=(const MultiCursorController&) = delete;

    // Every caret as a range: the list while there are two or more, else the
    // view's selected range ((0, 0) without a view). Every editor command
    // starts here.
    QList<Range> allRanges() const;
    // The ranges of the list, in order (empty in single-caret mode).
    QList<Range> ranges() const;
    const QList<Cursor>& cursors() const { return m_cursors; }
    // How many carets there are: the list's size, or 1.
    int count() const { return m_cursors.size() >= 2 ? int(m_cursors.size()) : 1; }

    // Replaces every caret; an empty list is ignored. Carets that merge into
    // one leave single-caret mode with that caret as the view's selection.
    void setCursors(const QList<Cursor>& cursors);
    // The same with forward carets (anchor at the start of each range).
    void setRanges(const QList<Range>& ranges);
    // Keeps only the first caret, with its selection.
    void collapse();
    // Drops the extra carets without touching the view's selection (its
    // caller is about to set it).
    void forget();

    // Runs `body` once per caret, lowest first, with the view's selection set
    // to that caret while the view gathers a change set; the edits the
    // bodies make are then made at once, and the carets are where each body
    // left the selection, carried through the whole change. With fewer than
    // two carets, without a view, or inside another gathering, runs `body`
    // once.
    void apply(UndoGroup group, const std::function<void()>& body);
    // Runs a plain movement once per caret head, keeping every anchor.
    void extendSelections(const std::function<void()>& body);
    // Carries every caret through a storage edit: offsets after a piece
    // shift, carets inside removed text collapse to its start, carets that
    // meet merge.
    void follow(const TextChange& change);

    bool isUpdatingSelection() const { return m_isUpdatingSelection; }
    // While apply() makes its change set and places the carets after it.
    bool isPlacingChangeSet() const { return m_isPlacingChangeSet; }
    bool caretsAreLit() const { return m_caretsAreLit; }
    bool isBlinking() const { return m_blinkTimer.isActive(); }

    // The rectangle an extra caret at `offset` occupies, in the view's
    // document coordinates; none without a view or a layout.
    std::optional<QRectF> caretRect(int offset) const;
    // Paints every caret head (the first one included) while there are two
    // or more carets, they are lit, and the view is editable, focused and in
    // the active window.
    void drawCarets(QPainter* painter) const;

    // ---- Pure helpers
    // Drops carets at NotFound, clamps to 0…length, sorts and merges.
    static QList<Cursor> normalized(const QList<Cursor>& cursors, int length);
    static QList<Range> normalized(const QList<Range>& ranges, int length);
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
    // From "NSTextInsertionPointBlinkPeriodOn" and "…Off" in the defaults,
    // read once per process.
    static double blinkInterval();

private:
    void updateSelection(const QList<Range>& ranges);
    void syncSelection();
    void repaint(const QList<int>& heads) const;
    QList<int> heads() const;
    void startBlinking();
    void stopBlinking();

    QList<Cursor> m_cursors;
    bool m_isUpdatingSelection = false;
    bool m_isPlacingChangeSet = false;
    QPointer<EditorTextView> m_textView;
    QTimer m_blinkTimer;
    bool m_caretsAreLit = true;
};

} // namespace morwick

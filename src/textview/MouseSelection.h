#pragma once

#include "platform/OneShotTimer.h"
#include "textmodel/Range.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;

namespace morwick {

class TextView;

// A text view's mouse: selecting by character, word and line as the button
// is pressed and dragged, the primary-selection paste, and dragging text in
// and out. It owns what a press leaves behind (the clicks counted, what the
// press selected, where it was), the timer that scrolls while a selection
// is dragged outside the view, and the caret that shows where dropped text
// would go. The view forwards its mouse and drag events here.
class MouseSelection {
public:
    // Its timer comes from the view's timers.
    explicit MouseSelection(TextView& view);
    MouseSelection(const MouseSelection&) = delete;
    MouseSelection& operator=(const MouseSelection&) = delete;
    void useTimers(const OneShotTimers& timers);

    static constexpr int autoscrollMilliseconds = 40;

    // The view's mouse events. A press of a button other than the left or
    // the middle one is not the text's: false.
    bool press(QMouseEvent* event);
    void move(QMouseEvent* event);
    void release(QMouseEvent* event);

    // What the view's mouseDown, mouseDragged and mouseUp do.
    void down(QMouseEvent* event);
    void dragged(QMouseEvent* event);
    void up(QMouseEvent* event);

    // Scrolls toward an event outside the visible area; true when it scrolled.
    bool autoscroll(const QPointF& widgetPoint);

    void dragEnter(QDragEnterEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave();
    void drop(QDropEvent* event);
    // The local files a drag carries, when the view opens dropped files
    // (none when it does not, or when the drag carries anything else).
    QStringList droppedFiles(const QMimeData& data) const;

    // The clicks of the last press: one, two (a word) or three (a line).
    int clickCount() const { return m_clickCount; }
    // Where dropped text would go while a drag is over the view; -1 when none is.
    int dropCaret() const { return m_dropCaret; }

    // The click count of a press, the last one having counted `previous`:
    // the second press of a double click counts two; a press within
    // `interval` milliseconds of the last (`sinceLast`, none before the
    // first) and less than `dragDistance` (in x and y together) from it
    // counts one more, a fourth starting over at one; any other counts one.
    static int countClick(int previous, bool doubleClick, std::optional<qint64> sinceLast, const QPointF& moved,
                          int interval, int dragDistance);

private:
    enum class Granularity { Character, Word, Line };
    enum class State { Idle, Selecting, PendingTextDrag };

    Range rangeForGranularity(int index, Granularity granularity) const;
    void extendSelection(const QPointF& documentPoint);
    void startTextDrag();

    TextView& m_view;
    State m_state = State::Idle;
    Granularity m_granularity = Granularity::Character;
    Range m_anchorRange;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    QElapsedTimer m_lastClick;
    int m_clickCount = 0;
    std::unique_ptr<OneShotTimer> m_autoscrollTimer;
    int m_dropCaret = -1;
};

} // namespace morwick

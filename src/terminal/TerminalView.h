#pragma once

#include "platform/OneShotTimer.h"
#include "platform/commands/Responder.h"
#include "terminal/TerminalFind.h"
#include "terminal/TerminalGlyphWidths.h"
#include "terminal/TerminalScreen.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morwick {

class PtyProcess;
class TerminalFindBar;

// What a terminal view tells its owner about its child process, on the main
// thread.
class TerminalViewDelegate {
public:
    virtual ~TerminalViewDelegate() = default;
    virtual void titleDidChange(const QString& title) = 0;
    // The text of a current-directory report (a file URL), or none.
    virtual void directoryWasReported(const std::optional<QString>& report) = 0;
    // The child ended; its raw wait status when known.
    virtual void processDidExit(std::optional<int> waitStatus) = 0;
    virtual void sizeDidChange(int columns, int rows) = 0;
};

// A terminal on a pseudo-terminal: the emulator's grid drawn cell by cell in
// the view's font and colours, over a 10,000-line scrollback; the keyboard,
// the mouse and pasted text go to the child; text can be selected with the
// mouse and copied. The grid follows the view's size through
// resizeGridToFrame(), which subclasses may hold back (setFrameSize()).
// Output is handled in bounded slices and drawn at most once per frame.
//
// It finds text in the scrollback and the screen ("performFindAction:"
// with a find action as the menu item's tag) and takes
// input-method text: committed text goes to the child, text being composed
// is drawn at the cursor.
class TerminalView : public QWidget, public Responder {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent = nullptr);
    ~TerminalView() override;

    // The timers of its frames, its settling and what it tells a reader
    // (the real clock's until given others).
    virtual void useTimers(const OneShotTimers& timers);
    const OneShotTimers& timers() const { return m_timers; }

    // Whether `responder` (a focus widget, say) is a terminal view.
    static bool isTerminalView(const QObject* responder);

    // The find actions, as menu item tags.
    enum FindAction {
        showFindInterface = 1,
        nextMatch = 2,
        previousMatch = 3,
        setSearchString = 7,
    };
    // Performs a find action; false for an action the view has not.
    bool performFindAction(int action);
    // The search text, the find interface (null until first shown) and
    // the current match.
    const QString& findText() const { return m_findText; }
    TerminalFindBar* findBar() const;
    bool isFindBarShown() const;
    std::optional<TerminalFind::Match> currentMatch() const { return m_currentMatch; }
    // Every match of the search text in the scrollback and the screen.
    std::vector<TerminalFind::Match> findMatches() const;

    bool respondsTo(const QString& action) const override;
    void perform(const QString& action, QObject* sender) override;
    bool validate(MenuItem* item) override;

    // Text an input method is composing, drawn at the cursor.
    const QString& preeditText() const { return m_preedit; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Not owned; the owner clears it before it goes.
    void setDelegate(TerminalViewDelegate* delegate) { m_delegate = delegate; }

    void setScrollbackLines(int lines);

    // Starts the child on a new pseudo-terminal of the grid's size. False
    // when a child runs already or the pseudo-terminal cannot be made.
    bool startProcess(const QString& executable, const QStringList& arguments, const QStringList& environment,
        const QString& argumentZero, const QString& workingDirectory);
    // The child's process id, 0 when there is none.
    pid_t processID() const;
    // Our side of the pseudo-terminal, -1 when there is none.
    int primaryDescriptor() const;
    // Closes the channel and hangs up the child; no exit is reported.
    void terminateProcess();

    QFont terminalFont() const { return m_font; }
    void setTerminalFont(const QFont& font);

    struct Colors {
        QColor foreground;
        QColor background;
        QColor caret;
        QColor selectionBackground;
        QColor selectionForeground;
    };
    void setColors(const Colors& colors, const std::vector<QColor>& palette);
    const Colors& colors() const { return m_colors; }

    // Processed as if the child had written it; nothing reaches the child.
    void feed(const QByteArray& data);
    // Written to the child as if the user had typed it.
    void send(const QByteArray& data);
    // Clears the screen and the scrollback locally (Ctrl+Shift+K); nothing
    // reaches the child.
    virtual void clearDisplay();

    int columns() const { return m_screen->columns(); }
    int rows() const { return m_screen->rows(); }
    const TerminalScreen& screen() const { return *m_screen; }
    // The text of the screen's rows, one line each, trailing blanks dropped.
    QStringList screenText() const;

    // The grid and the pseudo-terminal take the size that fits `size`.
    void resizeGridToFrame(const QSizeF& size);
    // The grid size that fits `size` in the current font.
    QSize gridSizeFor(const QSizeF& size) const;
    QSizeF cellSize() const { return m_cellSize; }
    // The empty margin around the grid.
    static constexpr double gridInset = 4;

    // A file's path as a shell takes it, typed after a drop: quoted, with
    // nothing in it that a paste would leave out.
    static QByteArray quotedForShell(const QString& path);

    // The selection's text (empty without a selection) and the clipboard.
    QString selectedText() const;
    void copy();
    void paste();
    void selectAll();
    // The selection's ends in order, as rows counted over everything shown
    // and grid columns; none without a selection.
    std::optional<std::pair<TerminalFind::Position, TerminalFind::Position>> selectionBounds() const;
    // The row of everything shown that is the screen's top row.
    qint64 screenTopLine() const { return firstStoredLine() + qint64(m_screen->scrollback().size()); }
    // Lines scrolled back from the bottom.
    int scrollOffset() const { return m_scrollOffset; }
    void scrollToBottom();

protected:
    // The view's frame took `size`; the base resizes the grid to it.
    virtual void setFrameSize(const QSizeF& size);
    // The frame size the view last accounted for.
    QSizeF frameSize() const { return m_frameSize; }
    // Changes the frame without the grid (for subclasses' own rules).
    void setFrameOnly(const QSizeF& size);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // A row counted over everything the terminal ever showed (so that it
    // stays put while old rows leave the scrollback), and a column.
    using Point = TerminalFind::Position;

    void receive(const char* data, std::size_t length);
    void processExited(int waitStatus);
    void scheduleRepaint();
    void updateCellSize();
    TerminalLine lineAt(qint64 line) const;
    qint64 firstVisibleLine() const;
    // The row of everything shown that is scrollback row 0.
    qint64 firstStoredLine() const { return m_screen->droppedLines(); }
    qint64 lineCount() const;
    // The cursor's cell, and where the input method's caret is (after the
    // composed text's caret).
    QRectF cursorCell() const;
    QRectF cursorRectangle() const;
    void keepShownLines(qint64 shownFirst);
    void showFindBar();
    void hideFindBar();
    void findTextChanged(const QString& text);
    void stepMatch(bool backwards);
    void updateFindCount(const std::vector<TerminalFind::Match>& matches);
    void revealLine(qint64 line);
    void paintMatches(QPainter& painter, const TerminalLine& line, double y, qint64 lineIndex) const;
    Point pointAt(const QPointF& position) const;
    // The screen's cell under `position` (x the column, y the row).
    QPoint screenCellAt(const QPointF& position) const;
    void paintLine(QPainter& painter, const TerminalLine& line, double y, qint64 lineIndex) const;
    // Draws `text` (one cell's, or a cell's drawn alone) centred in the
    // columns from `left` that are `width` wide.
    void drawCellText(QPainter& painter, QStringView text, int face, double left, double width, double baseline) const;
    // Sets `painter` to draw a row of `size` at `y` at its size, cut to its row.
    void transformForRowSize(QPainter& painter, TerminalLine::Size size, double y) const;
    // `foreground` as drawn on `background`: moved just far enough to be
    // read. `standardPair` names the two of the 16 they are (foreground
    // times 16 plus background), or is -1.
    QColor readableForeground(const QColor& foreground, const QColor& background, int standardPair) const;
    bool isSelected(qint64 line, int column) const;
    bool sendMouseEvent(QMouseEvent* event, bool pressed);
    // Whether a menu item shown in the window's menus has the chord of `key`
    // and can do its command now.
    bool shownMenuItemTakes(const QKeyEvent& key) const;

    std::unique_ptr<TerminalScreen> m_screen;
    PtyProcess* m_process = nullptr;
    TerminalViewDelegate* m_delegate = nullptr;
    QFont m_font;
    TerminalGlyphWidths m_glyphs;
    QSizeF m_cellSize{8, 16};
    double m_ascent = 12;
    Colors m_colors;
    QSizeF m_frameSize;
    bool m_frameOnly = false;
    // Output between two frames above floodBytes makes the next frame wait
    // floodFrameMilliseconds instead of one frame.
    static constexpr int frameMilliseconds = 16;
    static constexpr int floodFrameMilliseconds = 50;
    static constexpr std::size_t floodBytes = 1 << 16;
    OneShotTimers m_timers;
    std::unique_ptr<OneShotTimer> m_frameTimer;
    std::size_t m_bytesSincePaint = 0;
    bool m_floodingSincePaint = false;
    int m_scrollOffset = 0;
    std::optional<Point> m_anchor;
    std::optional<Point> m_extent;
    bool m_selecting = false;
    bool m_hasFocus = false;
    QString m_findText;
    QPointer<TerminalFindBar> m_findBar;
    std::optional<TerminalFind::Match> m_currentMatch;
    QString m_preedit;
    int m_preeditCursor = 0;
    QRect m_reportedCursorRectangle;
    // Wheel movement not yet turned into lines or notches.
    int m_wheelDelta = 0;
    struct ReadableKey {
        quint64 colors = 0;
        int standardPair = -1;
        bool operator==(const ReadableKey&) const = default;
        friend size_t qHash(const ReadableKey& key, size_t seed = 0) { return qHashMulti(seed, key.colors, key.standardPair); }
    };
    mutable QHash<ReadableKey, QRgb> m_readableColors;
};

} // namespace morwick

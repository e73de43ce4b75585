#pragma once

#include "platform/OneShotTimer.h"

#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <vector>

namespace morwick {

class TerminalView;

// A terminal view as screen readers see it: a terminal, named as its tab,
// with a text interface over the screen the program shows: one line a row
// (trailing blanks dropped, except up to the cursor), the cursor as the
// caret, the selection where it lies on the screen.
//
// New output is told as text removed and inserted, so that a reader speaks
// what arrived: the rows that scrolled off the top go first, then what
// changed on the screen, at most one report a burst of output (one screen
// at most), and during a flood at most one a second, so that neither the
// reader nor the terminal falls behind. Nothing is computed while no reader
// listens.
class TerminalViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TerminalViewAccessible(TerminalView* view);

    // Installs the factory that makes this interface for every terminal view.
    static void install();

    // The screen of `view` changed (output arrived, it was cleared or
    // resized): tells a listening reader after the burst.
    static void screenChanged(TerminalView* view);

    // How long a burst of output is gathered before it is told, and how
    // long during a flood (a report that scrolled a whole screen).
    static constexpr int burstMilliseconds = 100;
    static constexpr int floodMilliseconds = 1000;

    // The screen as the text interface reads it, and where the cursor is in it.
    struct Screen {
        QString text;
        std::vector<int> rowStarts;
        int cursor = 0;
        // The rows that ever left the screen at its top.
        qint64 scrolled = 0;
    };
    static Screen screenOf(const TerminalView& view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    TerminalView* view() const;
    void scheduleReport();
    void report();
    void catchUp() const;

    // What the reader was last told.
    Screen m_told;
    bool m_reportPending = false;
    bool m_flooding = false;
    // Made from the view's timers when a report is due.
    std::unique_ptr<OneShotTimer> m_reportTimer;
};

} // namespace morwick

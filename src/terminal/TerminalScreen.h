#pragma once

#include "terminal/EmulatorInputGuard.h"
#include "terminal/TerminalLine.h"
#include "terminal/TerminalOutputFilter.h"
#include "terminal/TerminalScrollback.h"

#include <QByteArrayView>
#include <QColor>
#include <QString>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vterm.h>

namespace morwick {

// The emulator of one terminal: libvterm's parser and screen behind our
// output filter, with our own scrollback store. It takes the program's
// output, encodes keys for it, and tells what to draw; it knows nothing of
// the pseudo-terminal or the view.
//
// Ordinary output (ASCII lines ending in CR LF, at the bottom of a screen
// that scrolls whole, in the default style) takes a fast way: the lines that
// would scroll off at once go straight to the scrollback, and only the lines
// that stay on the screen pass through the emulator, and only when the screen
// is next looked at or written the ordinary way: a flood of reads costs the
// emulator nothing until it is drawn. The result is the same as feeding
// every line.
class TerminalScreen : private TerminalOutputFilter::Sink {
public:
    TerminalScreen(int rows, int columns);
    ~TerminalScreen() override;
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // The program's output.
    void receive(const char* data, std::size_t length);
    // Processes `data` in the emulator as if the program had written it, past
    // the filter (nothing reaches the program).
    void feed(const QByteArray& data);

    void resize(int rows, int columns);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

    // The rows that scrolled off, oldest first; at most scrollbackLimit().
    const TerminalScrollback& scrollback() const { return m_scrollback; }
    // How many rows ever left the scrollback at its old end (or never
    // entered it for lack of room): scrollback row i is row
    // droppedLines() + i of everything the terminal ever showed.
    qint64 droppedLines() const { return m_droppedLines; }
    int scrollbackLimit() const { return m_scrollback.limit(); }
    void setScrollbackLimit(int lines);
    void clearScrollback();
    // Row `row` of the screen (0 is the top).
    TerminalLine screenLine(int row) const;

    struct Cursor {
        int row = 0;
        int column = 0;
        bool visible = true;
    };
    // Within the screen: libvterm can report a restored cursor outside a
    // screen that has since become smaller before it brings it back in,
    // without a report then.
    Cursor cursor() const
    {
        Cursor cursor = m_cursor;
        cursor.row = std::clamp(cursor.row, 0, m_rows - 1);
        cursor.column = std::clamp(cursor.column, 0, m_columns - 1);
        return cursor;
    }
    bool isAlternateScreen() const { return m_alternateScreen; }
    // Whether the program asked for the whole screen in reverse video: the
    // default colours swap places, while cells keep their own colours.
    bool isReverseScreen() const { return m_reverseScreen; }
    // Whether the program asked for mouse reports.
    bool wantsMouse() const { return m_mouseMode != 0; }
    // Whether the program asked for every motion, with a button or without.
    bool wantsEveryMotion() const;
    // Whether the program asked the Backspace key to send BS rather than
    // DEL (the backarrow key mode).
    bool backarrowSendsBackspace() const { return EmulatorInputGuard::privateModeSet(m_guardCarry, 67); }

    // The theme's colours of default text and background, the 16 ANSI
    // colours and the cursor's.
    void setColors(const QColor& foreground, const QColor& background, const std::vector<QColor>& palette,
        const QColor& cursor = QColor());
    // The colours in effect: those a program set (OSC 10, 11 and 12) until
    // it resets them or the terminal, else the theme's.
    const QColor& foreground() const { return m_programForeground ? *m_programForeground : m_foreground; }
    const QColor& background() const { return m_programBackground ? *m_programBackground : m_background; }
    const QColor& cursorColor() const { return m_programCursor ? *m_programCursor : m_cursorColor; }
    bool programSetsForeground() const { return m_programForeground.has_value(); }
    bool programSetsBackground() const { return m_programBackground.has_value(); }
    // Whether a program set colour `index` of the 256 (OSC 4).
    bool programSetsPaletteColor(int index) const
    {
        return index >= 0 && index < 256 && m_programPaletteSet.test(std::size_t(index));
    }

    // Keys, encoded for the program through onOutput.
    void sendKey(int vtermKey, int modifiers);
    void sendCharacter(char32_t character, int modifiers);
    void sendMouse(int row, int column, int button, bool pressed, int modifiers);
    void sendMouseMove(int row, int column, int modifiers);
    // Pasted text, bracketed when the program asked for that. Nothing
    // pasted reaches the program as a control: line ends become carriage
    // returns, tabs stay, every other control character (escape among them,
    // so nothing pasted can end a bracketed paste) and every C1 control is
    // left out.
    void sendPaste(const QString& text);
    void sendPaste(QByteArrayView utf8);

    // Bytes the emulator answers or encodes for the program.
    std::function<void(const char*, std::size_t)> onOutput;
    std::function<void(const QString&)> onTitle;
    std::function<void(const QString&)> onDirectoryReport;
    std::function<void()> onBell;

    // Whether anything visible changed since the last takeDamage().
    bool takeDamage() { return std::exchange(m_damaged, false); }

private:
    void passThrough(const char* data, std::size_t length, const TerminalModes& modes) override;
    void titleChanged(const QString& title) override;
    void directoryReported(const QString& report) override;
    void scrollbackCleared() override;
    void colorCommand(int command, const std::string& text, const char* terminator) override;
    void parametersRequested(int kind) override;
    void resetRequested(bool full) override;
    // The colour a program asking for `command` (10, 11, 12, or 4 with
    // `index`) is told.
    QColor reportedColor(int command, int index) const;
    void answerColor(int command, int index, const char* terminator);
    // Gives the emulator the colours in effect.
    void applyColors();

    // Writes [from, to) of the guard's output to the emulator, taking the
    // cursor steps the guard noted on the way.
    void writeCleaned(const char* data, std::size_t from, std::size_t to);
    void takeCursorStep(const EmulatorInputGuard::CursorStep& step);
    // Where a move left of `step` from `row` and `column` ends with
    // reverse wraparound.
    std::pair<int, int> reverseWrapped(const EmulatorInputGuard::CursorStep& step, int row, int column) const;
    // The emulator's pen as a select graphic rendition sequence.
    std::string penRendition() const;
    void answerReport(const EmulatorInputGuard::CursorStep& step);
    // Writes the text of `step` (while left and right margins are set) so
    // that it wraps at the right margin, as xterm's: from inside the
    // margins (or left of them) text goes as far as the right margin, from
    // right of them to the screen's edge, and on at the left margin of the
    // next line (where the region's bottom scrolls only the area between
    // the margins). A character that reaches the right margin leaves the
    // cursor there with the wrap pending until the next character.
    void writeMarginText(const char* data, std::size_t length, const EmulatorInputGuard::CursorStep& step);
    // A mark that joins the character before it, written after the wrap of
    // that character was left pending at `row`, `column`.
    void writeMarkAtMargin(std::string_view mark, int row, int column, const EmulatorInputGuard::CursorStep& step);
    // Moves the emulator's cursor to `row`, `column` of the screen.
    void moveEmulatorCursor(int row, int column, const EmulatorInputGuard::CursorStep& step);
    // Gives the emulator the start of a character that text left waiting
    // for the rest when what comes next is no more text.
    // (of output of `length` bytes about to be written, unless it starts
    // with text).
    void releaseHeldText(std::size_t length);
    // The columns the emulator gives `character`: 1 or 2, 0 for a mark that
    // joins the character before it.
    // `bytes` are its UTF-8.
    int characterWidth(char32_t character, std::string_view bytes);
    // Forgets what the guard noted for the output just written.
    void finishCleanedOutput();

    // The number of bytes of `data` taken by the fast way (0: none).
    std::size_t writePlainLines(const char* data, std::size_t length);
    std::size_t writeWholePlainLines(const char* data, std::size_t length);
    // Whether `data` (no line feed in it) only adds to the row the last
    // fast write left unfinished at the bottom.
    bool extendsPlainTail(const char* data, std::size_t length) const;
    bool isReadyForPlainLines() const;
    // The fast way for a few whole lines (m_plainLines, totalling newRows
    // rows) on the screen the last fast write left.
    std::size_t scrollPlainScreen(const char* data, std::size_t newRows);
    // The rows a plain line of `characters` fills; most fit one row, with
    // no division for them.
    std::size_t plainRowsOf(std::size_t characters) const
    {
        const auto columns = std::size_t(m_columns);
        return characters <= columns ? std::size_t(1) : (characters + columns - 1) / columns;
    }
    // Row `row` of a line of `characters` at `text`, without trailing blanks.
    void fillPlainRow(TerminalLine& line, const char* text, std::size_t characters, std::size_t row) const;
    void pushScrollback(TerminalLine line);
    // The place of a new newest scrollback row (a scratch row without a
    // scrollback), empty.
    TerminalLine& newScrollbackRow();
    TerminalLine lineFromCells(const VTermScreenCell* cells, int count) const;
    // A colour as drawn: the palette's, xterm's 256 or the program's own.
    QRgb rgbOf(VTermColor color) const;
    // Clears the scroll region, keeping the cursor.
    void resetScrollRegion();
    // Gives the emulator the screen the fast way left it to write later.
    void catchUpEmulator() const;

    static int onDamage(VTermRect rect, void* user);
    static int onMoveCursor(VTermPos position, VTermPos old, int visible, void* user);
    static int onTermProp(VTermProp property, VTermValue* value, void* user);
    static int onBellCallback(void* user);
    static int onPushLine(int columns, const VTermScreenCell* cells, void* user);
    static int onPopLine(int columns, VTermScreenCell* cells, void* user);
    static void onOutputCallback(const char* data, std::size_t length, void* user);

    VTerm* m_vterm = nullptr;
    VTermScreen* m_screen = nullptr;
    VTermState* m_state = nullptr;
    TerminalOutputFilter m_filter;
    // Every byte of output reaches the emulator through the guard.
    EmulatorInputGuard::Carry m_guardCarry;
    std::string m_guarded; // reused
    std::string m_answer; // reused: an answer to the program, corrected
    int m_rows = 0;
    int m_columns = 0;
    TerminalScrollback m_scrollback;
    TerminalLine m_discardedRow;
    qint64 m_droppedLines = 0;
    Cursor m_cursor;
    // The cursor saved for the normal screen and for the alternate one: its
    // position and its pen (the guard keeps the rest).
    struct SavedCursor {
        int row = 0;
        int column = 0;
        std::string pen = "\x1b[0m";
        bool wrapPending = false;
    };
    SavedCursor m_savedCursors[2];
    bool m_alternateScreen = false;
    bool m_reverseScreen = false;
    // Text reached the right margin and the wrap waits for the next
    // character (only while left and right margins are set).
    bool m_wrapPending = false;
    // The start of a character whose rest is still to come, in text
    // written while left and right margins are set.
    std::string m_heldText;
    // An emulator of one row that tells the columns of characters, and what
    // it told.
    VTerm* m_widthProbe = nullptr;
    std::unordered_map<char32_t, signed char> m_widths;
    std::size_t m_nextCursorStep = 0;
    // The theme's colours.
    QColor m_foreground;
    QColor m_background;
    QColor m_cursorColor;
    std::vector<QColor> m_palette;
    // The colours a program set.
    std::optional<QColor> m_programForeground;
    std::optional<QColor> m_programBackground;
    std::optional<QColor> m_programCursor;
    std::array<QRgb, 256> m_programPalette = {};
    std::bitset<256> m_programPaletteSet;
    int m_mouseMode = 0;
    bool m_damaged = true;
    std::vector<std::pair<std::size_t, std::size_t>> m_plainLines; // reused (offset, length)
    // The rows above the cursor as the last fast write left them, while
    // nothing else has touched the emulator since: the next fast write then
    // needs neither its checks nor the emulator's cells.
    std::vector<TerminalLine> m_plainScreen;
    bool m_plainScreenValid = false;
    // While m_plainScreenValid: the printable text (perhaps ending in CR)
    // written since into the bottom row, where the cursor was at column 0.
    std::string m_plainTail;
    // While set (only with m_plainScreenValid): the emulator has not yet
    // been given the screen, which is a blank screen with m_screenText
    // written from its top left corner.
    mutable bool m_emulatorBehind = false;
    mutable std::string m_screenText;
    std::string m_joined; // reused
};

} // namespace morwick

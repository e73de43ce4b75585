#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morwick {

// What the emulator may be given of a program's output: the few byte
// sequences that make libvterm write outside its screen, hang or lose its
// own state are taken out, cancelled or completed before it sees them, and
// everything else passes unchanged.
//
// - C1 control characters sent as UTF-8 (C2 80 to C2 9F): libvterm gives
//   them a width of -1, so each one moves the cursor a column to the left,
//   past the start of the row, and the next character written there (or
//   shifted along in insert mode) lands outside the screen. They are
//   dropped; they have no glyph anyway. A C2 byte is passed on only
//   together with the byte that completes it: one that ends a piece is held
//   for the next, one followed by anything but a continuation byte becomes
//   U+FFFD at once (libvterm would keep it waiting across control
//   characters and escape sequences for a continuation that could still
//   make a C1 character).
// - A repeat of the last character (CSI Ps b) with no last character, or
//   one that is not plain ASCII: libvterm repeats whatever width that
//   character had, and with none (or a lone combining mark, of width 0) it
//   never stops. Only a repeat of a plain ASCII character, the one that
//   programs send, passes; any other is cancelled.
// - A restore of the saved cursor (ESC 8): libvterm puts the cursor back
//   where it was saved even when the screen has since become smaller, and a
//   double-width line asked for there is written past its line table. A
//   request that does nothing but bring the cursor back inside the screen
//   (a device status report of 0, which is an answer and ignored) follows it.
// - A full reset (ESC c): libvterm resets the pen, the cursor and most modes
//   but leaves the whole screen in reverse video, mouse reports on (in the
//   encoding last asked for) and the alternate screen shown. Sequences that
//   turn those off follow it, and the normal screen it comes back to is
//   erased as the reset erased the screen it found.
// - A control sequence of more than 16 parameters: libvterm stores the
//   17th past the end of its parameter table. The sequence is cancelled
//   and the rest of it dropped.
// - A change of column mode (DECCOLM, private mode 3 set or reset): libvterm
//   ignores it, while a program that asks for it (a test screen, say) counts
//   on a cleared screen, the cursor home and no margins, as on a terminal
//   whose width changed. Sequences that do that follow it; the width stays.
//
// And what it cannot correct before libvterm, it notes for after it: a
// cursor position report in origin mode is answered by libvterm from the
// screen's top left corner, not from the scroll region's. The guard keeps
// libvterm's region top and left margin and its origin mode as libvterm
// itself sets them, and notes for each report asked for the corner the
// answer is to count from (correctCursorReport() turns the answer round).
//
// To know which bytes are text and which belong to a sequence, the guard
// follows the emulator's parser byte by byte, as libvterm's own does.
namespace EmulatorInputGuard {

// Where a cursor position report counts from: 0-based row and column of
// the screen.
struct ReportOrigin {
    int row = 0;
    int column = 0;
    bool operator==(const ReportOrigin&) const = default;
};

// How libvterm's parser reads the next byte, and what the guard remembers
// of what came before; one piece of output leaves it for the next.
struct Carry {
    enum class Parser : unsigned char {
        text,
        escape,
        controlLeader,
        controlParameters,
        controlIntermediates,
        string,
        escapeInString,
    };
    Parser parser = Parser::text;
    bool leadHeld = false; // a C2 byte ended the last piece and is not passed on yet
    bool repeatable = false; // the last character written was plain ASCII
    // Of the control sequence being read: its leader byte ('?', another, or
    // severalLeaders), whether it has an intermediate, its first two
    // parameters (-1: left out), the one being read, and whether any of
    // them is 3.
    unsigned char leader = 0;
    bool controlIntermediate = false;
    int parameters[2] = {-1, -1};
    int parameter = -1;
    bool parameterThree = false;
    bool escapeMarked = false; // the escape sequence has an intermediate
    bool discarding = false; // the rest of a cancelled control sequence is dropped
    int separators = 0; // of the control sequence's parameters

    // The screen's size, which bounds the margins as libvterm bounds them;
    // its owner keeps it up to date.
    int rows = 0;
    int columns = 0;
    // What libvterm holds of the origin: the top row of the scroll region,
    // the left margin (in effect only while left and right margins are on),
    // both 0-based, and the two modes.
    int regionTop = 0;
    int leftMargin = 0;
    bool originMode = false;
    bool leftRightMargins = false;
    // One for each cursor position report asked for since the owner last
    // took them, oldest first: libvterm answers them in this order.
    std::vector<ReportOrigin> cursorReports;
};

// The most parameters libvterm keeps for a control sequence.
inline constexpr int maximumParameters = 16;
// The leader of a control sequence that has more than one leader byte.
inline constexpr unsigned char severalLeaders = 1;

// Writes to `out` what the emulator is given for `data` and returns true,
// or returns false (leaving `out` alone) when that is `data` unchanged.
bool clean(std::string_view data, Carry& carry, std::string& out);

// Whether `answer` (what libvterm wrote for the program) is a cursor
// position report; if so, writes to `out` the report counted from `origin`,
// as the program asked for it.
bool correctCursorReport(std::string_view answer, ReportOrigin origin, std::string& out);

} // namespace EmulatorInputGuard

} // namespace morwick

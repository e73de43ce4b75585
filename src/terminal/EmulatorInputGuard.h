#pragma once

#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
// And what libvterm does differently from xterm, it is given in a form that
// comes out as in xterm:
//
// - A list of modes (DECSET, DECRST, SM, RM): libvterm sets only the first.
//   Each mode of the list is given on its own, in order.
// - Save and restore of the cursor (ESC 7 and ESC 8, CSI s and CSI u while
//   left and right margins are off, modes 1048 and 1049): libvterm keeps one
//   saved cursor for both screens, and of it the position and the pen but
//   not the character sets nor origin mode, reads CSI s as the left and
//   right margins whatever their mode, ignores CSI u, and restores a cursor
//   never saved (or saved before a full reset) where it was, in a pen of
//   black. Each screen keeps its own saved cursor: saves and restores are
//   cursor steps (the screen keeps the position and the pen of each), and
//   the guard keeps the rest and gives it back with the restore; a restore
//   of nothing goes home in the default pen and character sets.
// - Mode 47 (the alternate screen of old) is given as 1047.
// - A scroll region of fewer than two rows (DECSTBM), which libvterm takes
//   when it has one row, is cancelled.
// - Soft reset (DECSTR), which libvterm ignores, and cursor moves up, down,
//   left and right (and to the next or previous line) while margins are set
//   outside origin mode, which libvterm stops only at the screen's edges:
//   these depend on where the cursor is when they come, which only the
//   emulator knows. They are cancelled and noted as cursor steps at their
//   place in the cleaned output; the screen takes them there.
// - Screen alignment (DECALN) leaves the margins and the cursor: the
//   margins are reset, the cursor goes home.
// - Identify terminal (ESC Z) is answered as primary device attributes.
// - A true colour with a colour-space field (38:2:Pi:r:g:b, the field empty
//   or not): libvterm reads the field as red. It is given without it.
// - Faint and concealed text (SGR 2, 8, 22, 28), which libvterm does not
//   keep: the guard keeps them in the pen's font number (SGR 10 to 13),
//   which programs hardly use and libvterm keeps per cell and saves with
//   the cursor. A program's own font choice is given back as that number.
// - In the line-drawing character set, 0x5F is a blank; libvterm keeps the
//   underscore. 0x79 and 0x7A are less than or equal and greater than or
//   equal (U+2264, U+2265); libvterm gives slanted signs, which few fonts
//   have.
// - Device control strings: libvterm reads past its memory for a status
//   string request (DECRQSS) it does not know, and brings the editor down.
//   It is given only the requests it answers soundly; any other is answered
//   as not valid, and any other string dropped.
// - Questions for the state of a mode (DECRQM, ANSI and DEC), for the
//   printer and the user-defined keys (DSR), which libvterm answers wrongly
//   or not at all: the guard keeps the modes and leaves the answer to the
//   screen as a report step.
// - Modes libvterm does not have: reverse wraparound (45: Backspace and
//   cursor left at the left margin go on at the end of the row above, a
//   cursor step), the keypad's mode (66, given as ESC = and ESC >), the
//   backarrow key's (67, which the view reads), and modes kept only to be
//   answered and saved (smooth scrolling, printer and national character set
//   modes).
// - Saving and restoring DEC private modes (XTSAVE, XTRESTORE): a restore
//   is given as the modes that changed, set or reset.
// - Text while left and right margins are set, which libvterm wraps only at
//   the screen's edge and always to its first column: it is noted as text
//   steps the screen writes itself, wrapping at the right margin, with what
//   it needs to know (autowrap, insert mode, and whether anything that ends
//   a wrap pending at the margin came since the last text). A repeat of the
//   last character is given as the characters; margins of fewer than two
//   columns are cancelled, as xterm ignores them.
//
// Cursor position reports in origin mode are answered by libvterm from the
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

// A step the screen takes at `offset` of the cleaned output, from where the
// emulator's cursor is then.
struct CursorStep {
    enum class Kind : unsigned char {
        // CUU, CUD, CUF, CUB, CNL or CPL (`final`) by `count`, stopping at
        // the margins when it starts inside them; a carriage return
        // (`final` '\r') to the left margin from inside the margins; or
        // CHA or HPA (`final` 'G') to column `count`, from the left margin
        // in origin mode.
        move,
        // Soft reset: modes, margins, pen, character sets and the saved
        // cursor to their defaults; the cursor stays where it is.
        softReset,
        // IL or DL (`final`) of `count` lines, after which the cursor is at
        // the start of its line (the left margin inside side margins) when
        // it was inside the margins, where they take effect.
        lines,
        // ICH or DCH (`final`) of `count` characters, done on the cursor's
        // row also outside the scrolling region (rows [top, bottom)).
        characters,
        // HT or CHT (`count` tab stops on), which goes no further than the
        // right margin (and from right of it comes back to it).
        tab,
        // The cursor saved (its position and pen) for the screen shown.
        saveCursor,
        // The cursor of the screen shown brought back where it was saved, in
        // the pen it had (with origin mode as `originMode` and the margins
        // then in effect).
        restoreCursor,
        // An answer the program asked for: DECRQM (`final` 'p', of mode
        // `count`, DEC when `leader` is '?') with the mode's state `answer`,
        // DSR (`final` 'n', `leader` '?') with status `answer`, or a status
        // string request that is not valid (`final` 'r').
        report,
        // Text while left and right margins narrower than the screen are
        // set: the `count` bytes of the output from `offset` on, which the
        // screen writes itself so that text that reaches the right margin
        // wraps there (with `autowrap`), to the left margin of the next
        // line, and inserts (with `insert`) only up to the right margin.
        text,
    };
    std::size_t offset = 0;
    Kind kind = Kind::move;
    char final = 0;
    int count = 1;
    // The margins in effect: rows [top, bottom) and, with left and right
    // margins on, columns [left, right), 0-based.
    int top = 0;
    int bottom = 0;
    bool leftRightMargins = false;
    int left = 0;
    int right = 0;
    // Whether origin mode was on (lines: columns count from the margin).
    bool originMode = false;
    // A move left (`final` 'D') that goes on at the end of the row above
    // from the left margin: reverse wraparound.
    bool reverseWrap = false;
    unsigned char leader = 0;
    int answer = 0;
    // Of text: autowrap and insert mode.
    bool autowrap = true;
    bool insert = false;
    // Whether a wrap that text left pending at the right margin still
    // waits (nothing that ends it came since): for text, a save of the
    // cursor, a tab and a move left with reverse wraparound.
    bool keepsWrap = false;
    bool operator==(const CursorStep&) const = default;
};

// The DEC private modes the guard keeps of those the terminal has (besides
// origin mode, left and right margins and the alternate screen, which it
// keeps on their own), as a program sets them; those it answers about and
// saves.
inline constexpr int keptPrivateModes[] = {1, 4, 5, 7, 12, 18, 19, 25, 42, 45, 66, 67, 1000, 1002, 1003, 1004, 1005,
    1006, 1015, 2004};
inline constexpr std::size_t keptPrivateModeCount = sizeof keptPrivateModes / sizeof keptPrivateModes[0];

// Modes as the guard keeps them.
struct Modes {
    // Of keptPrivateModes, in order.
    std::bitset<keptPrivateModeCount> privateModes;
    // The ANSI modes the terminal has: insert (4) and newline (20).
    bool insert = false;
    bool newline = false;
    bool operator==(const Modes&) const = default;
};

// Modes at the start and after a full reset: autowrap and the cursor shown.
Modes startModes();

// The four character sets (G0 to G3) by their final byte, as libvterm
// knows them ('B' ASCII, '0' line drawing, 'A' British), and which of them
// is shifted in.
struct CharacterSets {
    unsigned char designations[4] = {'B', 'B', 'B', 'B'};
    unsigned char shifted = 0;
    bool operator==(const CharacterSets&) const = default;
    bool drawsLines() const { return designations[shifted] == '0'; }
};

// The most parameters libvterm keeps for a control sequence.
inline constexpr int maximumParameters = 16;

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
    unsigned char lastCharacter = 0; // that character (kept while left and right margins are set)
    // Of the control sequence being read: its leader byte ('?', another, or
    // severalLeaders), its first intermediate byte (0: none), its
    // parameters (-1: left out; bit i of `subparameters` set when parameter
    // i follows a colon) and the one being read.
    unsigned char leader = 0;
    unsigned char intermediate = 0;
    int parameters[maximumParameters] = {};
    unsigned subparameters = 0;
    int parameterCount = 0;
    int parameter = -1;
    bool afterColon = false; // the parameter being read follows a colon
    bool discarding = false; // the rest of a cancelled control sequence is dropped
    // Of the escape sequence being read: its first intermediate byte (0: none).
    unsigned char escapeIntermediate = 0;

    // The screen's size, which bounds the margins as libvterm bounds them;
    // its owner keeps it up to date.
    int rows = 0;
    int columns = 0;
    // What libvterm holds of the margins, 0-based: the scroll region's top
    // row and its end (-1: the screen's bottom), the left margin and the
    // right margin's end (-1: the screen's edge; in effect only while left
    // and right margins are on), and the modes that go with them.
    int regionTop = 0;
    int regionBottom = -1;
    int leftMargin = 0;
    int rightMargin = -1;
    bool originMode = false;
    bool leftRightMargins = false;
    bool alternateScreen = false;
    // The other modes kept (origin mode and left and right margins are
    // above), and the DEC private modes XTSAVE saved, with their values.
    Modes modes = startModes();
    std::vector<std::pair<int, bool>> savedModes;
    CharacterSets characterSets;
    bool faint = false;
    bool concealed = false;
    // What a restore of the cursor gives back besides its position and pen
    // (which the screen keeps), for the normal screen and the alternate
    // one; none before the first save and after a full reset.
    struct SavedCursor {
        CharacterSets characterSets;
        bool faint = false;
        bool concealed = false;
        bool originMode = false;
    };
    std::optional<SavedCursor> savedCursors[2];
    // One for each cursor position report asked for since the owner last
    // took them, oldest first: libvterm answers them in this order.
    std::vector<ReportOrigin> cursorReports;
    // The steps in the output of the last clean(), in order; the owner
    // takes them.
    std::vector<CursorStep> cursorSteps;
    // While left and right margins are set: whether anything that ends a
    // wrap pending at the right margin (a cursor move, a line feed, an
    // erase) came since the last text; set whenever those margins change.
    bool wrapBroken = true;
    // The byte just read is a character (text the screen writes).
    bool printed = false;

    // While the guard reads bytes it writes itself: what they do is
    // followed, but no rule rewrites them.
    bool ownBytes = false;
    std::string followUp; // reused
    bool followUpIsProgramOutput = false;
    // The step that comes after the follow-up, at its end.
    CursorStep stepAfterFollowUp;
    // While a device control string is read: its start (the rest is
    // dropped).
    bool deviceControl = false;
    std::string deviceControlText;
};

// The leader of a control sequence that has more than one leader byte.
inline constexpr unsigned char severalLeaders = 1;
// The intermediate of a sequence that has more than one intermediate byte.
inline constexpr unsigned char severalIntermediates = 1;

// Writes to `out` what the emulator is given for `data` and returns true,
// or returns false (leaving `out` alone) when that is `data` unchanged.
// Cursor steps (carry.cursorSteps) come only with a changed output.
bool clean(std::string_view data, Carry& carry, std::string& out);

// Whether the program asked for `mode` (a DEC private mode) to be set; false
// for a mode the guard does not keep.
bool privateModeSet(const Carry& carry, int mode);

// Whether `answer` (what libvterm wrote for the program) is a status
// string report that xterm gives otherwise, and if so writes xterm's report
// to `out`: of the character protection (DECSCA: libvterm reports
// unprotected characters as 2, xterm as 0) and of the pen (SGR: everything
// off first, faint and concealed text as themselves).
bool correctStatusString(std::string_view answer, std::string& out);

// Whether `answer` (what libvterm wrote for the program) is a cursor
// position report; if so, writes to `out` the report counted from `origin`,
// as the program asked for it.
bool correctCursorReport(std::string_view answer, ReportOrigin origin, std::string& out);

} // namespace EmulatorInputGuard

} // namespace morwick

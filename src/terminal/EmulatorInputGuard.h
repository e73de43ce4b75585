#pragma once

#include <string>
#include <string_view>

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
//
// To know which bytes are text and which belong to a sequence, the guard
// follows the emulator's parser byte by byte, as libvterm's own does.
namespace EmulatorInputGuard {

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
    bool controlMarked = false; // the control sequence has a leader or an intermediate
    bool escapeMarked = false; // the escape sequence has an intermediate
    bool discarding = false; // the rest of a cancelled control sequence is dropped
    int separators = 0; // of the control sequence's parameters
};

// The most parameters libvterm keeps for a control sequence.
inline constexpr int maximumParameters = 16;

// Writes to `out` what the emulator is given for `data` and returns true,
// or returns false (leaving `out` alone) when that is `data` unchanged.
bool clean(std::string_view data, Carry& carry, std::string& out);

} // namespace EmulatorInputGuard

} // namespace morwick

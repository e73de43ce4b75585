#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace morwick {

// What a program's output has set that decides whether plain lines can take
// the fast way through the screen: a scroll region, origin mode, autowrap,
// left and right margins, insert mode and the alternate screen.
struct TerminalModes {
    int regionTop = 0;    // 0: the default (the top row)
    int regionBottom = 0; // 0: the default (the bottom row)
    bool originMode = false;
    bool autowrap = true;
    bool leftRightMargins = false;
    bool insertMode = false;
    bool alternateScreen = false;
    // The character sets: which of G0 to G3 are line drawing, and which is
    // shifted in.
    struct CharacterSets {
        bool lineDrawing[4] = {false, false, false, false};
        unsigned char shifted = 0;
    };
    CharacterSets characterSets;

    // Whether lines written at the bottom of a screen of `rows` rows simply
    // scroll the whole screen up.
    bool scrollsWholeScreen(int rows) const
    {
        const bool fullRegion = regionTop <= 1 && (regionBottom == 0 || regionBottom >= rows);
        return fullRegion && !originMode && autowrap && !leftRightMargins && !insertMode && !alternateScreen
            && !characterSets.lineDrawing[characterSets.shifted];
    }
};

// Sits between the pseudo-terminal and the emulator. It takes the window
// title (OSC 0 and 2), the current-directory report (OSC 7) and the colour
// commands (OSC 4, 10, 11 and 12 and their resets) out of the stream itself, holding an
// operating-system command until its terminator however the reads split
// it; every other command is passed on whole, in one piece. It notices the
// request to clear the scrollback (CSI 3 J) and the request for the
// terminal's parameters (CSI x), which the emulator does not answer, and keeps the modes that decide
// how plain lines land on the screen, the character sets among them, which
// a restore of the cursor gives back as it saved them. Everything else
// passes through untouched, in order.
class TerminalOutputFilter {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // Bytes for the emulator; `modes` hold throughout them.
        virtual void passThrough(const char* data, std::size_t length, const TerminalModes& modes) = 0;
        virtual void titleChanged(const QString& title) = 0;
        virtual void directoryReported(const QString& report) = 0;
        // An OSC 4, 10, 11, 12, 104, 110, 111 or 112 (`command`) with the
        // text after its number (none: empty) and the terminator it came
        // with (BEL or ESC \\), in order with the bytes around it.
        virtual void colorCommand(int command, const std::string& text, const char* terminator) = 0;
        // A full reset (RIS) or a soft one (DECSTR), after the bytes that
        // asked for it have been passed through.
        virtual void resetRequested(bool full) = 0;
        // After the bytes that asked for it have been passed through.
        virtual void scrollbackCleared() = 0;
        // A request for the terminal's parameters (DECREQTPARM) of `kind`
        // 0 or 1, after the bytes before it have been passed through.
        virtual void parametersRequested(int kind) = 0;
    };

    // Operating-system commands longer than this are dropped.
    static constexpr std::size_t maximumCommandLength = 1 << 16;

    void feed(const char* data, std::size_t length, Sink& sink);
    const TerminalModes& modes() const { return m_modes; }

private:
    enum class State { ground, escape, csi, osc, oscEscape, string, stringEscape };

    void finishCommand(Sink& sink, const char* terminator);
    // A complete control sequence `final` with the collected parameters;
    // returns whether it changed a mode or asked for something, so that the
    // bytes up to here must be passed on first.
    bool isNoteworthy(char final) const;
    void applyControlSequence(char final, Sink& sink);
    void saveCursor() { m_savedCharacterSets = m_modes.characterSets; }
    // XTSAVE and XTRESTORE of the modes listed, of those kept here.
    void saveModes(const std::vector<int>& modes);
    void restoreModes(const std::vector<int>& modes);
    void restoreCursor() { m_modes.characterSets = m_savedCharacterSets.value_or(TerminalModes::CharacterSets{}); }

    State m_state = State::ground;
    TerminalModes m_modes;
    std::string m_command; // the operating-system command being held
    bool m_commandOverflow = false;
    std::string m_parameters; // of the control sequence being read
    std::string m_intermediates;
    char m_escapeIntermediate = 0; // of the escape sequence being read
    bool m_escapeHeld = false; // an ESC ended the last read and is not passed on yet
    // What a restore of the cursor gives back: none before a save (then the
    // default sets).
    std::optional<TerminalModes::CharacterSets> m_savedCharacterSets;
    // What XTSAVE saved of origin mode, autowrap and left and right margins.
    struct SavedModes {
        std::optional<bool> originMode;
        std::optional<bool> autowrap;
        std::optional<bool> leftRightMargins;
    };
    SavedModes m_savedModes;
};

} // namespace morwick

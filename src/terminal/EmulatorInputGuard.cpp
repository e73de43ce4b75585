#include "terminal/EmulatorInputGuard.h"

#include <algorithm>
#include <charconv>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace morwick::EmulatorInputGuard {

namespace {

using Parser = Carry::Parser;

constexpr unsigned char ESC = 0x1b;
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1a;
constexpr unsigned char BEL = 0x07;
constexpr unsigned char BS = 0x08;
constexpr unsigned char SO = 0x0e;
constexpr unsigned char SI = 0x0f;
constexpr unsigned char HT = 0x09;
constexpr unsigned char CR = 0x0d;
constexpr unsigned char LF = 0x0a;
constexpr unsigned char VT = 0x0b;
constexpr unsigned char FF = 0x0c;
constexpr unsigned char DEL = 0x7f;
constexpr unsigned char LEAD = 0xc2; // of U+0080 to U+00BF
constexpr std::string_view replacement = "\xef\xbf\xbd"; // U+FFFD
// What a full reset leaves undone in libvterm: reverse video of the whole
// screen off, mouse reports off in their first encoding, back on the normal
// screen, erased as the reset erased the one it found (the cursor is home).
constexpr std::string_view completeReset = "\x1b[?5l\x1b[?1000l\x1b[?1006l\x1b[?1047l\x1b[2J\x1b[2 q";
// What a change of column mode does on a terminal whose width changes:
// the scroll region and the left and right margins back to the whole
// screen (libvterm sets the margins with CSI s whatever their mode), the
// screen erased, the cursor home.
constexpr std::string_view columnModeChanged = "\x1b[r\x1b[s\x1b[2J\x1b[H";
// Screen alignment also gives back the whole screen and sends the cursor home.
constexpr std::string_view alignmentCompleted = "\x1b[r\x1b[s";
// The largest parameter kept; more is as good as infinite for a margin.
constexpr int largestParameter = 99999;
// The pen's font numbers that stand for faint and concealed text.
constexpr int faintFont = 1;
constexpr int concealedFont = 2;
// The most of a device control string the guard keeps: enough for a status
// string request.
constexpr std::size_t maximumDeviceControl = 16;

// Builds the output only once it differs from the input.
class Output {
public:
    Output(std::string_view data, std::string& out)
        : m_data(data)
        , m_out(out)
    {
    }

    // The input byte at `index` goes on as it is.
    void keep(std::size_t index)
    {
        if (m_changed)
            m_out += m_data[index];
    }
    // The input bytes [from, to) go on as they are.
    void keepRange(std::size_t from, std::size_t to)
    {
        if (m_changed)
            m_out.append(m_data.substr(from, to - from));
    }
    // From input byte `index` on, the output differs.
    void change(std::size_t index)
    {
        if (!m_changed) {
            m_changed = true;
            m_out.assign(m_data.substr(0, index));
        }
    }
    void append(char c) { m_out += c; }
    void append(std::string_view bytes) { m_out += bytes; }
    bool changed() const { return m_changed; }
    // Of a changed output.
    std::size_t size() const { return m_out.size(); }

private:
    std::string_view m_data;
    std::string& m_out;
    bool m_changed = false;
};

// What becomes of one byte the emulator would be given.
enum class Fate {
    pass,
    cancel, // a CAN instead: libvterm drops the sequence
    drop,
    blank, // a blank instead
    passThenFollowUp, // the byte, then carry.followUp
    cancelThenFollowUp, // a CAN, then carry.followUp
    cancelForCursorStep, // a CAN, and the last of carry.cursorSteps there
    cancelForCursorStepThenFollowUp, // the same, then carry.followUp
    cancelThenFollowUpThenCursorStep, // a CAN, carry.followUp, then carry.stepAfterFollowUp
};

bool isIntermediate(unsigned char c)
{
    return c >= 0x20 && c <= 0x2f;
}

// The start and end of a margin (a scroll region's rows, the left and right
// margins' columns) that libvterm keeps for a request of `first` to
// `second` (1-based, -1 when left out) on `size` rows or columns; an end of
// -1 is the screen's edge. A request that leaves no room at all gives back
// the whole screen.
void setMargins(int first, int second, int size, int& start, int& end)
{
    start = std::clamp((first < 0 ? 1 : first) - 1, 0, size);
    end = second < 0 ? -1 : second;
    if (start == 0 && end == size)
        end = -1;
    else if (end > size)
        end = size;
    if (end > -1 && end <= start) {
        start = 0;
        end = -1;
    }
}

int marginEnd(int end, int size)
{
    return end < 0 ? size : std::min(end, size);
}

// The control sequence's parameter just read ends.
void endParameter(Carry& carry)
{
    if (carry.parameterCount < maximumParameters) {
        carry.parameters[carry.parameterCount] = carry.parameter;
        if (carry.afterColon)
            carry.subparameters |= 1u << carry.parameterCount;
        ++carry.parameterCount;
    }
    carry.parameter = -1;
    carry.afterColon = false;
}

bool isSubparameter(const Carry& carry, int index)
{
    return index < carry.parameterCount && (carry.subparameters & (1u << index)) != 0;
}

void appendNumber(std::string& out, int value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// The parameters of the sequence being read as a program would write
// them, without parameter `skip`.
void appendParameters(std::string& out, const Carry& carry, int skip = -1)
{
    bool first = true;
    for (int index = 0; index < carry.parameterCount; ++index) {
        if (index == skip)
            continue;
        if (!first)
            out += isSubparameter(carry, index) ? ':' : ';';
        first = false;
        if (carry.parameters[index] >= 0)
            appendNumber(out, carry.parameters[index]);
    }
}

// What designates the character sets `to` and shifts in the one it shifts
// in, after `from`.
void appendCharacterSets(std::string& out, const CharacterSets& from, const CharacterSets& to)
{
    static constexpr char designators[4] = {'(', ')', '*', '+'};
    for (int set = 0; set < 4; ++set) {
        if (from.designations[set] != to.designations[set]) {
            out += char(ESC);
            out += designators[set];
            out += char(to.designations[set]);
        }
    }
    if (from.shifted != to.shifted) {
        static constexpr std::string_view shifts[4] = {"\x0f", "\x0e", "\x1bn", "\x1bo"};
        out += shifts[to.shifted];
    }
}

// Where the screen shown keeps its saved cursor.
int shownScreen(const Carry& carry)
{
    return carry.alternateScreen ? 1 : 0;
}

// Saves the cursor for the screen shown: the guard's part here, its
// position and pen as a step the screen takes at the byte that asked for
// it; `after` (perhaps nothing) follows the step.
Fate saveCursor(Carry& carry, std::string_view after = {})
{
    carry.savedCursors[shownScreen(carry)]
        = Carry::SavedCursor{carry.characterSets, carry.faint, carry.concealed, carry.originMode};
    CursorStep step;
    step.kind = CursorStep::Kind::saveCursor;
    step.keepsWrap = !carry.wrapBroken;
    carry.cursorSteps.push_back(step);
    if (after.empty())
        return Fate::cancelForCursorStep;
    carry.followUp.assign(after);
    carry.followUpIsProgramOutput = false;
    return Fate::cancelForCursorStepThenFollowUp;
}

// Restores the cursor saved for `screen` after `before` (leaving the
// alternate screen, say): origin mode and the character sets by the
// guard, the position and the pen by a step the screen takes after them.
Fate restoreCursor(Carry& carry, std::string_view before, int screen)
{
    std::string& out = carry.followUp;
    carry.followUpIsProgramOutput = false;
    out.assign(before);
    const std::optional<Carry::SavedCursor>& saved = carry.savedCursors[screen];
    if (!saved) {
        // Home, in the default pen and character sets, as if saved at the start.
        out += "\x1b[?6l\x1b[H\x1b[0m";
        appendCharacterSets(out, carry.characterSets, CharacterSets{});
        return Fate::cancelThenFollowUp;
    }
    // Origin mode sends the cursor home: it comes before the position.
    if (saved->originMode != carry.originMode)
        out += saved->originMode ? "\x1b[?6h" : "\x1b[?6l";
    appendCharacterSets(out, carry.characterSets, saved->characterSets);
    // The pen's font, which holds these, comes back with the pen.
    carry.faint = saved->faint;
    carry.concealed = saved->concealed;
    CursorStep step;
    step.kind = CursorStep::Kind::restoreCursor;
    step.top = carry.regionTop;
    step.bottom = marginEnd(carry.regionBottom, carry.rows);
    step.leftRightMargins = carry.leftRightMargins;
    step.left = carry.leftMargin;
    step.right = marginEnd(carry.rightMargin, carry.columns);
    step.originMode = saved->originMode;
    carry.stepAfterFollowUp = step;
    return Fate::cancelThenFollowUpThenCursorStep;
}

int keptSlot(int mode)
{
    for (std::size_t slot = 0; slot < keptPrivateModeCount; ++slot) {
        if (keptPrivateModes[slot] == mode)
            return int(slot);
    }
    return -1;
}

void setKeptMode(Carry& carry, int mode, bool set)
{
    if (const int slot = keptSlot(mode); slot >= 0)
        carry.modes.privateModes.set(std::size_t(slot), set);
}

// Backspace and cursor left go on at the end of the row above.
bool reverseWraps(const Carry& carry)
{
    return privateModeSet(carry, 45) && privateModeSet(carry, 7);
}

// What DECRQM answers for DEC private mode `mode`: 1 set, 2 reset, 3 set
// for good, 4 reset for good, 0 a mode the terminal does not have.
int privateModeState(const Carry& carry, int mode)
{
    switch (mode) {
    case 3:
        return 2; // the screen keeps its width: never 132 columns
    case 1048:
        return 1; // as xterm answers
    case 6:
    case 69:
    case 47:
    case 1047:
    case 1049:
        return privateModeSet(carry, mode) ? 1 : 2;
    default:
        return keptSlot(mode) >= 0 ? (privateModeSet(carry, mode) ? 1 : 2) : 0;
    }
}

// The same for ANSI mode `mode`.
int ansiModeState(const Carry& carry, int mode)
{
    switch (mode) {
    case 4:
        return carry.modes.insert ? 1 : 2;
    case 20:
        return carry.modes.newline ? 1 : 2;
    case 1:
    case 5:
    case 7:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
        return 4; // modes of terminals of old, which no terminal sets now
    default:
        return 0;
    }
}

// An answer the screen writes at this place of the output.
Fate reportStep(Carry& carry, unsigned char final, int number, int answer)
{
    CursorStep step;
    step.kind = CursorStep::Kind::report;
    step.final = char(final);
    step.leader = carry.leader;
    step.count = number;
    step.answer = answer;
    carry.cursorSteps.push_back(step);
    return Fate::cancelForCursorStep;
}

void forgetEverything(Carry& carry)
{
    carry.wrapBroken = true;
    carry.modes = startModes();
    carry.savedModes.clear();
    carry.regionTop = 0;
    carry.regionBottom = -1;
    carry.leftMargin = 0;
    carry.rightMargin = -1;
    carry.originMode = false;
    carry.leftRightMargins = false;
    carry.characterSets = CharacterSets{};
    carry.faint = false;
    carry.concealed = false;
}

// Whether left and right margins narrower than the screen are in effect.
bool hasSideMargins(const Carry& carry)
{
    return carry.leftRightMargins && (carry.leftMargin > 0 || marginEnd(carry.rightMargin, carry.columns) < carry.columns);
}

// What libvterm does with the escape sequence ending in `final`, and what
// the emulator is to be given.
Fate endEscapeSequence(Carry& carry, unsigned char final)
{
    const unsigned char intermediate = carry.escapeIntermediate;
    const bool own = carry.ownBytes;
    switch (intermediate) {
    case '(':
    case ')':
    case '*':
    case '+':
        if (final == 'B' || final == '0' || final == 'A')
            carry.characterSets.designations[intermediate == '(' ? 0 : intermediate == ')' ? 1 : intermediate == '*' ? 2 : 3]
                = final;
        return Fate::pass;
    case '#':
        if (final == '8' && !own) {
            carry.followUp.assign(alignmentCompleted);
            carry.followUpIsProgramOutput = false;
            return Fate::passThenFollowUp;
        }
        return Fate::pass;
    case 0:
        break;
    default:
        return Fate::pass;
    }
    switch (final) {
    case 'n':
        carry.characterSets.shifted = 2;
        return Fate::pass;
    case 'o':
        carry.characterSets.shifted = 3;
        return Fate::pass;
    case '=':
    case '>':
        setKeptMode(carry, 66, final == '=');
        return Fate::pass;
    case '7':
        if (own)
            return Fate::pass;
        return saveCursor(carry);
    case '8':
        if (own)
            return Fate::pass;
        return restoreCursor(carry, {}, shownScreen(carry));
    case 'c':
        forgetEverything(carry);
        carry.savedCursors[0].reset();
        carry.savedCursors[1].reset();
        carry.followUp.assign(completeReset);
        carry.followUpIsProgramOutput = false;
        return Fate::passThenFollowUp;
    case 'E':
        // Next line: an index and a carriage return, which goes to the left
        // margin.
        if (own || !hasSideMargins(carry))
            return Fate::pass;
        carry.followUp.assign("\x1b" "D\r");
        carry.followUpIsProgramOutput = true;
        return Fate::cancelThenFollowUp;
    case 'Z':
        if (own)
            return Fate::pass;
        carry.followUp.assign("\x1b[c");
        carry.followUpIsProgramOutput = false;
        return Fate::passThenFollowUp;
    default:
        return Fate::pass;
    }
}

// Faint and concealed text as the pen's font number.
int fontFor(bool faint, bool concealed)
{
    return (faint ? faintFont : 0) | (concealed ? concealedFont : 0);
}

// Select graphic rendition: follows faint and concealed text, and gives
// libvterm a true colour it can read and the font number that holds them.
Fate selectGraphicRendition(Carry& carry)
{
    // libvterm's font after the sequence, and whether a true colour carries
    // a colour-space field.
    int font = fontFor(carry.faint, carry.concealed);
    int colourSpaceField = -1;
    for (int index = 0; index < carry.parameterCount; ++index) {
        if (isSubparameter(carry, index))
            continue;
        const int value = carry.parameters[index];
        switch (value) {
        case -1:
        case 0:
            carry.faint = false;
            carry.concealed = false;
            font = 0;
            break;
        case 2:
            carry.faint = true;
            break;
        case 22:
            carry.faint = false;
            break;
        case 8:
            carry.concealed = true;
            break;
        case 28:
            carry.concealed = false;
            break;
        case 38:
        case 48:
            if (isSubparameter(carry, index + 1)) {
                // 38:2:Pi:r:g:b, with four fields after the 2.
                int fields = 0;
                while (isSubparameter(carry, index + 2 + fields))
                    ++fields;
                if (carry.parameters[index + 1] == 2 && fields == 4 && colourSpaceField < 0)
                    colourSpaceField = index + 2;
            } else if (index + 1 < carry.parameterCount) {
                // 38;5;n and 38;2;r;g;b: the numbers are no renditions.
                index += carry.parameters[index + 1] == 5 ? 2 : carry.parameters[index + 1] == 2 ? 4 : 0;
            }
            break;
        default:
            if (value >= 10 && value <= 19)
                font = value - 10;
            break;
        }
    }
    if (carry.ownBytes)
        return Fate::pass;
    const int wanted = fontFor(carry.faint, carry.concealed);
    if (colourSpaceField < 0 && font == wanted)
        return Fate::pass;
    std::string& out = carry.followUp;
    out.clear();
    if (colourSpaceField >= 0) {
        out += "\x1b[";
        appendParameters(out, carry, colourSpaceField);
        out += 'm';
    }
    if (font != wanted) {
        out += "\x1b[1";
        appendNumber(out, wanted);
        out += 'm';
    }
    carry.followUpIsProgramOutput = false;
    return colourSpaceField >= 0 ? Fate::cancelThenFollowUp : Fate::passThenFollowUp;
}

// One DEC private mode set or reset on its own.
Fate privateMode(Carry& carry, int mode, bool set)
{
    const bool own = carry.ownBytes;
    setKeptMode(carry, mode, set);
    switch (mode) {
    case 3:
        if (own)
            return Fate::pass;
        carry.followUp.assign(columnModeChanged);
        carry.followUpIsProgramOutput = false;
        return Fate::passThenFollowUp;
    case 6:
        carry.originMode = set;
        return Fate::pass;
    case 69:
        carry.leftRightMargins = set;
        carry.wrapBroken = true;
        return Fate::pass;
    case 47:
        carry.followUp.assign(set ? "\x1b[?1047h" : "\x1b[?1047l");
        carry.followUpIsProgramOutput = false;
        return Fate::cancelThenFollowUp;
    case 66:
        // The keypad's mode, as libvterm knows it.
        carry.followUp.assign(set ? "\x1b=" : "\x1b>");
        carry.followUpIsProgramOutput = false;
        return Fate::cancelThenFollowUp;
    case 1047:
        carry.alternateScreen = set;
        return Fate::pass;
    case 1048:
        if (own)
            return Fate::pass;
        if (set)
            return saveCursor(carry);
        return restoreCursor(carry, {}, shownScreen(carry));
    case 1049:
        if (own) {
            carry.alternateScreen = set;
            return Fate::pass;
        }
        // Saved for the normal screen, then the alternate one shown (and
        // erased); back on the normal screen, restored from its own save.
        if (set)
            return saveCursor(carry, "\x1b[?1049h");
        return restoreCursor(carry, "\x1b[?1047l", 0);
    default:
        return Fate::pass;
    }
}

// One ANSI mode set or reset on its own.
Fate ansiMode(Carry& carry, int mode, bool set)
{
    if (mode == 4)
        carry.modes.insert = set;
    else if (mode == 20)
        carry.modes.newline = set;
    return Fate::pass;
}

// XTSAVE: the DEC private modes kept of those listed are saved.
Fate saveModes(Carry& carry)
{
    for (int index = 0; index < carry.parameterCount; ++index) {
        const int mode = carry.parameters[index];
        if (isSubparameter(carry, index) || (keptSlot(mode) < 0 && mode != 6 && mode != 69))
            continue;
        const bool set = privateModeSet(carry, mode);
        const auto saved = std::find_if(carry.savedModes.begin(), carry.savedModes.end(),
            [mode](const std::pair<int, bool>& entry) { return entry.first == mode; });
        if (saved != carry.savedModes.end())
            saved->second = set;
        else
            carry.savedModes.emplace_back(mode, set);
    }
    return Fate::cancel;
}

// XTRESTORE: the modes listed that were saved and have changed since are
// set or reset, as the program would have.
Fate restoreModes(Carry& carry)
{
    std::string& out = carry.followUp;
    out.clear();
    for (int index = 0; index < carry.parameterCount; ++index) {
        const int mode = carry.parameters[index];
        if (isSubparameter(carry, index))
            continue;
        const auto saved = std::find_if(carry.savedModes.begin(), carry.savedModes.end(),
            [mode](const std::pair<int, bool>& entry) { return entry.first == mode; });
        if (saved == carry.savedModes.end() || saved->second == privateModeSet(carry, mode))
            continue;
        out += "\x1b[?";
        appendNumber(out, mode);
        out += saved->second ? 'h' : 'l';
    }
    if (out.empty())
        return Fate::cancel;
    carry.followUpIsProgramOutput = true;
    return Fate::cancelThenFollowUp;
}

// A step of `kind` (ending in `final`, `count` times, at least once) with
// the margins and origin mode in effect, taken by the screen in place of
// the sequence.
Fate takeStep(Carry& carry, CursorStep::Kind kind, unsigned char final, int count)
{
    CursorStep step;
    step.kind = kind;
    step.final = char(final);
    step.count = std::max(count, 1);
    step.top = carry.regionTop;
    step.bottom = marginEnd(carry.regionBottom, carry.rows);
    step.leftRightMargins = carry.leftRightMargins;
    step.left = carry.leftMargin;
    step.right = marginEnd(carry.rightMargin, carry.columns);
    step.originMode = carry.originMode;
    step.keepsWrap = !carry.wrapBroken;
    carry.cursorSteps.push_back(step);
    return Fate::cancelForCursorStep;
}

// Text (the output's bytes [start, start + length)) that the screen writes
// itself while left and right margins are set: it joins the text just
// before it, or starts a step of its own.
void noteText(Carry& carry, std::size_t start, std::size_t length)
{
    if (!carry.cursorSteps.empty()) {
        CursorStep& last = carry.cursorSteps.back();
        if (last.kind == CursorStep::Kind::text && last.offset + std::size_t(last.count) == start) {
            last.count += int(length);
            return;
        }
    }
    takeStep(carry, CursorStep::Kind::text, 0, int(length));
    CursorStep& step = carry.cursorSteps.back();
    step.offset = start;
    step.count = int(length);
    step.autowrap = privateModeSet(carry, 7);
    step.insert = carry.modes.insert;
    step.keepsWrap = !carry.wrapBroken;
    carry.wrapBroken = false;
}

// Whether the control sequence ending in `final` ends a wrap pending at the
// right margin, as in xterm: cursor moves, erases, inserts and deletes, and
// the changes of mode that move the cursor home do; reports, renditions,
// scrolling and the other modes do not. A tab at the margin stays there
// and keeps it.
bool controlSequenceEndsWrap(const Carry& carry, unsigned char final)
{
    if (carry.intermediate != 0)
        return false;
    if (final == 'h' || final == 'l') {
        if (carry.leader != '?')
            return false;
        for (int index = 0; index < carry.parameterCount; ++index) {
            const int mode = carry.parameters[index];
            if (mode == 3 || mode == 6 || mode == 69)
                return true;
        }
        return false;
    }
    return std::string_view("ABCDEFGHJKLMPXZ@`abdefrs").find(char(final)) != std::string_view::npos;
}

// The same for the escape sequence ending in `final`: index, next line,
// reverse index, restore of the cursor (which brings back the wrap it
// saved), resets, screen alignment and line sizes.
bool escapeSequenceEndsWrap(unsigned char intermediate, unsigned char final)
{
    if (intermediate == '#')
        return true;
    return intermediate == 0 && std::string_view("DEM8c69").find(char(final)) != std::string_view::npos;
}

// A move left of `count` columns that goes on at the end of the row above
// from the left margin.
Fate reverseWrapStep(Carry& carry, int count)
{
    const Fate fate = takeStep(carry, CursorStep::Kind::move, 'D', count);
    carry.cursorSteps.back().reverseWrap = true;
    return fate;
}

// A cursor move that stops at the margins when it starts inside them, which
// libvterm does only in origin mode. Outside origin mode the relative
// positions (HPR, VPR) go as far as the screen's edge, as libvterm's do.
// In origin mode with side margins an absolute column (CHA, HPA) counts
// from the left margin, which libvterm does not.
Fate cursorMove(Carry& carry, unsigned char final)
{
    if (final == 'D' && !carry.ownBytes && reverseWraps(carry))
        return reverseWrapStep(carry, carry.parameters[0]);
    if (final == 'G' || final == '`') {
        if (carry.ownBytes || carry.leader != 0 || !carry.originMode || !hasSideMargins(carry))
            return Fate::pass;
        return takeStep(carry, CursorStep::Kind::move, 'G', carry.parameters[0]);
    }
    if (carry.ownBytes || carry.originMode || final == 'a' || final == 'e')
        return Fate::pass;
    const int bottom = marginEnd(carry.regionBottom, carry.rows);
    const int right = marginEnd(carry.rightMargin, carry.columns);
    const bool vertical = final == 'A' || final == 'B' || final == 'E' || final == 'F';
    const bool nextLine = final == 'E' || final == 'F';
    const bool region = carry.regionTop > 0 || bottom < carry.rows;
    const bool sideMargins = carry.leftRightMargins && (carry.leftMargin > 0 || right < carry.columns);
    if (!(vertical && region) && !(!vertical && sideMargins) && !(nextLine && sideMargins))
        return Fate::pass;
    return takeStep(carry, CursorStep::Kind::move, final, carry.parameters[0]);
}

// Tabs that go no further than the right margin; libvterm's go on to the
// screen's edge.
Fate tabStep(Carry& carry, int count)
{
    return takeStep(carry, CursorStep::Kind::tab, 'I', count);
}

// Lines inserted or deleted, after which the cursor goes to the start of its
// line, which libvterm leaves where it was.
Fate insertOrDeleteLines(Carry& carry, unsigned char final)
{
    if (carry.ownBytes || carry.leader != 0)
        return Fate::pass;
    return takeStep(carry, CursorStep::Kind::lines, final, carry.parameters[0]);
}

// Characters inserted or deleted, which libvterm does only on the rows of
// the scrolling region (and xterm on every row). Outside origin mode the
// cursor can be below or above the region.
Fate insertOrDeleteCharacters(Carry& carry, unsigned char final)
{
    if (carry.ownBytes || carry.leader != 0 || carry.originMode
        || (carry.regionTop == 0 && marginEnd(carry.regionBottom, carry.rows) >= carry.rows))
        return Fate::pass;
    return takeStep(carry, CursorStep::Kind::characters, final, carry.parameters[0]);
}

// What libvterm does (among what the guard follows) with the control
// sequence ending in `final`, and what the emulator is to be given.
Fate endControlSequence(Carry& carry, unsigned char final)
{
    const bool own = carry.ownBytes;
    if (carry.intermediate != 0) {
        if (!own && carry.intermediate == '$' && final == 'p' && (carry.leader == 0 || carry.leader == '?')) {
            // Asks for the state of a mode.
            const int mode = std::max(carry.parameters[0], 0);
            return reportStep(carry, final, mode,
                carry.leader == '?' ? privateModeState(carry, mode) : ansiModeState(carry, mode));
        }
        if (!own && carry.leader == 0 && carry.intermediate == '!' && final == 'p') {
            // Soft reset: the cursor stays; all else goes back to its start,
            // the saved cursor of the screen shown too. Of the other modes
            // kept: the cursor shown, autowrap, cursor keys, keypad, insert
            // and reverse wraparound (the rest stay).
            const Modes modes = carry.modes;
            forgetEverything(carry);
            carry.modes = modes;
            carry.modes.insert = false;
            for (const auto& [mode, set] : {std::pair{1, false}, std::pair{66, false}, std::pair{45, false},
                     std::pair{7, true}, std::pair{25, true}})
                setKeptMode(carry, mode, set);
            carry.savedCursors[shownScreen(carry)] = Carry::SavedCursor{};
            CursorStep step;
            step.kind = CursorStep::Kind::softReset;
            carry.cursorSteps.push_back(step);
            return Fate::cancelForCursorStep;
        }
        return Fate::pass;
    }
    if (carry.leader != 0 && carry.leader != '?')
        return Fate::pass;
    const int first = carry.parameters[0];
    if (final == 'n' && first == 6) {
        carry.cursorReports.push_back({carry.originMode ? carry.regionTop : 0,
            carry.originMode && carry.leftRightMargins ? carry.leftMargin : 0});
        return Fate::pass;
    }
    if (final == 'n' && carry.leader == '?' && !own && (first == 15 || first == 25)) {
        // The printer's status: none. The user-defined keys': unlocked.
        return reportStep(carry, final, first, first == 15 ? 13 : 20);
    }
    if (carry.leader == '?' && !own && (final == 's' || final == 'r'))
        return final == 's' ? saveModes(carry) : restoreModes(carry);
    if (final == 'h' || final == 'l') {
        if (carry.parameterCount > 1 && !own) {
            // libvterm sets only the first mode of a list: each on its own.
            std::string& out = carry.followUp;
            out.clear();
            for (int index = 0; index < carry.parameterCount; ++index) {
                if (carry.parameters[index] < 0 || isSubparameter(carry, index))
                    continue;
                out += "\x1b[";
                if (carry.leader == '?')
                    out += '?';
                appendNumber(out, carry.parameters[index]);
                out += char(final);
            }
            carry.followUpIsProgramOutput = true;
            return Fate::cancelThenFollowUp;
        }
        if (carry.leader == '?' && first >= 0)
            return privateMode(carry, first, final == 'h');
        if (carry.leader == 0 && first >= 0)
            return ansiMode(carry, first, final == 'h');
        return Fate::pass;
    }
    if (carry.leader != 0)
        return Fate::pass;
    switch (final) {
    case 'b':
        // A repeat goes only right after a character (not after another
        // repeat).
        if (!carry.repeatable)
            return Fate::cancel;
        if (own || !hasSideMargins(carry))
            return Fate::pass;
        // While left and right margins are set, the character repeated is
        // text the screen writes, so that it wraps at the right margin; a
        // cancel after it leaves nothing to repeat.
        carry.followUp.assign(std::size_t(std::max(first, 1)), char(carry.lastCharacter));
        carry.followUp += char(CAN);
        carry.followUpIsProgramOutput = true;
        return Fate::cancelThenFollowUp;
    case 'r': {
        const int second = carry.parameterCount > 1 ? carry.parameters[1] : -1;
        // A region of fewer than two rows leaves the margins and the cursor
        // as they are; libvterm takes one of a single row.
        if (!own && (second > 0 ? std::min(second, carry.rows) : carry.rows) <= std::max(first, 1))
            return Fate::cancel;
        setMargins(first, second, carry.rows, carry.regionTop, carry.regionBottom);
        return Fate::pass;
    }
    case 's':
        if (carry.leftRightMargins || own) {
            const int second = carry.parameterCount > 1 ? carry.parameters[1] : -1;
            // Margins of fewer than two columns leave the margins and the
            // cursor as they are, as xterm's do; libvterm takes them.
            if (!own && (second > 0 ? std::min(second, carry.columns) : carry.columns) <= std::max(first, 1))
                return Fate::cancel;
            setMargins(first, second, carry.columns, carry.leftMargin, carry.rightMargin);
            return Fate::pass;
        }
        // Without left and right margins it saves the cursor.
        return saveCursor(carry);
    case 'u':
        if (own)
            return Fate::pass;
        return restoreCursor(carry, {}, shownScreen(carry));
    case 'm':
        return selectGraphicRendition(carry);
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'a':
    case 'e':
    case 'G':
    case '`':
        return cursorMove(carry, final);
    case 'L':
    case 'M':
        return insertOrDeleteLines(carry, final);
    case 'I':
        if (own || carry.leader != 0 || !hasSideMargins(carry))
            return Fate::pass;
        return tabStep(carry, first);
    case '@':
    case 'P':
        return insertOrDeleteCharacters(carry, final);
    default:
        return Fate::pass;
    }
}

// A device control string has ended (its text in
// carry.deviceControlText): libvterm reads only the requests for a status
// string (DECRQSS), and of those it answers only some without reading
// memory it should not (a request it does not know brings the editor down).
// Those it is given whole; any other request is answered as not valid; any
// other string is dropped (libvterm has nothing for it).
Fate endDeviceControl(Carry& carry)
{
    carry.deviceControl = false;
    const std::string& text = carry.deviceControlText;
    if (text.size() >= maximumDeviceControl || text.substr(0, 2) != "$q")
        return Fate::pass;
    const std::string request = text.substr(2);
    if (request == "m" || request == "r" || request == "s" || request == "\"q" || request == " q") {
        carry.followUp = "\x1bP$q" + request + "\x1b\\";
        carry.followUpIsProgramOutput = false;
        return Fate::passThenFollowUp;
    }
    return reportStep(carry, 'r', 0, 0);
}

// libvterm's parser on byte `c` (which the guard's rules have let through),
// and what the emulator is to be given instead.
Fate step(Carry& carry, unsigned char c)
{
    // Inside a device control string, controls are part of it.
    if (carry.deviceControl && c < 0x20 && c != CAN && c != SUB && c != ESC && c != BEL)
        return Fate::drop;
    if (c == 0x00 || c == DEL)
        return carry.discarding || carry.deviceControl ? Fate::drop : Fate::pass;
    // Anything but a character between a character and a repeat of it
    // (a control, a sequence or a string) leaves nothing to repeat.
    if (c < 0x20 && c != ESC)
        carry.repeatable = false;
    if (c == CAN || c == SUB) {
        carry.parser = Parser::text;
        carry.discarding = false;
        carry.deviceControl = false;
        return Fate::pass;
    }
    if (c == ESC) {
        carry.parser = carry.parser == Parser::string ? Parser::escapeInString : Parser::escape;
        carry.discarding = false;
        carry.escapeIntermediate = 0;
        return Fate::pass;
    }
    if (c == HT && carry.parser == Parser::text && !carry.ownBytes && hasSideMargins(carry))
        return tabStep(carry, 1);
    if (c == BS && carry.parser == Parser::text && !carry.ownBytes && reverseWraps(carry))
        return reverseWrapStep(carry, 1);
    // (A step ends a pending wrap in the screen, which takes it.)
    if (carry.leftRightMargins && (c == BS || c == LF || c == VT || c == FF || c == CR))
        carry.wrapBroken = true;
    if (c == BS && carry.parser == Parser::text && !carry.ownBytes && hasSideMargins(carry)) {
        // A backspace stops at the left margin, which libvterm goes past.
        return takeStep(carry, CursorStep::Kind::move, 'D', 1);
    }
    if (c == CR && carry.parser == Parser::text && !carry.ownBytes && hasSideMargins(carry)) {
        // A carriage return goes to the left margin, not libvterm's column 1.
        return takeStep(carry, CursorStep::Kind::move, '\r', 1);
    }
    if (c < 0x20 && !(c == BEL && carry.parser == Parser::string)) {
        // A control character, done in any state.
        if (c == SO)
            carry.characterSets.shifted = 1;
        else if (c == SI)
            carry.characterSets.shifted = 0;
        return Fate::pass;
    }
    switch (carry.parser) {
    case Parser::text:
        carry.repeatable = c < DEL;
        carry.printed = true;
        carry.lastCharacter = c;
        if (carry.characterSets.drawsLines()) {
            if (c == '_')
                return Fate::blank;
            if (c == 'y' || c == 'z') {
                // Less than or equal and greater than or equal, as the
                // usual signs (libvterm draws slanted ones). A control
                // after the sign ends libvterm's run of text: the text
                // after it is read in the line-drawing set again.
                carry.followUp.assign(c == 'y' ? "\u2264\x18" : "\u2265\x18");
                carry.followUpIsProgramOutput = false;
                return Fate::cancelThenFollowUp;
            }
        }
        return Fate::pass;
    case Parser::escapeInString:
        if (c == '\\') {
            carry.parser = Parser::text;
            carry.repeatable = false;
            if (carry.deviceControl)
                return endDeviceControl(carry);
            return Fate::pass;
        }
        carry.parser = Parser::escape;
        carry.deviceControl = false; // cut short
        [[fallthrough]];
    case Parser::escape:
        if (c == '[') {
            carry.parser = Parser::controlLeader;
            carry.leader = 0;
            carry.intermediate = 0;
            carry.parameterCount = 0;
            carry.subparameters = 0;
            carry.parameters[0] = -1;
            carry.parameter = -1;
            carry.afterColon = false;
        } else if (c == ']') {
            carry.parser = Parser::string;
        } else if (c == 'P') {
            carry.parser = Parser::string;
            if (!carry.ownBytes) {
                // A device control string: the guard reads it and gives
                // the emulator only what it can take, once it has ended.
                carry.deviceControl = true;
                carry.deviceControlText.clear();
                return Fate::cancel;
            }
        } else if (isIntermediate(c)) {
            carry.escapeIntermediate = carry.escapeIntermediate == 0 ? c : severalIntermediates;
        } else if (c >= 0x30 && c < DEL) {
            carry.parser = Parser::text;
            carry.repeatable = false;
            const unsigned char intermediate = carry.escapeIntermediate;
            const Fate fate = endEscapeSequence(carry, c);
            if (carry.leftRightMargins && escapeSequenceEndsWrap(intermediate, c))
                carry.wrapBroken = true;
            return fate;
        }
        // Bytes past ASCII leave it waiting.
        return Fate::pass;
    case Parser::controlLeader:
        if (c >= 0x3c && c <= 0x3f) {
            carry.leader = carry.leader == 0 ? c : severalLeaders;
            return Fate::pass;
        }
        carry.parser = Parser::controlParameters;
        [[fallthrough]];
    case Parser::controlParameters:
        if (c >= '0' && c <= '9') {
            if (carry.discarding)
                return Fate::drop;
            carry.parameter = std::min(std::max(carry.parameter, 0) * 10 + (c - '0'), largestParameter);
            return Fate::pass;
        }
        if (c == ';' || c == ':') {
            if (carry.discarding)
                return Fate::drop;
            endParameter(carry);
            carry.afterColon = c == ':';
            if (carry.parameterCount >= maximumParameters) {
                carry.discarding = true;
                return Fate::cancel;
            }
            return Fate::pass;
        }
        carry.parser = Parser::controlIntermediates;
        if (!carry.discarding)
            endParameter(carry);
        [[fallthrough]];
    case Parser::controlIntermediates:
        if (isIntermediate(c)) {
            if (carry.intermediate == 0)
                carry.intermediate = c;
            else
                carry.intermediate = severalIntermediates;
            return carry.discarding ? Fate::drop : Fate::pass;
        }
        carry.parser = Parser::text;
        if (carry.discarding) {
            carry.discarding = false;
            carry.repeatable = false;
            return Fate::drop;
        }
        {
            // A step the sequence is taken as knows whether a wrap was
            // pending before it.
            const Fate fate = endControlSequence(carry, c);
            if (carry.leftRightMargins && controlSequenceEndsWrap(carry, c))
                carry.wrapBroken = true;
            carry.repeatable = false;
            return fate;
        }
    case Parser::string:
        if (c == BEL) {
            carry.parser = Parser::text;
            if (carry.deviceControl)
                return endDeviceControl(carry);
        }
        if (carry.deviceControl) {
            if (carry.deviceControlText.size() < maximumDeviceControl)
                carry.deviceControlText += char(c);
            return Fate::drop;
        }
        return Fate::pass;
    }
    return Fate::pass;
}

void settle(Carry& carry, Fate fate, unsigned char c, Output& output, std::size_t index);

// Gives `bytes` (not from the input as they are) to the parser, then to the
// output; the guard's own unless they stand for the program's output.
void emit(Carry& carry, std::string_view bytes, Output& output, bool own)
{
    const bool wasOwn = carry.ownBytes;
    carry.ownBytes = wasOwn || own;
    for (const char c : bytes)
        settle(carry, step(carry, static_cast<unsigned char>(c)), static_cast<unsigned char>(c), output,
            std::string_view::npos);
    carry.ownBytes = wasOwn;
}

void emitFollowUp(Carry& carry, Output& output)
{
    // The follow-up's own bytes may need a follow-up of their own.
    std::string bytes;
    bytes.swap(carry.followUp);
    emit(carry, bytes, output, !carry.followUpIsProgramOutput);
    if (carry.followUp.capacity() < bytes.capacity()) {
        bytes.clear();
        carry.followUp.swap(bytes);
    }
}

// Puts what becomes of byte `c` (input byte `index`, or npos for a byte the
// guard writes) into the output.
void settle(Carry& carry, Fate fate, unsigned char c, Output& output, std::size_t index)
{
    // A character while left and right margins are set is text the screen
    // writes (bytes the guard writes come after a change of the output).
    const bool text = std::exchange(carry.printed, false) && (fate == Fate::pass || fate == Fate::blank)
        && hasSideMargins(carry);
    if (text) {
        if (index != std::string_view::npos)
            output.change(index);
        const std::size_t start = output.size();
        output.append(fate == Fate::blank ? ' ' : char(c));
        noteText(carry, start, 1);
        return;
    }
    switch (fate) {
    case Fate::pass:
        if (index == std::string_view::npos)
            output.append(char(c));
        else
            output.keep(index);
        break;
    case Fate::cancel:
        output.change(index);
        output.append(char(CAN));
        break;
    case Fate::drop:
        output.change(index);
        break;
    case Fate::blank:
        output.change(index);
        output.append(' ');
        break;
    case Fate::passThenFollowUp:
        output.change(index);
        output.append(char(c));
        emitFollowUp(carry, output);
        break;
    case Fate::cancelThenFollowUp:
        output.change(index);
        output.append(char(CAN));
        emitFollowUp(carry, output);
        break;
    case Fate::cancelForCursorStep:
        output.change(index);
        output.append(char(CAN));
        carry.cursorSteps.back().offset = output.size();
        break;
    case Fate::cancelForCursorStepThenFollowUp:
        output.change(index);
        output.append(char(CAN));
        carry.cursorSteps.back().offset = output.size();
        emitFollowUp(carry, output);
        break;
    case Fate::cancelThenFollowUpThenCursorStep: {
        output.change(index);
        output.append(char(CAN));
        const CursorStep step = carry.stepAfterFollowUp;
        emitFollowUp(carry, output);
        carry.cursorSteps.push_back(step);
        carry.cursorSteps.back().offset = output.size();
        // A restore of the cursor brings back the wrap it saved.
        carry.wrapBroken = false;
        break;
    }
    }
}

// What the emulator is given for a C2 byte followed by `next`.
std::string_view pairFor(unsigned char next, char (&pair)[5])
{
    if (next < 0x80 || next > 0xbf) {
        // A lead byte without its continuation.
        pair[0] = replacement[0];
        pair[1] = replacement[1];
        pair[2] = replacement[2];
        pair[3] = char(next);
        return {pair, 4};
    }
    if (next < 0xa0)
        return {}; // a C1 control character
    pair[0] = char(LEAD);
    pair[1] = char(next);
    return {pair, 2};
}

// The first byte from `from` on that is an ESC, a C2 or a shift out or in,
// or `length`; in text nothing else changes the parser's state or needs a
// rule.
std::size_t nextNoteworthy(const unsigned char* data, std::size_t from, std::size_t length)
{
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i escape = _mm_set1_epi8(char(ESC));
    const __m128i lead = _mm_set1_epi8(char(LEAD));
    const __m128i shiftOut = _mm_set1_epi8(char(SO));
    const __m128i shiftIn = _mm_set1_epi8(char(SI));
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, escape), _mm_cmpeq_epi8(bytes, lead)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, shiftOut), _mm_cmpeq_epi8(bytes, shiftIn)));
        if (const int mask = _mm_movemask_epi8(found))
            return i + std::size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    while (i < length && data[i] != ESC && data[i] != LEAD && data[i] != SO && data[i] != SI)
        ++i;
    return i;
}

// The same while the line-drawing set is shifted in, where an underscore
// is a blank and y and z are signs of their own.
std::size_t nextNoteworthyInLineDrawing(const unsigned char* data, std::size_t from, std::size_t length)
{
    std::size_t i = from;
    while (i < length && data[i] != ESC && data[i] != LEAD && data[i] != SO && data[i] != SI && data[i] != '_'
        && data[i] != 'y' && data[i] != 'z')
        ++i;
    return i;
}

// The same while left and right margins are set, where text is the
// screen's to write and every control is looked at on its own (a tab stops
// at the right margin, a backspace and a carriage return at the left one),
// or while Backspace wraps in reverse (rare cases, looked at a byte at a
// time).
std::size_t nextNoteworthySlowly(const unsigned char* data, std::size_t from, std::size_t length, bool sideMargins,
    bool backspaces, bool lineDrawing)
{
    std::size_t i = from;
    while (i < length && data[i] != ESC && data[i] != LEAD && data[i] != SO && data[i] != SI
        && !(sideMargins && (data[i] < 0x20 || data[i] == DEL)) && !(backspaces && data[i] == BS)
        && !(lineDrawing && (data[i] == '_' || data[i] == 'y' || data[i] == 'z')))
        ++i;
    return i;
}

// Whether the text bytes [from, to) end in a plain ASCII character with no
// control after it, or `current` when there is neither.
bool lastCharacterIsAscii(const unsigned char* data, std::size_t from, std::size_t to, bool current)
{
    for (std::size_t i = to; i > from; --i) {
        const unsigned char c = data[i - 1];
        if (c < 0x20)
            return false;
        if (c != DEL)
            return c < DEL;
    }
    return current;
}

// Whether a rendition is the font `font` (one digit) set by SGR 10..19.
bool isFontRendition(std::string_view rendition, int font)
{
    static_assert((faintFont | concealedFont) < 10, "a font is one digit of its rendition");
    return rendition.size() == 2 && rendition[0] == '1' && rendition[1] == char('0' + font);
}

// The renditions of the pen as libvterm reports them, as xterm reports
// them: everything off first, faint and concealed text (which the guard
// keeps in the pen's font number) as their own renditions, and a true
// colour with the empty colour-space field.
std::string penStatus(std::string_view renditions)
{
    std::string out = "0";
    while (!renditions.empty()) {
        const std::size_t end = std::min(renditions.find(';'), renditions.size());
        const std::string_view rendition = renditions.substr(0, end);
        renditions.remove_prefix(std::min(end + 1, renditions.size()));
        if (rendition.empty() || rendition == "0")
            continue;
        out += ';';
        if (isFontRendition(rendition, faintFont))
            out += "2";
        else if (isFontRendition(rendition, concealedFont))
            out += "8";
        else if (isFontRendition(rendition, faintFont | concealedFont))
            out += "2;8";
        else if (rendition.size() > 5 && rendition.substr(1, 4) == "8:2:"
            && std::count(rendition.begin(), rendition.end(), ':') == 4)
            out.append(rendition.substr(0, 5)).append(":").append(rendition.substr(5));
        else
            out += rendition;
    }
    return out + 'm';
}

} // namespace

bool clean(std::string_view data, Carry& carry, std::string& out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t length = data.size();
    Output output(data, out);
    std::size_t i = 0;
    char pair[5];
    if (carry.leadHeld) {
        output.change(0);
        if (length == 0)
            return true;
        carry.leadHeld = false;
        if (bytes[0] == LEAD) {
            // The held byte stands alone; the new one is looked at below.
            emit(carry, replacement, output, true);
        } else {
            emit(carry, pairFor(bytes[0], pair), output, true);
            i = 1;
        }
    }
    while (i < length) {
        if (carry.parser == Parser::text && !carry.discarding) {
            const bool lineDrawing = carry.characterSets.drawsLines();
            const bool tabs = hasSideMargins(carry);
            const bool backspaces = tabs || reverseWraps(carry);
            const std::size_t next = tabs || backspaces
                ? nextNoteworthySlowly(bytes, i, length, tabs, backspaces, lineDrawing)
                : lineDrawing ? nextNoteworthyInLineDrawing(bytes, i, length) : nextNoteworthy(bytes, i, length);
            carry.repeatable = lastCharacterIsAscii(bytes, i, next, carry.repeatable);
            if (tabs && next > i) {
                carry.lastCharacter = bytes[next - 1];
                output.change(i);
                const std::size_t start = output.size();
                output.keepRange(i, next);
                noteText(carry, start, next - i);
            } else {
                output.keepRange(i, next);
            }
            i = next;
            if (i == length)
                break;
        }
        const unsigned char c = bytes[i];
        if (c == LEAD) {
            output.change(i);
            if (i + 1 == length) {
                carry.leadHeld = true;
                break;
            }
            if (bytes[i + 1] == LEAD) {
                emit(carry, replacement, output, true);
                ++i;
            } else {
                emit(carry, pairFor(bytes[i + 1], pair), output, true);
                i += 2;
            }
            continue;
        }
        settle(carry, step(carry, c), c, output, i);
        ++i;
    }
    return output.changed();
}

Modes startModes()
{
    Modes modes;
    modes.privateModes.set(std::size_t(keptSlot(7)));
    modes.privateModes.set(std::size_t(keptSlot(25)));
    return modes;
}

bool privateModeSet(const Carry& carry, int mode)
{
    switch (mode) {
    case 6:
        return carry.originMode;
    case 69:
        return carry.leftRightMargins;
    case 47:
    case 1047:
    case 1049:
        return carry.alternateScreen;
    default: {
        const int slot = keptSlot(mode);
        return slot >= 0 && carry.modes.privateModes.test(std::size_t(slot));
    }
    }
}

bool correctStatusString(std::string_view answer, std::string& out)
{
    // DCS 1 $ r ... ST, with DCS and ST as escapes or (after a program asked
    // for eight-bit controls) as one byte each.
    for (const auto& [introducer, terminator] :
        {std::pair<std::string_view, std::string_view>{"\x1bP", "\x1b\\"}, {"\x90", "\x9c"}}) {
        const std::string_view valid = "1$r";
        if (answer.size() < introducer.size() + valid.size() + terminator.size()
            || answer.substr(0, introducer.size() + valid.size()).substr(0, introducer.size()) != introducer
            || answer.substr(introducer.size(), valid.size()) != valid
            || answer.substr(answer.size() - terminator.size()) != terminator)
            continue;
        const std::string_view body = answer.substr(introducer.size() + valid.size(),
            answer.size() - introducer.size() - valid.size() - terminator.size());
        std::string corrected;
        if (body == "2\"q") {
            // Unprotected characters.
            corrected = "0\"q";
        } else if (!body.empty() && body.back() == 'm' && body.find_first_not_of("0123456789;:", 0) == body.size() - 1) {
            corrected = penStatus(body.substr(0, body.size() - 1));
        } else {
            return false;
        }
        out.assign(introducer);
        out += valid;
        out += corrected;
        out += terminator;
        return true;
    }
    return false;
}

bool correctCursorReport(std::string_view answer, ReportOrigin origin, std::string& out)
{
    // CSI [?] row ; column R, with CSI as ESC [ or (after a program asked
    // for eight-bit controls) as one byte. The answer goes out as
    // CSI row ; column R or CSI ? row ; column ; page R.
    std::string_view rest = answer;
    std::string_view introducer;
    if (rest.substr(0, 2) == "\x1b[")
        introducer = rest.substr(0, 2);
    else if (rest.substr(0, 1) == "\x9b")
        introducer = rest.substr(0, 1);
    else
        return false;
    rest.remove_prefix(introducer.size());
    const bool marked = !rest.empty() && rest.front() == '?';
    if (marked)
        rest.remove_prefix(1);
    const auto number = [&rest](int& value) {
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (error != std::errc() || end == rest.data())
            return false;
        rest.remove_prefix(std::size_t(end - rest.data()));
        return true;
    };
    int row = 0;
    int column = 0;
    if (!number(row) || rest.substr(0, 1) != ";")
        return false;
    rest.remove_prefix(1);
    if (!number(column) || rest != "R")
        return false;
    out.assign(introducer);
    if (marked)
        out += '?';
    out += std::to_string(std::max(row - origin.row, 1));
    out += ';';
    out += std::to_string(std::max(column - origin.column, 1));
    // The extended report also names the page; there is only the one.
    if (marked)
        out += ";1";
    out += 'R';
    return true;
}

} // namespace morwick::EmulatorInputGuard

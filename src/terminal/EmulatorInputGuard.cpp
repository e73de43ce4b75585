#include "terminal/EmulatorInputGuard.h"

#include <algorithm>
#include <charconv>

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
constexpr unsigned char DEL = 0x7f;
constexpr unsigned char LEAD = 0xc2; // of U+0080 to U+00BF
constexpr std::string_view replacement = "\xef\xbf\xbd"; // U+FFFD
// Does nothing but bring the cursor inside the screen and its margins.
constexpr std::string_view clampCursor = "\x1b[0n";
// What a full reset leaves undone in libvterm: reverse video of the whole
// screen off, mouse reports off in their first encoding, back on the normal
// screen, erased as the reset erased the one it found (the cursor is home).
constexpr std::string_view completeReset = "\x1b[?5l\x1b[?1000l\x1b[?1006l\x1b[?1047l\x1b[2J";
// What a change of column mode does on a terminal whose width changes:
// the scroll region and the left and right margins back to the whole
// screen (libvterm always reads CSI s as the margins), the screen erased,
// the cursor home.
constexpr std::string_view columnModeChanged = "\x1b[r\x1b[s\x1b[2J\x1b[H";
// The largest parameter kept; more is as good as infinite for a margin.
constexpr int largestParameter = 99999;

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

private:
    std::string_view m_data;
    std::string& m_out;
    bool m_changed = false;
};

// What becomes of one byte the emulator would be given.
enum class Fate { pass, cancel, drop, passThenClampCursor, passThenCompleteReset, passThenChangeColumnMode };

// The bytes that follow a byte of a fate that passes it with more.
std::string_view followingBytes(Fate fate)
{
    if (fate == Fate::passThenClampCursor)
        return clampCursor;
    return fate == Fate::passThenCompleteReset ? completeReset : columnModeChanged;
}

bool isIntermediate(unsigned char c)
{
    return c >= 0x20 && c <= 0x2f;
}

// The start of a margin (the top of a scroll region, a left margin) that
// libvterm keeps for a request of `first` to `second` (1-based, -1 when
// left out) on `size` rows or columns: a request that leaves no room at
// all gives back the whole screen.
int marginStart(int first, int second, int size)
{
    const int start = std::max((first < 0 ? 1 : first) - 1, 0);
    const int end = second < 0 ? size : std::min(second, size);
    return start < end ? start : 0;
}

// The control sequence's parameter just read ends.
void endParameter(Carry& carry)
{
    if (carry.separators < 2)
        carry.parameters[carry.separators] = carry.parameter;
    if (carry.parameter == 3)
        carry.parameterThree = true;
    carry.parameter = -1;
}

// What libvterm does (among what the guard follows) with the control
// sequence ending in `final`, and what the emulator is to be given.
Fate endControlSequence(Carry& carry, unsigned char final)
{
    if (carry.controlIntermediate)
        return Fate::pass;
    const int first = carry.parameters[0];
    if (carry.leader == 0) {
        switch (final) {
        case 'b':
            return carry.repeatable ? Fate::pass : Fate::cancel;
        case 'r':
            carry.regionTop = marginStart(first, carry.parameters[1], carry.rows);
            return Fate::pass;
        case 's':
            carry.leftMargin = marginStart(first, carry.parameters[1], carry.columns);
            return Fate::pass;
        default:
            break;
        }
    }
    if (carry.leader != 0 && carry.leader != '?')
        return Fate::pass;
    if (final == 'n' && first == 6) {
        carry.cursorReports.push_back({carry.originMode ? carry.regionTop : 0,
            carry.originMode && carry.leftRightMargins ? carry.leftMargin : 0});
    } else if (carry.leader == '?' && (final == 'h' || final == 'l')) {
        // libvterm sets only the first mode of a list.
        const bool set = final == 'h';
        if (first == 6)
            carry.originMode = set;
        else if (first == 69)
            carry.leftRightMargins = set;
        if (carry.parameterThree)
            return Fate::passThenChangeColumnMode;
    }
    return Fate::pass;
}

// libvterm's parser on byte `c` (which the guard's rules have let through),
// and what the emulator is to be given instead.
Fate step(Carry& carry, unsigned char c)
{
    if (c == 0x00 || c == DEL)
        return carry.discarding ? Fate::drop : Fate::pass;
    if (c == CAN || c == SUB) {
        carry.parser = Parser::text;
        carry.discarding = false;
        return Fate::pass;
    }
    if (c == ESC) {
        carry.parser = carry.parser == Parser::string ? Parser::escapeInString : Parser::escape;
        carry.discarding = false;
        carry.escapeMarked = false;
        return Fate::pass;
    }
    if (c < 0x20 && !(c == BEL && carry.parser == Parser::string))
        return Fate::pass; // a control character, done in any state
    switch (carry.parser) {
    case Parser::text:
        carry.repeatable = c < DEL;
        return Fate::pass;
    case Parser::escapeInString:
        if (c == '\\') {
            carry.parser = Parser::text;
            return Fate::pass;
        }
        carry.parser = Parser::escape;
        [[fallthrough]];
    case Parser::escape:
        if (c == '[') {
            carry.parser = Parser::controlLeader;
            carry.leader = 0;
            carry.controlIntermediate = false;
            carry.parameters[0] = -1;
            carry.parameters[1] = -1;
            carry.parameter = -1;
            carry.parameterThree = false;
            carry.separators = 0;
        } else if (c == 'P' || c == ']') {
            carry.parser = Parser::string;
        } else if (isIntermediate(c)) {
            carry.escapeMarked = true;
        } else if (c >= 0x30 && c < DEL) {
            carry.parser = Parser::text;
            if (c == '8' && !carry.escapeMarked)
                return Fate::passThenClampCursor;
            if (c == 'c' && !carry.escapeMarked) {
                carry.regionTop = 0;
                carry.leftMargin = 0;
                carry.originMode = false;
                carry.leftRightMargins = false;
                return Fate::passThenCompleteReset;
            }
        }
        // Intermediates, and bytes past ASCII, leave it waiting.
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
            if (++carry.separators >= maximumParameters) {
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
            carry.controlIntermediate = true;
            return carry.discarding ? Fate::drop : Fate::pass;
        }
        carry.parser = Parser::text;
        if (carry.discarding) {
            carry.discarding = false;
            return Fate::drop;
        }
        return endControlSequence(carry, c);
    case Parser::string:
        if (c == BEL)
            carry.parser = Parser::text;
        return Fate::pass;
    }
    return Fate::pass;
}

// Gives `bytes` (not from the input as they are) to the parser, then to the output.
void emit(Carry& carry, std::string_view bytes, Output& output)
{
    for (const char c : bytes) {
        const Fate fate = step(carry, static_cast<unsigned char>(c));
        switch (fate) {
        case Fate::pass:
            output.append(c);
            break;
        case Fate::cancel:
            output.append(char(CAN));
            break;
        case Fate::drop:
            break;
        case Fate::passThenClampCursor:
        case Fate::passThenCompleteReset:
        case Fate::passThenChangeColumnMode:
            output.append(c);
            emit(carry, followingBytes(fate), output);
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

// The first byte from `from` on that is an ESC or a C2, or `length`; in
// text nothing else changes the parser's state or needs a rule.
std::size_t nextNoteworthy(const unsigned char* data, std::size_t from, std::size_t length)
{
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i escape = _mm_set1_epi8(char(ESC));
    const __m128i lead = _mm_set1_epi8(char(LEAD));
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, escape), _mm_cmpeq_epi8(bytes, lead));
        if (const int mask = _mm_movemask_epi8(found))
            return i + std::size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    while (i < length && data[i] != ESC && data[i] != LEAD)
        ++i;
    return i;
}

// Whether the last character among the text bytes [from, to) is plain
// ASCII, or `current` when there is none.
bool lastCharacterIsAscii(const unsigned char* data, std::size_t from, std::size_t to, bool current)
{
    for (std::size_t i = to; i > from; --i) {
        const unsigned char c = data[i - 1];
        if (c >= 0x20 && c != DEL)
            return c < DEL;
    }
    return current;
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
            emit(carry, replacement, output);
        } else {
            emit(carry, pairFor(bytes[0], pair), output);
            i = 1;
        }
    }
    while (i < length) {
        if (carry.parser == Parser::text && !carry.discarding) {
            const std::size_t next = nextNoteworthy(bytes, i, length);
            carry.repeatable = lastCharacterIsAscii(bytes, i, next, carry.repeatable);
            output.keepRange(i, next);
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
                emit(carry, replacement, output);
                ++i;
            } else {
                emit(carry, pairFor(bytes[i + 1], pair), output);
                i += 2;
            }
            continue;
        }
        const Fate fate = step(carry, c);
        switch (fate) {
        case Fate::pass:
            output.keep(i);
            break;
        case Fate::cancel:
            output.change(i);
            output.append(char(CAN));
            break;
        case Fate::drop:
            output.change(i);
            break;
        case Fate::passThenClampCursor:
        case Fate::passThenCompleteReset:
        case Fate::passThenChangeColumnMode:
            output.change(i);
            output.append(char(c));
            emit(carry, followingBytes(fate), output);
            break;
        }
        ++i;
    }
    return output.changed();
}

bool correctCursorReport(std::string_view answer, ReportOrigin origin, std::string& out)
{
    // CSI [?] row ; column R, with CSI as ESC [ or (after a program asked
    // for eight-bit controls) as one byte.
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
    out += 'R';
    return true;
}

} // namespace morwick::EmulatorInputGuard

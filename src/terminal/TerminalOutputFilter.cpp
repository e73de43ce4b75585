/*
 * Scans the shell's output with a resumable state machine that takes out operating system commands
 * (ESC ]) and passes other bytes to the sink in order. feed() gathers untouched input into spans
 * and sends each with the tracked modes; a span ends at a sequence that changes them, so the text
 * after it arrives with the new values. Finished commands go to finishCommand(), control sequences
 * that matter to applyControlSequence(). State, buffers and modes live in the object, so a
 * sequence can continue in the next read, and one filter must serve one stream, fed in order.
 */
#include "terminal/TerminalOutputFilter.h"

#include <QByteArray>

#include <algorithm>

#include <charconv>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

namespace morwick {

namespace {

constexpr char ESC = 0x1b;
constexpr char BEL = 0x07;
constexpr char CAN = 0x18;
constexpr char SUB = 0x1a;

// An empty part reads as 0, and so does a number too large for an int, since from_chars then
// leaves the value alone. "5;20" gives 5 and 20, "5;" gives 5 and 0, and an empty string gives a
// single 0.
std::vector<int> numbers(const std::string& parameters)
{
    std::vector<int> result;
    std::size_t start = 0;
    while (start <= parameters.size()) {
        std::size_t end = parameters.find(';', start);
        if (end == std::string::npos)
            end = parameters.size();
        int value = 0;
        std::from_chars(parameters.data() + start, parameters.data() + end, value);
        result.push_back(value);
        start = end + 1;
    }
    return result;
}

// What the ground state looks at: ESC, shift out and shift in.
inline bool isGroundControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // The first comparison turns away printable text and UTF-8 bytes at once. The latter need the
    // unsigned cast, as a signed char would make them negative.
    return byte <= 0x1b && (byte == 0x1b || byte == 0x0e || byte == 0x0f);
}

// The first byte from `from` on that the ground state looks at, or `length`.
// Sixteen bytes at a time where the processor can: most output has none.
std::size_t nextGroundControl(const char* data, std::size_t from, std::size_t length)
{
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i escape = _mm_set1_epi8(0x1b);
    const __m128i shiftOut = _mm_set1_epi8(0x0e);
    const __m128i shiftIn = _mm_set1_epi8(0x0f);
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, escape),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, shiftOut), _mm_cmpeq_epi8(bytes, shiftIn)));
        // The mask has one bit per byte, the lowest for the first. An ESC at byte 5 of the block
        // sets bit 5, and counting the trailing zeros gives i + 5.
        if (const int mask = _mm_movemask_epi8(found))
            return i + std::size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    // Takes the last bytes that do not fill a block of sixteen, or all of them without SSE2.
    while (i < length && !isGroundControl(data[i]))
        ++i;
    return i;
}

} // namespace

// The pointers handed to the sink lead into `data` or into a local buffer, so the sink has to copy
// whatever it keeps beyond the call.
void TerminalOutputFilter::feed(const char* data, std::size_t length, Sink& sink)
{
    std::size_t spanStart = 0;
    const auto flushUpTo = [&](std::size_t end) {
        if (end > spanStart)
            sink.passThrough(data + spanStart, end - spanStart, m_modes);
        spanStart = end;
    };

    std::size_t i = 0;
    if (m_escapeHeld) {
        m_escapeHeld = false;
        // The held ESC is not in this buffer, so no span can carry it. It is sent by itself unless
        // a ']' now makes it the start of a command.
        if (length > 0 && data[0] != ']') {
            const char escape = ESC;
            sink.passThrough(&escape, 1, m_modes);
        }
    }
    for (; i < length; ++i) {
        if (m_state == State::ground) {
            // Most output is text: on to the next byte that matters.
            i = nextGroundControl(data, i, length);
            if (i == length)
                break;
        }
        const char c = data[i];
        switch (m_state) {
        case State::ground:
            if (c == ESC) {
                m_escapeIntermediate = 0;
                m_state = State::escape;
            } else if (c == 0x0e || c == 0x0f) {
                // The shift byte itself goes out with the modes before it. 0x0e then selects set 1
                // and 0x0f set 0 for the text that follows.
                flushUpTo(i + 1);
                m_modes.characterSets.shifted = c == 0x0e ? 1 : 0;
            }
            break;
        case State::escape:
            if (c == ']') {
                // The ESC may have come at the end of the last read (held
                // back then) or just before this byte.
                if (i > 0)
                    flushUpTo(i - 1);
                // The span restarts after the ']', which keeps the command's bytes from the sink
                // until finishCommand() decides about them.
                spanStart = i + 1;
                m_command.clear();
                m_commandOverflow = false;
                m_state = State::osc;
            } else if (c == '[') {
                m_parameters.clear();
                m_intermediates.clear();
                m_state = State::csi;
            } else if (c == 'P' || c == '_' || c == '^' || c == 'X') {
                m_state = State::string;
            } else if (c == 'c') {
                m_modes = TerminalModes{};
                m_savedCharacterSets.reset();
                m_savedModes = {};
                flushUpTo(i + 1);
                sink.resetRequested(true);
                m_state = State::ground;
            } else if (c == ESC) {
                m_escapeIntermediate = 0;
                m_state = State::escape;
            } else if (c >= 0x20 && c <= 0x2f) {
                // An intermediate (a character-set choice): its final byte follows.
                m_escapeIntermediate = c;
            } else {
                const char* const designators = "()*+";
                // The test for 0 is needed because strchr() also finds the string's terminating
                // null.
                if (m_escapeIntermediate != 0 && std::strchr(designators, m_escapeIntermediate)) {
                    // The emulator knows only these three sets; it keeps the
                    // set for any other.
                    if (c == '0' || c == 'A' || c == 'B') {
                        // The position in the designator string is the set's index: ESC ) 0 turns
                        // line drawing on for set 1, and ESC ( B turns it off for set 0.
                        flushUpTo(i + 1);
                        m_modes.characterSets.lineDrawing[std::strchr(designators, m_escapeIntermediate) - designators]
                            = c == '0';
                    }
                } else if (m_escapeIntermediate == 0) {
                    if (c == '7') {
                        saveCursor();
                    } else if (c == '8' || c == 'n' || c == 'o') {
                        flushUpTo(i + 1);
                        if (c == '8')
                            restoreCursor();
                        else
                            m_modes.characterSets.shifted = c == 'n' ? 2 : 3;
                    }
                }
                m_state = State::ground;
            }
            break;
        case State::csi:
            if (c >= 0x30 && c <= 0x3f) {
                // The limits keep an endless sequence from growing the buffers. Bytes beyond them
                // are not recorded but still reach the sink with their span.
                if (m_parameters.size() < 64)
                    m_parameters.push_back(c);
            } else if (c >= 0x20 && c <= 0x2f) {
                if (m_intermediates.size() < 4)
                    m_intermediates.push_back(c);
            } else if (c >= 0x40 && c <= 0x7e) {
                m_state = State::ground;
                if (isNoteworthy(c)) {
                    // The sequence is sent before it is applied, so the sink has all the output up
                    // to and including it when applyControlSequence() calls back.
                    flushUpTo(i + 1);
                    applyControlSequence(c, sink);
                }
            } else if (c == CAN || c == SUB) {
                m_state = State::ground;
            } else if (c == ESC) {
                // An ESC inside a sequence abandons it and opens a new one, so no old intermediate
                // may linger.
                m_escapeIntermediate = 0;
                m_state = State::escape;
            }
            break;
        case State::osc:
            if (c == BEL) {
                finishCommand(sink, "\x07");
                spanStart = i + 1;
                m_state = State::ground;
            } else if (c == ESC) {
                m_state = State::oscEscape;
            } else if (c == CAN || c == SUB) {
                // A cancelled command vanishes: it was never part of a span, and finishCommand()
                // is not called.
                spanStart = i + 1;
                m_state = State::ground;
            } else if (m_command.size() < maximumCommandLength) {
                m_command.push_back(c);
            } else {
                // Only noted here; the rest is still read up to the terminator, so that an
                // overlong command does not spill onto the screen as text.
                m_commandOverflow = true;
            }
            break;
        case State::oscEscape:
            // The ESC ends the command whatever byte follows, so it is finished before that byte
            // is looked at.
            finishCommand(sink, "\x1b\\");
            if (c == '\\') {
                spanStart = i + 1;
                m_state = State::ground;
            } else if (c == ']') {
                spanStart = i + 1;
                m_command.clear();
                m_commandOverflow = false;
                m_state = State::osc;
            } else {
                // Any other escape ends the command and starts anew: this
                // byte is read again as the one after an ESC.
                const char escape = ESC;
                // This ESC was kept out of the spans and may have come with the previous read, so
                // it is sent by itself ahead of the new span.
                sink.passThrough(&escape, 1, m_modes);
                spanStart = i;
                m_escapeIntermediate = 0;
                m_state = State::escape;
                // Cancels the loop's step. At i = 0 the unsigned index wraps around, and the
                // loop's ++i brings it back to 0.
                --i;
            }
            break;
        case State::string:
            // The string's bytes stay in the span and are passed on. Following it only keeps an
            // ESC ] or a control sequence inside it from being acted on.
            if (c == ESC)
                m_state = State::stringEscape;
            else if (c == BEL || c == CAN || c == SUB)
                m_state = State::ground;
            break;
        case State::stringEscape:
            // Only a backslash right after an ESC ends the string here. A second ESC may itself be
            // the start of that pair, so it keeps waiting.
            m_state = c == '\\' ? State::ground : (c == ESC ? State::stringEscape : State::string);
            break;
        }
    }
    switch (m_state) {
    case State::osc:
    case State::oscEscape:
        // The held command is passed on (or handled) once its terminator comes.
        spanStart = std::max(spanStart, length);
        break;
    case State::escape:
        // An ESC that may open a command: hold it until the next read tells.
        if (length > 0 && spanStart < length && data[length - 1] == ESC) {
            // Sends what precedes the ESC, then moves the span past it, so the last flush below
            // finds nothing to send.
            flushUpTo(length - 1);
            spanStart = length;
            m_escapeHeld = true;
            m_state = State::escape;
        }
        break;
    default:
        break;
    }
    flushUpTo(length);
}

void TerminalOutputFilter::finishCommand(Sink& sink, const char* terminator)
{
    // A command cut short at the limit could be misread, so it is dropped whole.
    if (m_commandOverflow) {
        m_command.clear();
        return;
    }
    // Only the first ';' splits: "4;1;?" is number 4 with the rest "1;?". Without one, the whole
    // command is the number and the text is null.
    const std::size_t separator = m_command.find(';');
    const std::string number = m_command.substr(0, separator);
    const QString text = separator == std::string::npos
        ? QString()
        : QString::fromUtf8(m_command.data() + separator + 1, qsizetype(m_command.size() - separator - 1));
    if (number == "0" || number == "2") {
        sink.titleChanged(text);
    } else if (number == "1") {
        // The icon name: nothing shows it.
    } else if (number == "7") {
        sink.directoryReported(text);
    } else if (number == "4" || number == "10" || number == "11" || number == "12" || number == "104"
        || number == "110" || number == "111" || number == "112") {
        const std::string rest = separator == std::string::npos ? std::string() : m_command.substr(separator + 1);
        // stoi() cannot fail, as the number equals one of the strings just compared. The rest
        // stays raw bytes, unlike the decoded title and directory.
        sink.colorCommand(std::stoi(number), rest, terminator);
    } else {
        std::string whole = "\x1b]" + m_command + "\x1b\\";
        sink.passThrough(whole.data(), whole.size(), m_modes);
    }
    m_command.clear();
}

// A sequence refused here stays in its span and reaches the sink unexamined. A new case in
// applyControlSequence() therefore needs a matching one here. Accepting a sequence splits the span
// but does not hold it back.
bool TerminalOutputFilter::isNoteworthy(char final) const
{
    switch (final) {
    case 'r':
    case 'h':
    case 'l':
        return true;
    case 's':
        return m_intermediates.empty();
    case 'u':
        return m_intermediates.empty() && (m_parameters.empty() || m_parameters.front() != '?');
    case 'p':
        return m_intermediates == "!";
    case 'J':
        return m_parameters == "3";
    case 'x':
        return m_intermediates.empty()
            && std::all_of(m_parameters.begin(), m_parameters.end(), [](char c) { return c >= '0' && c <= '9'; });
    default:
        return false;
    }
}

void TerminalOutputFilter::saveModes(const std::vector<int>& modes)
{
    for (const int mode : modes) {
        if (mode == 6)
            m_savedModes.originMode = m_modes.originMode;
        else if (mode == 7)
            m_savedModes.autowrap = m_modes.autowrap;
        else if (mode == 69)
            m_savedModes.leftRightMargins = m_modes.leftRightMargins;
    }
}

// A mode that was never saved keeps its present value. Restoring does not use the saved value up,
// so it can be restored again.
void TerminalOutputFilter::restoreModes(const std::vector<int>& modes)
{
    for (const int mode : modes) {
        if (mode == 6 && m_savedModes.originMode)
            m_modes.originMode = *m_savedModes.originMode;
        else if (mode == 7 && m_savedModes.autowrap)
            m_modes.autowrap = *m_savedModes.autowrap;
        else if (mode == 69 && m_savedModes.leftRightMargins)
            m_modes.leftRightMargins = *m_savedModes.leftRightMargins;
    }
}

void TerminalOutputFilter::applyControlSequence(char final, Sink& sink)
{
    const bool isPrivate = !m_parameters.empty() && m_parameters.front() == '?';
    // The '?' has to go before the numbers are read: "?1049" would otherwise parse as 0.
    const std::string parameters = isPrivate ? m_parameters.substr(1) : m_parameters;
    if (!m_intermediates.empty()) {
        if (final == 'p' && m_intermediates == "!") {
            // A soft reset does not leave the alternate screen, so that flag is carried over the
            // fresh modes.
            const bool alternate = m_modes.alternateScreen;
            m_modes = TerminalModes{};
            m_modes.alternateScreen = alternate;
            // The saved cursor is back at its start too.
            m_savedCharacterSets = TerminalModes::CharacterSets{};
            sink.resetRequested(false);
        }
        return;
    }
    switch (final) {
    case 'r':
        if (isPrivate) {
            restoreModes(numbers(parameters));
        } else {
            // A bottom of 0 stands for one not given, so a bare "r" stores 0 and 0. "5;20" is
            // taken, "5;5" is not, and "0;1" is not either, because a top of 0 counts as row 1.
            const std::vector<int> values = numbers(parameters);
            const int top = values.empty() ? 0 : values[0];
            const int bottom = values.size() < 2 ? 0 : values[1];
            // A region of fewer than two rows is no region; the emulator is
            // not given it.
            if (bottom == 0 || bottom > std::max(top, 1)) {
                m_modes.regionTop = top;
                m_modes.regionBottom = bottom;
            }
        }
        break;
    case 'h':
    case 'l': {
        const bool set = final == 'h';
        // One sequence can name several modes, applied from left to right: "?6;7h" turns on origin
        // mode and autowrap.
        for (const int mode : numbers(parameters)) {
            if (isPrivate) {
                if (mode == 3)
                    m_modes.regionTop = m_modes.regionBottom = 0; // the emulator is given a region reset with it
                else if (mode == 6)
                    m_modes.originMode = set;
                else if (mode == 7)
                    m_modes.autowrap = set;
                else if (mode == 69)
                    m_modes.leftRightMargins = set;
                else if (mode == 47 || mode == 1047)
                    m_modes.alternateScreen = set;
                // 1048 concerns the cursor alone, while 1049 also switches the screen, after the
                // cursor has been saved or restored.
                if (mode == 1048 || mode == 1049) {
                    if (set)
                        saveCursor();
                    else
                        restoreCursor();
                }
                if (mode == 1049)
                    m_modes.alternateScreen = set;
            } else if (mode == 4) {
                m_modes.insertMode = set;
            }
        }
        break;
    }
    case 'J':
        // feed() has flushed by now, so the sink already holds the output that came before the
        // clearing.
        if (!isPrivate && parameters == "3")
            sink.scrollbackCleared();
        break;
    case 's':
        // With left and right margins on, it sets them.
        if (isPrivate)
            saveModes(numbers(parameters));
        else if (!m_modes.leftRightMargins)
            saveCursor();
        break;
    case 'u':
        restoreCursor();
        break;
    case 'x':
        // A request for the terminal's parameters: 0 or 1 are the only kinds.
        if (const std::vector<int> values = numbers(parameters); values.empty() || values[0] <= 1)
            sink.parametersRequested(values.empty() ? 0 : values[0]);
        break;
    default:
        break;
    }
}

} // namespace morwick

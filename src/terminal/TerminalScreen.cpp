#include "terminal/TerminalScreen.h"

#include "terminal/TerminalColorSpec.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace morwick {

namespace {

VTermColor vtermColor(const QColor& color)
{
    VTermColor result;
    const QColor rgb = color.toRgb();
    vterm_color_rgb(&result, uint8_t(rgb.red()), uint8_t(rgb.green()), uint8_t(rgb.blue()));
    return result;
}

// Colours 16 to 255 as xterm has them: a cube of 6 levels a channel, then
// 24 greys (libvterm's cube has other levels).
QRgb extendedColor(int index)
{
    if (index >= 232) {
        const int grey = 8 + 10 * (index - 232);
        return qRgb(grey, grey, grey);
    }
    const int cube = index - 16;
    const auto level = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
    return qRgb(level(cube / 36), level(cube / 6 % 6), level(cube % 6));
}

bool isPrintableAscii(char c)
{
    return c >= 0x20 && c < 0x7f;
}

// libvterm writes a wide character outside a screen of one column, and
// erases a line that scrolls off a screen of one row instead of handing it to
// the scrollback.
constexpr int minimumColumns = 2;
constexpr int minimumRows = 2;

// The most characters whose columns the screen remembers.
constexpr std::size_t widthsKept = 4096;

// The character that starts at byte `index` of `text` (UTF-8) and its length
// in bytes; a length of 0 when the text ends before the character does. A
// byte that starts no character stands on its own (the emulator shows a
// replacement for it).
std::pair<char32_t, std::size_t> characterAt(std::string_view text, std::size_t index)
{
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead >= 0xc2 && lead < 0xe0 ? 2
        : lead >= 0xe0 && lead < 0xf0                      ? 3
        : lead >= 0xf0 && lead < 0xf5                      ? 4
                                                           : 0;
    if (length == 0)
        return {0xfffd, 1};
    char32_t character = lead & (0x7fu >> length);
    for (std::size_t next = 1; next < length; ++next) {
        if (index + next >= text.size())
            return {0, 0};
        const auto byte = static_cast<unsigned char>(text[index + next]);
        if ((byte & 0xc0) != 0x80)
            return {0xfffd, 1};
        character = (character << 6) | (byte & 0x3fu);
    }
    return {character, length};
}

} // namespace

TerminalScreen::TerminalScreen(int rows, int columns)
    : m_rows(std::max(rows, minimumRows))
    , m_columns(std::max(columns, minimumColumns))
{
    m_guardCarry.rows = m_rows;
    m_guardCarry.columns = m_columns;
    m_vterm = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_vterm, 1);
    m_screen = vterm_obtain_screen(m_vterm);
    m_state = vterm_obtain_state(m_vterm);
    static const VTermScreenCallbacks callbacks = {
        &TerminalScreen::onDamage,
        nullptr,
        &TerminalScreen::onMoveCursor,
        &TerminalScreen::onTermProp,
        &TerminalScreen::onBellCallback,
        nullptr,
        &TerminalScreen::onPushLine,
        &TerminalScreen::onPopLine,
    };
    vterm_screen_set_callbacks(m_screen, &callbacks, this);
    vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(m_screen, 1);
    vterm_output_set_callback(m_vterm, &TerminalScreen::onOutputCallback, this);
    vterm_screen_reset(m_screen, 1);
    // The cursor style starts (and comes back on a reset) as the block that
    // does not blink, as xterm's does.
    vterm_input_write(m_vterm, "\x1b[2 q", 5);
}

TerminalScreen::~TerminalScreen()
{
    vterm_free(m_vterm);
    if (m_widthProbe)
        vterm_free(m_widthProbe);
}

void TerminalScreen::receive(const char* data, std::size_t length)
{
    m_filter.feed(data, length, *this);
    vterm_screen_flush_damage(m_screen);
}

void TerminalScreen::feed(const QByteArray& data)
{
    catchUpEmulator();
    m_plainScreenValid = false;
    const std::string_view bytes(data.constData(), std::size_t(data.size()));
    if (EmulatorInputGuard::clean(bytes, m_guardCarry, m_guarded)) {
        releaseHeldText(m_guarded.size());
        writeCleaned(m_guarded.data(), 0, m_guarded.size());
    } else {
        releaseHeldText(bytes.size());
        vterm_input_write(m_vterm, bytes.data(), bytes.size());
    }
    finishCleanedOutput();
    vterm_screen_flush_damage(m_screen);
}

void TerminalScreen::writeCleaned(const char* data, std::size_t from, std::size_t to)
{
    const auto& steps = m_guardCarry.cursorSteps;
    while (m_nextCursorStep < steps.size() && steps[m_nextCursorStep].offset <= to) {
        const EmulatorInputGuard::CursorStep step = steps[m_nextCursorStep++];
        vterm_input_write(m_vterm, data + from, step.offset - from);
        from = step.offset;
        if (step.kind == EmulatorInputGuard::CursorStep::Kind::text) {
            const std::size_t length = std::min(std::size_t(step.count), to - from);
            writeMarginText(data + from, length, step);
            from += length;
            // Text right after it would have joined it: the start of a
            // character it left waiting goes on as it is.
            if (from < to && !m_heldText.empty()) {
                vterm_input_write(m_vterm, m_heldText.data(), m_heldText.size());
                m_heldText.clear();
            }
        } else {
            takeCursorStep(step);
        }
    }
    vterm_input_write(m_vterm, data + from, to - from);
}

void TerminalScreen::releaseHeldText(std::size_t length)
{
    if (m_heldText.empty() || length == 0)
        return;
    const auto& steps = m_guardCarry.cursorSteps;
    if (m_nextCursorStep < steps.size() && steps[m_nextCursorStep].offset == 0
        && steps[m_nextCursorStep].kind == EmulatorInputGuard::CursorStep::Kind::text)
        return;
    vterm_input_write(m_vterm, m_heldText.data(), m_heldText.size());
    m_heldText.clear();
}

int TerminalScreen::characterWidth(char32_t character, std::string_view bytes)
{
    if (character < 0x80)
        return 1;
    if (const auto known = m_widths.find(character); known != m_widths.end())
        return known->second;
    // libvterm keeps its table of widths to itself: a character written
    // after a letter at the start of a row of its own shows it.
    if (!m_widthProbe) {
        m_widthProbe = vterm_new(1, 8);
        if (!m_widthProbe)
            return 1;
        vterm_set_utf8(m_widthProbe, 1);
        vterm_screen_reset(vterm_obtain_screen(m_widthProbe), 1);
    }
    std::string probe = "\x1b[Ha";
    probe.append(bytes);
    vterm_input_write(m_widthProbe, probe.data(), probe.size());
    VTermPos position{0, 0};
    vterm_state_get_cursorpos(vterm_obtain_state(m_widthProbe), &position);
    const int width = std::clamp(position.col - 1, 0, 2);
    if (m_widths.size() >= widthsKept)
        m_widths.clear();
    m_widths.emplace(character, static_cast<signed char>(width));
    return width;
}

void TerminalScreen::moveEmulatorCursor(int row, int column, const EmulatorInputGuard::CursorStep& step)
{
    // In origin mode rows and columns count from the margins' corner.
    if (step.originMode) {
        row -= step.top;
        if (step.leftRightMargins)
            column -= step.left;
    }
    const std::string bytes
        = "\x1b[" + std::to_string(std::max(row, 0) + 1) + ';' + std::to_string(std::max(column, 0) + 1) + 'H';
    vterm_input_write(m_vterm, bytes.data(), bytes.size());
}

void TerminalScreen::writeMarginText(const char* data, std::size_t length, const EmulatorInputGuard::CursorStep& step)
{
    catchUpEmulator();
    m_plainScreenValid = false;
    if (!step.keepsWrap)
        m_wrapPending = false;
    std::string joined;
    std::string_view text(data, length);
    if (!m_heldText.empty()) {
        joined = std::exchange(m_heldText, {});
        joined.append(text);
        text = joined;
    }
    VTermPos position;
    vterm_state_get_cursorpos(m_state, &position);
    int row = std::clamp(position.row, 0, m_rows - 1);
    int column = std::clamp(position.col, 0, m_columns - 1);
    // Characters go to the emulator in runs that fit before the margin: the
    // run from `start` (at column `startColumn`) up to `index`.
    std::size_t index = 0;
    std::size_t start = 0;
    int startColumn = column;
    const auto writeRun = [&] {
        if (index == start)
            return;
        const std::string_view run = text.substr(start, index - start);
        if (step.insert && startColumn >= step.left && startColumn < step.right && column > startColumn) {
            // Inserted text pushes the rest of the row only as far as the
            // right margin, as characters inserted there do.
            std::string bytes = "\x1b[4l\x1b[" + std::to_string(column - startColumn) + '@';
            bytes.append(run);
            bytes += "\x1b[4h";
            vterm_input_write(m_vterm, bytes.data(), bytes.size());
        } else {
            vterm_input_write(m_vterm, run.data(), run.size());
        }
        start = index;
        startColumn = column;
    };
    const auto moveTo = [&](int newRow, int newColumn) {
        writeRun();
        row = newRow;
        column = newColumn;
        startColumn = column;
        moveEmulatorCursor(row, column, step);
    };
    while (index < text.size()) {
        const auto [character, size] = characterAt(text, index);
        if (size == 0) {
            // The rest of the character comes with the next text.
            writeRun();
            m_heldText.assign(text.substr(index));
            return;
        }
        const int width = characterWidth(character, text.substr(index, size));
        // The marks after a character go with it.
        std::size_t end = index + size;
        while (end < text.size()) {
            const auto [mark, markSize] = characterAt(text, end);
            if (markSize == 0 || characterWidth(mark, text.substr(end, markSize)) != 0)
                break;
            end += markSize;
        }
        if (width == 0) {
            // Marks that join the character before this text.
            writeRun();
            if (m_wrapPending) {
                writeMarkAtMargin(text.substr(index, end - index), row, column, step);
            } else {
                vterm_input_write(m_vterm, text.data() + index, end - index);
            }
            index = start = end;
            continue;
        }
        // Text wraps at the right margin from left of it, else at the
        // screen's edge.
        int limit = column < step.right ? step.right : m_columns;
        bool wrap = std::exchange(m_wrapPending, false) && step.autowrap;
        if (!wrap && column + width > limit) {
            // A wide character that does not fit before the margin wraps
            // early; without autowrap it is left out.
            if (!step.autowrap) {
                writeRun();
                index = start = end;
                continue;
            }
            wrap = true;
        }
        if (wrap) {
            // An index: at the region's bottom the area between the margins
            // scrolls, on the screen's last row below it nothing moves. From
            // right of the margins the region's bottom does not scroll.
            writeRun();
            if (!(limit > step.right && row == step.bottom - 1))
                vterm_input_write(m_vterm, "\x1b" "D", 2);
            VTermPos after;
            vterm_state_get_cursorpos(m_state, &after);
            moveTo(std::clamp(after.row, 0, m_rows - 1), step.left);
            limit = step.right;
        }
        index = end;
        column += width;
        if (column >= limit) {
            // The cursor stays on the character at the margin; the next one
            // wraps.
            writeRun();
            m_wrapPending = step.autowrap;
            moveTo(row, limit - 1);
        }
    }
    writeRun();
}

void TerminalScreen::writeMarkAtMargin(
    std::string_view mark, int row, int column, const EmulatorInputGuard::CursorStep& step)
{
    // libvterm joins a mark to the character that ends just before the
    // cursor: from the column after it when there is one the cursor can go
    // to, else by writing the character again with its marks and this one.
    const bool columnAfter = column + 1 < m_columns
        && !(step.originMode && step.leftRightMargins && column + 1 >= step.right);
    if (columnAfter) {
        moveEmulatorCursor(row, column + 1, step);
        vterm_input_write(m_vterm, mark.data(), mark.size());
        moveEmulatorCursor(row, column, step);
        return;
    }
    int first = column;
    VTermScreenCell cell;
    vterm_screen_get_cell(m_screen, VTermPos{row, first}, &cell);
    if (cell.chars[0] == uint32_t(-1) && first > 0) {
        --first;
        vterm_screen_get_cell(m_screen, VTermPos{row, first}, &cell);
    }
    std::string bytes = step.insert ? "\x1b[4l" : "";
    for (int index = 0; index < VTERM_MAX_CHARS_PER_CELL && cell.chars[index] != 0; ++index) {
        const char32_t character = cell.chars[index];
        bytes += QString::fromUcs4(&character, 1).toStdString();
    }
    bytes.append(mark);
    if (step.insert)
        bytes += "\x1b[4h";
    moveEmulatorCursor(row, first, step);
    vterm_input_write(m_vterm, bytes.data(), bytes.size());
    moveEmulatorCursor(row, column, step);
}

void TerminalScreen::finishCleanedOutput()
{
    // Every report asked for has been answered, every step taken.
    m_guardCarry.cursorReports.clear();
    m_guardCarry.cursorSteps.clear();
    m_nextCursorStep = 0;
}

void TerminalScreen::takeCursorStep(const EmulatorInputGuard::CursorStep& step)
{
    using Kind = EmulatorInputGuard::CursorStep::Kind;
    if (step.kind == Kind::report) {
        answerReport(step);
        return;
    }
    catchUpEmulator();
    m_plainScreenValid = false;
    VTermPos position;
    vterm_state_get_cursorpos(m_state, &position);
    int row = std::clamp(position.row, 0, m_rows - 1);
    int column = std::clamp(position.col, 0, m_columns - 1);
    std::string bytes;
    SavedCursor& saved = m_savedCursors[m_alternateScreen ? 1 : 0];
    // A wrap pending at the right margin is saved with the cursor and
    // stays at a tab; any other step ends it.
    const bool wrapPending = std::exchange(m_wrapPending, false) && step.keepsWrap;
    if (step.kind == Kind::saveCursor) {
        saved = SavedCursor{row, column, penRendition(), wrapPending};
        m_wrapPending = wrapPending;
        return;
    }
    if (step.kind == EmulatorInputGuard::CursorStep::Kind::lines) {
        // Where the lines go in or out (inside the margins), the cursor then
        // stands at the start of its line, the left margin inside side
        // margins (in origin mode columns count from there).
        const bool inside = row >= step.top && row < step.bottom
            && (!step.leftRightMargins || (column >= step.left && column < step.right));
        bytes = "\x1b[" + std::to_string(step.count) + step.final;
        if (inside) {
            const int start = step.leftRightMargins && !step.originMode ? step.left : 0;
            bytes += "\x1b[" + std::to_string(start + 1) + 'G';
        }
        vterm_input_write(m_vterm, bytes.data(), bytes.size());
        return;
    }
    if (step.kind == EmulatorInputGuard::CursorStep::Kind::characters) {
        // Above or below the scrolling region libvterm inserts and deletes
        // nothing: there the region is lifted for the step and set again
        // (which sends the cursor home: it is put back).
        bytes = "\x1b[" + std::to_string(step.count) + step.final;
        if (row < step.top || row >= step.bottom) {
            const std::string back = "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
            bytes = "\x1b[r" + back + bytes + "\x1b[" + std::to_string(step.top + 1) + ';' + std::to_string(step.bottom)
                + 'r' + back;
        }
        vterm_input_write(m_vterm, bytes.data(), bytes.size());
        return;
    }
    if (step.kind == EmulatorInputGuard::CursorStep::Kind::tab) {
        // A tab goes no further than the right margin, from left of the
        // margins too, and from right of them it comes back to it, as
        // xterm's does. With a wrap pending it stays, and so does the wrap.
        if (wrapPending) {
            m_wrapPending = true;
            return;
        }
        bytes = "\x1b[" + std::to_string(step.count) + 'I';
        vterm_input_write(m_vterm, bytes.data(), bytes.size());
        VTermPos after;
        vterm_state_get_cursorpos(m_state, &after);
        if (after.col > step.right - 1) {
            const int margin = step.right - 1 - (step.originMode ? step.left : 0);
            bytes = "\x1b[" + std::to_string(margin + 1) + 'G';
            vterm_input_write(m_vterm, bytes.data(), bytes.size());
        }
        return;
    }
    if (step.kind == EmulatorInputGuard::CursorStep::Kind::softReset) {
        // Cursor shown, insert mode off, origin mode off, autowrap on,
        // cursor and keypad keys normal, no margins, the default pen, no
        // protection, the block cursor, ASCII in every character set, and
        // the saved cursor home in all of these; then the cursor back where
        // it was.
        bytes = "\x1b[?25h\x1b[4l\x1b[?6l\x1b[?7h\x1b[?1l\x1b>\x1b[?69l\x1b[r\x1b[s\x1b[0m\x1b[0\"q\x1b[2 q"
                "\x1b(B\x1b)B\x1b*B\x1b+B\x0f\x1b[H\x1b" "7";
        saved = SavedCursor{};
    } else if (step.kind == Kind::restoreCursor) {
        // Where it was saved, in the pen it had (the pen after it).
        row = std::min(saved.row, m_rows - 1);
        column = std::min(saved.column, m_columns - 1);
        m_wrapPending = saved.wrapPending;
    } else {
        const int count = step.count;
        const int lastRow = m_rows - 1;
        const int lastColumn = m_columns - 1;
        // Each move stops at the margin it meets when it starts inside the
        // margins, else at the screen's edge.
        switch (step.final) {
        case 'A':
        case 'F':
            row = std::max(row - count, row >= step.top ? step.top : 0);
            break;
        case 'B':
        case 'E':
            row = std::min(row + count, row < step.bottom ? step.bottom - 1 : lastRow);
            break;
        case 'C':
            column = std::min(column + count,
                step.leftRightMargins && column < step.right ? step.right - 1 : lastColumn);
            break;
        case 'G':
            // An absolute column, from the left margin in origin mode.
            column = step.originMode && step.leftRightMargins ? std::min(step.left + count - 1, step.right - 1)
                                                              : std::min(count - 1, lastColumn);
            break;
        case 'D':
            if (step.reverseWrap) {
                // A wrap pending at the right margin takes up the first
                // column of the move.
                EmulatorInputGuard::CursorStep rest = step;
                rest.count -= wrapPending ? 1 : 0;
                if (rest.count > 0)
                    std::tie(row, column) = reverseWrapped(rest, row, column);
            } else {
                column = std::max(column - count, step.leftRightMargins && column >= step.left ? step.left : 0);
            }
            break;
        case '\r':
            column = step.leftRightMargins && column >= step.left ? step.left : 0;
            break;
        default:
            break;
        }
        if (step.final == 'E' || step.final == 'F')
            column = step.leftRightMargins && column >= step.left ? step.left : 0;
    }
    // In origin mode rows and columns count from the margins' corner.
    if (step.originMode) {
        row = std::max(row - step.top, 0);
        column = std::max(column - (step.leftRightMargins ? step.left : 0), 0);
    }
    bytes += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    if (step.kind == Kind::restoreCursor)
        bytes += saved.pen;
    vterm_input_write(m_vterm, bytes.data(), bytes.size());
}

std::pair<int, int> TerminalScreen::reverseWrapped(const EmulatorInputGuard::CursorStep& step, int row, int column) const
{
    // Left within the margins (the screen's edges from outside them); past
    // the left margin on at the right margin of the row above, and from the
    // top row up to the bottom one. From the corner of the margins a single
    // step goes to their opposite corner.
    const int count = std::max(step.count, 1);
    int left = step.leftRightMargins ? step.left : 0;
    const int right = step.leftRightMargins ? step.right - 1 : m_columns - 1;
    if (column < left)
        left = 0;
    if (column - count >= left)
        return {row, column - count};
    const int rowWidth = std::max(right - left + 1, 1);
    int offset = 0;
    const bool insideMargins = row >= step.top && row < step.bottom && column <= right;
    if (insideMargins && column == left && row == step.top) {
        offset = step.bottom * rowWidth - 1;
    } else {
        offset = rowWidth * row + column - left - count;
        if (offset < 0) {
            const int length = rowWidth * m_rows;
            offset += (-offset / length + 1) * length;
        }
    }
    return {std::clamp(offset / rowWidth, 0, m_rows - 1), offset % rowWidth + left};
}

std::string TerminalScreen::penRendition() const
{
    // The pen as a program would choose it: everything off, then what is on.
    std::string rendition = "\x1b[0";
    VTermValue value;
    const auto flag = [&](VTermAttr attribute, const char* on) {
        if (vterm_state_get_penattr(m_state, attribute, &value) && value.boolean)
            rendition += on;
    };
    flag(VTERM_ATTR_BOLD, ";1");
    flag(VTERM_ATTR_ITALIC, ";3");
    flag(VTERM_ATTR_BLINK, ";5");
    flag(VTERM_ATTR_REVERSE, ";7");
    flag(VTERM_ATTR_STRIKE, ";9");
    if (vterm_state_get_penattr(m_state, VTERM_ATTR_UNDERLINE, &value) && value.number > 0)
        rendition += value.number == 2 ? ";21" : value.number == 3 ? ";4:3" : ";4";
    if (vterm_state_get_penattr(m_state, VTERM_ATTR_FONT, &value) && value.number > 0)
        rendition += ';' + std::to_string(10 + value.number);
    const auto color = [&](VTermAttr attribute, int base, int brightBase, int extended) {
        if (!vterm_state_get_penattr(m_state, attribute, &value))
            return;
        const VTermColor& chosen = value.color;
        if (attribute == VTERM_ATTR_FOREGROUND ? VTERM_COLOR_IS_DEFAULT_FG(&chosen) : VTERM_COLOR_IS_DEFAULT_BG(&chosen))
            return;
        if (VTERM_COLOR_IS_INDEXED(&chosen)) {
            const int index = chosen.indexed.idx;
            rendition += index < 8 ? ';' + std::to_string(base + index)
                : index < 16       ? ';' + std::to_string(brightBase + index - 8)
                                   : ';' + std::to_string(extended) + ";5;" + std::to_string(index);
        } else {
            rendition += ';' + std::to_string(extended) + ";2;" + std::to_string(chosen.rgb.red) + ';'
                + std::to_string(chosen.rgb.green) + ';' + std::to_string(chosen.rgb.blue);
        }
    };
    color(VTERM_ATTR_FOREGROUND, 30, 90, 38);
    color(VTERM_ATTR_BACKGROUND, 40, 100, 48);
    return rendition + 'm';
}

void TerminalScreen::answerReport(const EmulatorInputGuard::CursorStep& step)
{
    // DECRQM: CSI [?] mode ; state $ y. DSR: CSI ? status n. A status
    // string request not valid: DCS 0 $ r ST.
    if (step.final == 'r') {
        if (onOutput)
            onOutput("\x1bP0$r\x1b\\", 7);
        return;
    }
    std::string answer = "\x1b[";
    if (step.leader == '?')
        answer += '?';
    if (step.final == 'p')
        answer += std::to_string(step.count) + ';' + std::to_string(step.answer) + "$y";
    else
        answer += std::to_string(step.answer) + 'n';
    if (onOutput)
        onOutput(answer.data(), answer.size());
}

void TerminalScreen::passThrough(const char* data, std::size_t length, const TerminalModes& modes)
{
    if (EmulatorInputGuard::clean(std::string_view(data, length), m_guardCarry, m_guarded)) {
        data = m_guarded.data();
        length = m_guarded.size();
    }
    releaseHeldText(length);
    // The fast way keeps the rows above the cursor (a screen has two rows at
    // least). Cursor steps want the emulator at their place.
    const bool plainPossible = modes.scrollsWholeScreen(m_rows) && m_guardCarry.cursorSteps.empty();
    std::size_t position = 0;
    while (position < length) {
        if (plainPossible) {
            const std::size_t taken = writePlainLines(data + position, length - position);
            if (taken > 0) {
                position += taken;
                continue;
            }
        }
        // Up to the next line end, so that the fast way can be tried again
        // on the lines after it.
        const void* newline = std::memchr(data + position, '\n', length - position);
        const std::size_t end = plainPossible && newline
            ? std::size_t(static_cast<const char*>(newline) - data) + 1
            : length;
        // The start of a line at the end of a read keeps the fast way open
        // for the next read, which finishes the line.
        const bool continuesTail = plainPossible && extendsPlainTail(data + position, end - position);
        if (continuesTail && m_emulatorBehind) {
            // Still only text on the bottom row: it waits with the rest.
            m_screenText.append(data + position, end - position);
            m_plainTail.append(data + position, end - position);
            m_cursor.column = m_plainTail.back() == '\r' ? 0 : int(m_plainTail.size());
            m_damaged = true;
            position = end;
            continue;
        }
        if (!continuesTail) {
            catchUpEmulator();
            m_plainScreenValid = false;
        }
        writeCleaned(data, position, end);
        if (continuesTail)
            m_plainTail.append(data + position, end - position);
        position = end;
    }
    finishCleanedOutput();
}

bool TerminalScreen::isReadyForPlainLines() const
{
    VTermPos position;
    vterm_state_get_cursorpos(m_state, &position);
    if (position.row != m_rows - 1 || position.col != 0)
        return false;
    VTermValue value;
    for (const VTermAttr attribute : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK,
             VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE, VTERM_ATTR_FONT}) {
        if (vterm_state_get_penattr(m_state, attribute, &value) && value.number != 0)
            return false;
    }
    vterm_state_get_penattr(m_state, VTERM_ATTR_FOREGROUND, &value);
    if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color))
        return false;
    vterm_state_get_penattr(m_state, VTERM_ATTR_BACKGROUND, &value);
    if (!VTERM_COLOR_IS_DEFAULT_BG(&value.color))
        return false;
    VTermScreenCell cell;
    for (int column = 0; column < m_columns; ++column) {
        vterm_screen_get_cell(m_screen, VTermPos{m_rows - 1, column}, &cell);
        if (cell.chars[0] != 0 || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || (cell.attrs.reverse != 0) != m_reverseScreen)
            return false;
    }
    return true;
}

bool TerminalScreen::extendsPlainTail(const char* data, std::size_t length) const
{
    if (!m_plainScreenValid || length == 0 || (!m_plainTail.empty() && m_plainTail.back() == '\r'))
        return false;
    const std::size_t printable = data[length - 1] == '\r' ? length - 1 : length;
    for (std::size_t index = 0; index < printable; ++index) {
        if (!isPrintableAscii(data[index]))
            return false;
    }
    // Within the bottom row, so nothing scrolls.
    return m_plainTail.size() + printable < std::size_t(m_columns);
}

std::size_t TerminalScreen::writePlainLines(const char* data, std::size_t length)
{
    if (!m_plainScreenValid || m_plainTail.empty())
        return writeWholePlainLines(data, length);
    // The bottom row holds the start of the first line: the lines are
    // written from the start of that row.
    const std::size_t tail = m_plainTail.size();
    m_joined.assign(m_plainTail);
    m_joined.append(data, length);
    const std::size_t taken = writeWholePlainLines(m_joined.data(), m_joined.size());
    return taken > tail ? taken - tail : 0;
}

std::size_t TerminalScreen::writeWholePlainLines(const char* data, std::size_t length)
{
    // The complete plain lines at the start of data.
    m_plainLines.clear();
    std::size_t position = 0;
    while (position < length) {
        std::size_t end = position;
        while (end < length && isPrintableAscii(data[end]))
            ++end;
        if (end + 1 >= length || data[end] != '\r' || data[end + 1] != '\n')
            break;
        m_plainLines.emplace_back(position, end - position);
        position = end + 2;
    }
    const auto rowsOf = [this](std::size_t characters) { return plainRowsOf(characters); };
    std::size_t totalRows = 0;
    for (const auto& line : m_plainLines)
        totalRows += rowsOf(line.second);
    // Entering the fast way is not worth it unless several screens' worth
    // scroll by; once in it, any whole lines are.
    if (totalRows <= 2 * std::size_t(m_rows)) {
        if (!m_plainScreenValid || totalRows == 0)
            return 0;
        return scrollPlainScreen(data, totalRows);
    }

    // Bring the cursor to the bottom the ordinary way first.
    std::size_t first = 0;
    while (!m_plainScreenValid && !isReadyForPlainLines()) {
        if (first >= m_plainLines.size() || first > std::size_t(m_rows) + 1)
            return first == 0 ? 0 : m_plainLines[first - 1].first + m_plainLines[first - 1].second + 2;
        const auto& line = m_plainLines[first];
        m_plainScreenValid = false;
        vterm_input_write(m_vterm, data + line.first, line.second + 2);
        totalRows -= rowsOf(line.second);
        ++first;
    }
    const std::size_t bytesTaken = m_plainLines.back().first + m_plainLines.back().second + 2;
    if (totalRows <= 2 * std::size_t(m_rows)) {
        // What is left is written the ordinary way (perhaps nothing: a
        // line wider than the screen can be all there was).
        catchUpEmulator();
        m_plainScreenValid = false;
        if (first < m_plainLines.size())
            vterm_input_write(m_vterm, data + m_plainLines[first].first, bytesTaken - m_plainLines[first].first);
        return bytesTaken;
    }

    // The rows that stay on the screen: the last rows - 1, above the cursor.
    const std::size_t keptRows = std::size_t(m_rows) - 1;
    std::size_t kept = 0;
    std::size_t split = m_plainLines.size();
    while (split > first && kept < keptRows) {
        --split;
        kept += rowsOf(m_plainLines[split].second);
    }
    // Of the line at `split`, the first rows scroll off and the rest stays.
    const std::size_t splitRowsGone = kept - keptRows;

    // Everything above the cursor scrolls off first, then the text's rows;
    // only the newest ones fit in the scrollback.
    const std::size_t screenRowsGone = std::size_t(m_rows) - 1;
    std::size_t textRowsGone = splitRowsGone;
    for (std::size_t index = first; index < split; ++index)
        textRowsGone += rowsOf(m_plainLines[index].second);
    const std::size_t pushes = screenRowsGone + textRowsGone;
    const std::size_t limit = std::size_t(m_scrollback.limit());
    std::size_t skip = pushes > limit ? pushes - limit : 0;
    m_droppedLines += qint64(skip);

    if (m_plainScreenValid) {
        for (TerminalLine& line : m_plainScreen) {
            if (skip > 0)
                --skip;
            else
                pushScrollback(std::move(line));
        }
    } else {
        std::vector<VTermScreenCell> cells(static_cast<std::size_t>(m_columns));
        for (int row = 0; row < m_rows - 1; ++row) {
            if (skip > 0) {
                --skip;
                continue;
            }
            for (int column = 0; column < m_columns; ++column)
                vterm_screen_get_cell(m_screen, VTermPos{row, column}, &cells[std::size_t(column)]);
            pushScrollback(lineFromCells(cells.data(), m_columns));
        }
    }
    // Row `row` of a line of `characters` at `offset` into `line`.
    const auto fillRow = [&](TerminalLine& line, std::size_t offset, std::size_t characters, std::size_t row) {
        fillPlainRow(line, data + offset, characters, row);
    };
    const auto rowText = [&](std::size_t offset, std::size_t characters, std::size_t row) {
        TerminalLine line;
        fillRow(line, offset, characters, row);
        return line;
    };
    const auto pushRows = [&](std::size_t offset, std::size_t characters, std::size_t rows) {
        for (std::size_t row = 0; row < rows; ++row) {
            if (skip > 0) {
                --skip;
                continue;
            }
            fillRow(newScrollbackRow(), offset, characters, row);
        }
    };
    for (std::size_t index = first; index < split; ++index) {
        const auto& line = m_plainLines[index];
        const std::size_t rows = rowsOf(line.second);
        if (skip >= rows) {
            skip -= rows;
            continue;
        }
        pushRows(line.first, line.second, rows);
    }
    const auto& splitLine = m_plainLines[split];
    pushRows(splitLine.first, splitLine.second, splitRowsGone);

    // A blank screen, then the rows that stay, written the ordinary way
    // (once the screen is needed). They end with a line end: the cursor is
    // at the start of the bottom row.
    const std::size_t tail = splitLine.first + splitRowsGone * std::size_t(m_columns);
    m_screenText.assign(data + tail, bytesTaken - tail);
    m_emulatorBehind = true;
    m_cursor.row = m_rows - 1;
    m_cursor.column = 0;
    m_damaged = true;

    // Remember the rows left above the cursor for the next fast write.
    m_plainScreen.clear();
    for (std::size_t row = splitRowsGone; row < rowsOf(splitLine.second); ++row)
        m_plainScreen.push_back(rowText(splitLine.first, splitLine.second, row));
    for (std::size_t index = split + 1; index < m_plainLines.size(); ++index) {
        const auto& line = m_plainLines[index];
        for (std::size_t row = 0; row < rowsOf(line.second); ++row)
            m_plainScreen.push_back(rowText(line.first, line.second, row));
    }
    m_plainScreenValid = m_plainScreen.size() == std::size_t(m_rows) - 1;
    m_plainTail.clear();
    if (!m_plainScreenValid)
        catchUpEmulator();
    return bytesTaken;
}

std::size_t TerminalScreen::scrollPlainScreen(const char* data, std::size_t newRows)
{
    // The screen's rows above the cursor, then the new lines' rows: the
    // oldest leave for the scrollback, the newest rows - 1 stay.
    const std::size_t keptRows = m_plainScreen.size();
    const std::size_t screenRowsGone = std::min(newRows, keptRows);
    for (std::size_t row = 0; row < screenRowsGone; ++row)
        pushScrollback(std::move(m_plainScreen[row]));
    m_plainScreen.erase(m_plainScreen.begin(), m_plainScreen.begin() + std::ptrdiff_t(screenRowsGone));
    std::size_t textRowsGone = newRows > keptRows ? newRows - keptRows : 0;
    for (const auto& [offset, characters] : m_plainLines) {
        const std::size_t rows = plainRowsOf(characters);
        for (std::size_t row = 0; row < rows; ++row) {
            if (textRowsGone > 0) {
                --textRowsGone;
                fillPlainRow(newScrollbackRow(), data + offset, characters, row);
            } else {
                fillPlainRow(m_plainScreen.emplace_back(), data + offset, characters, row);
            }
        }
    }
    // The emulator is given the rows when the screen is next looked at.
    m_screenText.clear();
    for (const TerminalLine& line : m_plainScreen) {
        m_screenText += line.plain;
        m_screenText += "\r\n";
    }
    m_emulatorBehind = true;
    m_plainTail.clear();
    m_cursor.row = m_rows - 1;
    m_cursor.column = 0;
    m_damaged = true;
    const auto& last = m_plainLines.back();
    return last.first + last.second + 2;
}

void TerminalScreen::fillPlainRow(TerminalLine& line, const char* text, std::size_t characters, std::size_t row) const
{
    const std::size_t start = row * std::size_t(m_columns);
    std::size_t count = std::min(std::size_t(m_columns), characters - std::min(characters, start));
    while (count > 0 && text[start + count - 1] == ' ')
        --count;
    line.plain.assign(text + start, count);
}

void TerminalScreen::catchUpEmulator() const
{
    if (!m_emulatorBehind)
        return;
    m_emulatorBehind = false;
    static constexpr char clear[] = "\x1b[H\x1b[2J";
    vterm_input_write(m_vterm, clear, sizeof clear - 1);
    vterm_input_write(m_vterm, m_screenText.data(), m_screenText.size());
    m_screenText.clear();
    vterm_screen_flush_damage(m_screen);
}

TerminalLine& TerminalScreen::newScrollbackRow()
{
    m_damaged = true;
    if (m_scrollback.limit() <= 0) {
        ++m_droppedLines;
        m_discardedRow.clear();
        return m_discardedRow;
    }
    bool dropped = false;
    TerminalLine& line = m_scrollback.pushSlot(dropped);
    if (dropped)
        ++m_droppedLines;
    return line;
}

void TerminalScreen::pushScrollback(TerminalLine line)
{
    newScrollbackRow() = std::move(line);
}

QRgb TerminalScreen::rgbOf(VTermColor color) const
{
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx >= 16) {
        if (m_programPaletteSet.test(color.indexed.idx))
            return m_programPalette[color.indexed.idx];
        return extendedColor(color.indexed.idx);
    }
    vterm_screen_convert_color_to_rgb(m_screen, &color);
    return qRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

TerminalLine TerminalScreen::lineFromCells(const VTermScreenCell* cells, int count) const
{
    TerminalLine line;
    if (count > 0 && cells[0].attrs.dwl) {
        line.size = cells[0].attrs.dhl == 1 ? TerminalLine::Size::doubleHeightTop
            : cells[0].attrs.dhl == 2       ? TerminalLine::Size::doubleHeightBottom
                                            : TerminalLine::Size::doubleWidth;
    }
    // libvterm hands out cells with the whole screen's reverse video applied;
    // a cell keeps only its own.
    const auto reversed = [this](const VTermScreenCell& cell) { return (cell.attrs.reverse != 0) != m_reverseScreen; };
    int used = count;
    const auto isBlank = [&](const VTermScreenCell& cell) {
        return cell.chars[0] == 0 && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) && !reversed(cell) && !cell.attrs.underline
            && !cell.attrs.strike;
    };
    while (used > 0 && isBlank(cells[used - 1]))
        --used;
    bool plain = true;
    for (int index = 0; index < used && plain; ++index) {
        const VTermScreenCell& cell = cells[index];
        const uint32_t character = cell.chars[0];
        plain = (character == 0 || (character >= 0x20 && character < 0x7f)) && cell.chars[1] == 0 && cell.width == 1
            && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) && !cell.attrs.bold
            && !cell.attrs.italic && !cell.attrs.underline && !reversed(cell) && !cell.attrs.strike
            && cell.attrs.font == 0;
    }
    if (plain) {
        line.plain.resize(std::size_t(used));
        for (int index = 0; index < used; ++index)
            line.plain[std::size_t(index)] = cells[index].chars[0] == 0 ? ' ' : char(cells[index].chars[0]);
        return line;
    }
    line.cells.reserve(std::size_t(used));
    for (int index = 0; index < used; ++index) {
        const VTermScreenCell& source = cells[index];
        TerminalLine::Cell cell;
        cell.start = quint16(line.text.size());
        for (int part = 0; part < VTERM_MAX_CHARS_PER_CELL && source.chars[part] != 0; ++part) {
            const char32_t character = source.chars[part];
            if (character > 0x10ffff)
                break;
            line.text += QString::fromUcs4(&character, 1);
        }
        cell.length = quint8(line.text.size() - cell.start);
        cell.width = quint8(std::clamp(int(source.width), 1, 2));
        TerminalCellStyle& style = cell.style;
        style.flags = 0;
        VTermColor foreground = source.fg;
        VTermColor background = source.bg;
        if (VTERM_COLOR_IS_DEFAULT_FG(&foreground)) {
            style.flags |= TerminalCellStyle::defaultForeground;
        } else {
            if (VTERM_COLOR_IS_INDEXED(&foreground) && foreground.indexed.idx < 16) {
                style.flags |= TerminalCellStyle::paletteForeground;
                style.foregroundIndex = foreground.indexed.idx;
            }
            style.foreground = rgbOf(foreground);
        }
        if (VTERM_COLOR_IS_DEFAULT_BG(&background)) {
            style.flags |= TerminalCellStyle::defaultBackground;
        } else {
            if (VTERM_COLOR_IS_INDEXED(&background) && background.indexed.idx < 16) {
                style.flags |= TerminalCellStyle::paletteBackground;
                style.backgroundIndex = background.indexed.idx;
            }
            style.background = rgbOf(background);
        }
        if (source.attrs.bold)
            style.flags |= TerminalCellStyle::bold;
        if (source.attrs.italic)
            style.flags |= TerminalCellStyle::italic;
        if (source.attrs.underline)
            style.flags |= TerminalCellStyle::underline;
        if (reversed(source))
            style.flags |= TerminalCellStyle::reverse;
        if (source.attrs.strike)
            style.flags |= TerminalCellStyle::strike;
        // The guard keeps faint and concealed text in the pen's font number.
        if (source.attrs.font & 1)
            style.flags |= TerminalCellStyle::faint;
        if (source.attrs.font & 2)
            style.flags |= TerminalCellStyle::concealed;
        line.cells.push_back(cell);
        // The right half of a wide character is part of this cell.
        if (cell.width == 2)
            ++index;
    }
    return line;
}

TerminalLine TerminalScreen::screenLine(int row) const
{
    catchUpEmulator();
    std::vector<VTermScreenCell> cells(static_cast<std::size_t>(m_columns));
    for (int column = 0; column < m_columns; ++column)
        vterm_screen_get_cell(m_screen, VTermPos{row, column}, &cells[std::size_t(column)]);
    return lineFromCells(cells.data(), m_columns);
}

bool TerminalScreen::wantsEveryMotion() const
{
    return m_mouseMode == VTERM_PROP_MOUSE_MOVE;
}

void TerminalScreen::resize(int rows, int columns)
{
    rows = std::max(rows, minimumRows);
    columns = std::max(columns, minimumColumns);
    if (rows == m_rows && columns == m_columns)
        return;
    catchUpEmulator();
    const bool fewerRows = rows < m_rows;
    m_rows = rows;
    m_columns = columns;
    m_guardCarry.rows = rows;
    m_guardCarry.columns = columns;
    m_guardCarry.wrapBroken = true;
    m_wrapPending = false;
    m_plainScreenValid = false;
    vterm_set_size(m_vterm, rows, columns);
    if (fewerRows)
        resetScrollRegion();
    vterm_screen_flush_damage(m_screen);
    m_damaged = true;
}

void TerminalScreen::resetScrollRegion()
{
    // libvterm brings only the bottom of a scroll region inside a screen
    // with fewer rows: a region that began below the new bottom would end
    // before it starts, and the next scroll inside it moves rows of negative
    // size. So a smaller screen loses its scroll region (as xterm's does on
    // any resize); the cursor stays where it is.
    VTermPos cursor;
    vterm_state_get_cursorpos(m_state, &cursor);
    std::string reset;
    if (m_guardCarry.parser != EmulatorInputGuard::Carry::Parser::text) {
        // The program's sequence cut off by the resize is cancelled.
        reset += '\x18';
        m_guardCarry.parser = EmulatorInputGuard::Carry::Parser::text;
        m_guardCarry.discarding = false;
    }
    reset += "\x1b[r\x1b[" + std::to_string(std::min(cursor.row, m_rows - 1) + 1) + ';'
        + std::to_string(std::min(cursor.col, m_columns - 1) + 1) + 'H';
    vterm_input_write(m_vterm, reset.data(), reset.size());
    m_guardCarry.regionTop = 0;
    m_guardCarry.regionBottom = -1;
}

void TerminalScreen::setScrollbackLimit(int lines)
{
    m_droppedLines += qint64(m_scrollback.setLimit(lines));
}

void TerminalScreen::clearScrollback()
{
    m_droppedLines += qint64(m_scrollback.size());
    m_scrollback.clear();
    m_damaged = true;
}

void TerminalScreen::setColors(const QColor& foreground, const QColor& background, const std::vector<QColor>& palette,
    const QColor& cursor)
{
    m_foreground = foreground;
    m_background = background;
    m_cursorColor = cursor.isValid() ? cursor : foreground;
    m_palette.assign(palette.begin(), palette.begin() + std::ptrdiff_t(std::min<std::size_t>(palette.size(), 16)));
    applyColors();
}

void TerminalScreen::applyColors()
{
    catchUpEmulator();
    const VTermColor fg = vtermColor(foreground());
    const VTermColor bg = vtermColor(background());
    vterm_state_set_default_colors(m_state, &fg, &bg);
    for (std::size_t index = 0; index < 16; ++index) {
        if (m_programPaletteSet.test(index)) {
            VTermColor color = vtermColor(QColor::fromRgb(m_programPalette[index]));
            vterm_state_set_palette_color(m_state, int(index), &color);
        } else if (index < m_palette.size()) {
            VTermColor color = vtermColor(m_palette[index]);
            vterm_state_set_palette_color(m_state, int(index), &color);
        }
    }
    m_damaged = true;
}

void TerminalScreen::sendKey(int vtermKey, int modifiers)
{
    vterm_keyboard_key(m_vterm, VTermKey(vtermKey), VTermModifier(modifiers));
}

void TerminalScreen::sendCharacter(char32_t character, int modifiers)
{
    vterm_keyboard_unichar(m_vterm, uint32_t(character), VTermModifier(modifiers));
}

void TerminalScreen::sendMouse(int row, int column, int button, bool pressed, int modifiers)
{
    vterm_mouse_move(m_vterm, row, column, VTermModifier(modifiers));
    vterm_mouse_button(m_vterm, button, pressed, VTermModifier(modifiers));
}

void TerminalScreen::sendMouseMove(int row, int column, int modifiers)
{
    vterm_mouse_move(m_vterm, row, column, VTermModifier(modifiers));
}

void TerminalScreen::sendPaste(const QString& text)
{
    sendPaste(QByteArrayView(text.toUtf8()));
}

void TerminalScreen::sendPaste(QByteArrayView utf8)
{
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype index = 0; index < utf8.size(); ++index) {
        const auto c = static_cast<unsigned char>(utf8[index]);
        if (c == '\r') {
            bytes += '\r';
            if (index + 1 < utf8.size() && utf8[index + 1] == '\n')
                ++index;
        } else if (c == '\n') {
            bytes += '\r';
        } else if (c == '\t') {
            bytes += '\t';
        } else if (c < 0x20 || c == 0x7f) {
            // Escape and every other control: nothing a paste may carry.
        } else if (c == 0xc2 && index + 1 < utf8.size() && static_cast<unsigned char>(utf8[index + 1]) >= 0x80
            && static_cast<unsigned char>(utf8[index + 1]) < 0xa0) {
            ++index; // a C1 control
        } else {
            bytes += char(c);
        }
    }
    if (bytes.isEmpty())
        return;
    vterm_keyboard_start_paste(m_vterm);
    if (onOutput)
        onOutput(bytes.constData(), std::size_t(bytes.size()));
    vterm_keyboard_end_paste(m_vterm);
}

void TerminalScreen::titleChanged(const QString& title)
{
    if (onTitle)
        onTitle(title);
}

void TerminalScreen::directoryReported(const QString& report)
{
    if (onDirectoryReport)
        onDirectoryReport(report);
}

void TerminalScreen::scrollbackCleared()
{
    clearScrollback();
}

void TerminalScreen::colorCommand(int command, const std::string& text, const char* terminator)
{
    // Each command may name several colours: a question ("?") is answered
    // at once, in order; a colour a program names is taken up; one it
    // names wrongly is passed over.
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto paletteIndex = [](const std::string& number) {
        int index = -1;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
        return error == std::errc() && end == number.data() + number.size() && index >= 0 && index < 256 ? index : -1;
    };
    bool changed = false;
    switch (command) {
    case 4:
        // Pairs of a colour's number and its colour.
        for (std::size_t field = 0; field + 1 < fields.size(); field += 2) {
            const int index = paletteIndex(fields[field]);
            if (index < 0)
                continue;
            if (fields[field + 1] == "?") {
                answerColor(4, index, terminator);
            } else if (const std::optional<QColor> color = TerminalColorSpec::parse(fields[field + 1])) {
                m_programPalette[std::size_t(index)] = color->rgb();
                m_programPaletteSet.set(std::size_t(index));
                changed = true;
            }
        }
        break;
    case 104:
        // The colours named, or all of them.
        if (text.empty()) {
            changed = m_programPaletteSet.any();
            m_programPaletteSet.reset();
            break;
        }
        for (const std::string& field : fields) {
            if (const int index = paletteIndex(field); index >= 0 && m_programPaletteSet.test(std::size_t(index))) {
                m_programPaletteSet.reset(std::size_t(index));
                changed = true;
            }
        }
        break;
    case 110:
    case 111:
    case 112: {
        std::optional<QColor>& color = command == 110 ? m_programForeground
            : command == 111                          ? m_programBackground
                                                      : m_programCursor;
        changed = color.has_value();
        color.reset();
        break;
    }
    default:
        // OSC 10 names the foreground, and each further field the next
        // colour: the background, then the cursor's.
        for (std::size_t field = 0; field < fields.size(); ++field) {
            const int which = command + int(field);
            if (which > 12)
                break;
            if (fields[field] == "?") {
                answerColor(which, 0, terminator);
            } else if (const std::optional<QColor> color = TerminalColorSpec::parse(fields[field])) {
                (which == 10 ? m_programForeground : which == 11 ? m_programBackground : m_programCursor) = *color;
                changed = true;
            }
        }
        break;
    }
    if (changed)
        applyColors();
}

void TerminalScreen::resetRequested(bool full)
{
    // A soft reset gives back the palette; a full reset every colour.
    const bool changed = m_programPaletteSet.any()
        || (full && (m_programForeground || m_programBackground || m_programCursor));
    m_programPaletteSet.reset();
    if (full) {
        m_programForeground.reset();
        m_programBackground.reset();
        m_programCursor.reset();
    }
    if (changed)
        applyColors();
}

void TerminalScreen::parametersRequested(int kind)
{
    // No parity, 8 bits, 38400 baud both ways, a clock multiplier of 1 and
    // no option flags; a report of kind 0 may come unasked, of kind 1 only
    // when asked.
    const std::string answer = "\x1b[" + std::to_string(kind + 2) + ";1;1;128;128;1;0x";
    if (onOutput)
        onOutput(answer.data(), answer.size());
}

QColor TerminalScreen::reportedColor(int command, int index) const
{
    if (command == 10)
        return foreground().isValid() ? foreground() : QColor(Qt::black);
    if (command == 11)
        return background().isValid() ? background() : QColor(Qt::white);
    if (command == 12)
        return cursorColor().isValid() ? cursorColor() : QColor(Qt::black);
    if (m_programPaletteSet.test(std::size_t(index)))
        return QColor::fromRgb(m_programPalette[std::size_t(index)]);
    if (std::size_t(index) < m_palette.size())
        return m_palette[std::size_t(index)];
    VTermColor color;
    vterm_color_indexed(&color, uint8_t(index));
    return QColor::fromRgb(rgbOf(color));
}

void TerminalScreen::answerColor(int command, int index, const char* terminator)
{
    std::string answer = "\x1b]" + std::to_string(command) + ';';
    if (command == 4)
        answer += std::to_string(index) + ';';
    answer += TerminalColorSpec::format(reportedColor(command, index));
    answer += terminator;
    if (onOutput)
        onOutput(answer.data(), answer.size());
}

int TerminalScreen::onDamage(VTermRect, void* user)
{
    static_cast<TerminalScreen*>(user)->m_damaged = true;
    return 1;
}

int TerminalScreen::onMoveCursor(VTermPos position, VTermPos, int visible, void* user)
{
    auto* self = static_cast<TerminalScreen*>(user);
    self->m_cursor.row = position.row;
    self->m_cursor.column = position.col;
    self->m_cursor.visible = visible != 0;
    self->m_damaged = true;
    return 1;
}

int TerminalScreen::onTermProp(VTermProp property, VTermValue* value, void* user)
{
    auto* self = static_cast<TerminalScreen*>(user);
    switch (property) {
    case VTERM_PROP_CURSORVISIBLE:
        self->m_cursor.visible = value->boolean != 0;
        break;
    case VTERM_PROP_ALTSCREEN:
        self->m_alternateScreen = value->boolean != 0;
        break;
    case VTERM_PROP_REVERSE:
        self->m_reverseScreen = value->boolean != 0;
        break;
    case VTERM_PROP_MOUSE:
        self->m_mouseMode = value->number;
        break;
    default:
        break;
    }
    self->m_damaged = true;
    return 1;
}

int TerminalScreen::onBellCallback(void* user)
{
    auto* self = static_cast<TerminalScreen*>(user);
    if (self->onBell)
        self->onBell();
    return 1;
}

int TerminalScreen::onPushLine(int columns, const VTermScreenCell* cells, void* user)
{
    auto* self = static_cast<TerminalScreen*>(user);
    if (self->m_scrollback.limit() > 0)
        self->pushScrollback(self->lineFromCells(cells, columns));
    else
        ++self->m_droppedLines;
    return 1;
}

int TerminalScreen::onPopLine(int columns, VTermScreenCell* cells, void* user)
{
    // A taller screen takes back the newest scrollback rows.
    auto* self = static_cast<TerminalScreen*>(user);
    if (self->m_scrollback.empty())
        return 0;
    const TerminalLine line = self->m_scrollback.takeBack();
    VTermColor foreground;
    VTermColor background;
    vterm_state_get_default_colors(self->m_state, &foreground, &background);
    int column = 0;
    const auto blankCell = [&](VTermScreenCell& cell) {
        std::memset(&cell, 0, sizeof cell);
        cell.width = 1;
        cell.fg = foreground;
        cell.bg = background;
        cell.fg.type = VTermColorType(cell.fg.type | VTERM_COLOR_DEFAULT_FG);
        cell.bg.type = VTermColorType(cell.bg.type | VTERM_COLOR_DEFAULT_BG);
    };
    const auto lineSize = [&](VTermScreenCell& cell) {
        cell.attrs.dwl = line.size != TerminalLine::Size::single;
        cell.attrs.dhl = line.size == TerminalLine::Size::doubleHeightTop ? 1
            : line.size == TerminalLine::Size::doubleHeightBottom      ? 2
                                                                        : 0;
    };
    if (line.isPlain()) {
        for (; column < columns && std::size_t(column) < line.plain.size(); ++column) {
            blankCell(cells[column]);
            cells[column].chars[0] = uint32_t(uint8_t(line.plain[std::size_t(column)]));
        }
    } else {
        for (const TerminalLine::Cell& source : line.cells) {
            if (column + source.width > columns)
                break;
            VTermScreenCell& cell = cells[column];
            blankCell(cell);
            const QList<uint> characters = QStringView(line.text).mid(source.start, source.length).toUcs4();
            for (qsizetype part = 0; part < std::min<qsizetype>(characters.size(), VTERM_MAX_CHARS_PER_CELL); ++part)
                cell.chars[part] = characters[part];
            cell.width = char(source.width);
            const TerminalCellStyle& style = source.style;
            // A colour of the palette stays one, and follows the palette.
            if (style.flags & TerminalCellStyle::paletteForeground)
                vterm_color_indexed(&cell.fg, style.foregroundIndex);
            else if (!(style.flags & TerminalCellStyle::defaultForeground))
                vterm_color_rgb(&cell.fg, uint8_t(qRed(style.foreground)), uint8_t(qGreen(style.foreground)),
                    uint8_t(qBlue(style.foreground)));
            if (style.flags & TerminalCellStyle::paletteBackground)
                vterm_color_indexed(&cell.bg, style.backgroundIndex);
            else if (!(style.flags & TerminalCellStyle::defaultBackground))
                vterm_color_rgb(&cell.bg, uint8_t(qRed(style.background)), uint8_t(qGreen(style.background)),
                    uint8_t(qBlue(style.background)));
            cell.attrs.bold = (style.flags & TerminalCellStyle::bold) ? 1 : 0;
            cell.attrs.italic = (style.flags & TerminalCellStyle::italic) ? 1 : 0;
            cell.attrs.underline = (style.flags & TerminalCellStyle::underline) ? 1 : 0;
            cell.attrs.reverse = (style.flags & TerminalCellStyle::reverse) ? 1 : 0;
            cell.attrs.strike = (style.flags & TerminalCellStyle::strike) ? 1 : 0;
            cell.attrs.font = ((style.flags & TerminalCellStyle::faint) ? 1 : 0)
                | ((style.flags & TerminalCellStyle::concealed) ? 2 : 0);
            column += source.width;
            if (source.width == 2 && column - 1 < columns) {
                blankCell(cells[column - 1]);
            }
        }
    }
    for (; column < columns; ++column)
        blankCell(cells[column]);
    for (column = 0; column < columns; ++column)
        lineSize(cells[column]);
    self->m_damaged = true;
    return 1;
}

void TerminalScreen::onOutputCallback(const char* data, std::size_t length, void* user)
{
    auto* self = static_cast<TerminalScreen*>(user);
    // A cursor position report is turned round to count from the origin the
    // program chose. Reports are waited for only while the program's output
    // is written (the list is emptied after each write): a key's encoding,
    // Shift+F3's say, can look like one.
    auto& reports = self->m_guardCarry.cursorReports;
    if (!reports.empty()
        && EmulatorInputGuard::correctCursorReport(std::string_view(data, length), reports.front(), self->m_answer)) {
        reports.erase(reports.begin());
        data = self->m_answer.data();
        length = self->m_answer.size();
    } else if (EmulatorInputGuard::correctStatusString(std::string_view(data, length), self->m_answer)) {
        data = self->m_answer.data();
        length = self->m_answer.size();
    }
    if (self->onOutput)
        self->onOutput(data, length);
}

} // namespace morwick

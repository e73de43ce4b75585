// A program's output, as random bytes and escape sequences split into
// random reads, through the terminal's own screen (output filter, guard and
// libvterm set up as the terminal view has them), between resizes, changes
// of the scrollback's size, keys and mouse reports, and the screen being
// read. No output may crash it, and the cursor stays on the screen.

#include "terminal/TerminalScreen.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QColor>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace morwick;

namespace {

void readScreen(const TerminalScreen& screen)
{
    for (int row = 0; row < screen.rows(); ++row)
        (void)screen.screenLine(row);
    const TerminalScreen::Cursor cursor = screen.cursor();
    if (cursor.row < 0 || cursor.row >= screen.rows() || cursor.column < 0 || cursor.column >= screen.columns())
        std::abort(); // the emulator lost its cursor
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    TerminalScreen screen(input.ConsumeIntegralInRange(1, 40), input.ConsumeIntegralInRange(1, 120));
    std::size_t answered = 0;
    screen.onOutput = [&](const char*, std::size_t length) { answered += length; };
    screen.setScrollbackLimit(input.ConsumeIntegralInRange(0, 50));
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 15)) {
        case 0:
            screen.resize(input.ConsumeIntegralInRange(1, 40), input.ConsumeIntegralInRange(1, 120));
            break;
        case 1:
            readScreen(screen);
            break;
        case 2:
            screen.setScrollbackLimit(input.ConsumeIntegralInRange(0, 50));
            break;
        case 3:
            screen.sendKey(input.ConsumeIntegralInRange(0, int(VTERM_KEY_MAX)), input.ConsumeIntegralInRange(0, 7));
            break;
        case 4:
            screen.sendCharacter(input.ConsumeIntegralInRange<char32_t>(0, 0x10ffff), input.ConsumeIntegralInRange(0, 7));
            break;
        case 5:
            screen.sendMouse(input.ConsumeIntegralInRange(0, screen.rows() - 1),
                input.ConsumeIntegralInRange(0, screen.columns() - 1), input.ConsumeIntegralInRange(1, 5),
                input.ConsumeBool(), input.ConsumeIntegralInRange(0, 7));
            break;
        case 6: {
            const std::string bytes = input.ConsumeRandomLengthString(256);
            screen.feed(QByteArray(bytes.data(), qsizetype(bytes.size())));
            break;
        }
        case 7:
            screen.clearScrollback();
            break;
        default: {
            // Most of the time: a read of output.
            const std::string bytes = input.ConsumeRandomLengthString(4096);
            screen.receive(bytes.data(), bytes.size());
            break;
        }
        }
    }
    readScreen(screen);
    (void)screen.takeDamage();
    (void)answered;
    return 0;
}

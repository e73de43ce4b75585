/*
 * Maps action names to font size commands and works out the size each one gives. perform reads the
 * stored size of the editor or the terminal, passes it through next and hands the result to the
 * matching setter. A stored 0 stands for no size set.
 */
#include "core/FontSizeRule.h"

#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "platform/commands/ActionName.h"

#include <algorithm>

namespace morwick::FontSizeRule {

namespace {

constexpr double defaultSize = 13;
constexpr double smallestSize = 8;
constexpr double largestSize = 72;

} // namespace

std::optional<Command> command(const QString& action)
{
    if (action == ActionName::increaseFontSize)
        return Command::increase;
    if (action == ActionName::decreaseFontSize)
        return Command::decrease;
    if (action == ActionName::resetFontSize)
        return Command::reset;
    return std::nullopt;
}

double next(Command command, double stored)
{
    if (command == Command::reset)
        return defaultSize;
    const double step = command == Command::increase ? 1 : -1;
    // With nothing stored the step starts from the default, giving 14 or 12.
    if (stored == 0)
        return defaultSize + step;
    // The stored size is brought into range before the step, so decreasing 100 gives 71, not 99.
    return std::clamp(stored, smallestSize, largestSize) + step;
}

void perform(Command command, Target target)
{
    const QLatin1String key = target == Target::terminal ? AppSettings::terminalFontSizeKey : AppSettings::fontSizeKey;
    // Reset does not look at the stored size.
    const double stored = command == Command::reset ? 0 : Defaults::store().doubleValue(key, 0);
    const double size = next(command, stored);
    if (target == Target::terminal)
        AppSettings::setTerminalFontSize(size);
    else
        AppSettings::setFontSize(size);
}

} // namespace morwick::FontSizeRule

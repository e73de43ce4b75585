#pragma once

#include <QString>

#include <optional>

namespace morwick {

// The font-size commands: one step larger or smaller, or back to the
// default 13. They change the editor's text size, or the terminals' while a
// terminal has the focus.
namespace FontSizeRule {

enum class Command { increase, decrease, reset };
enum class Target { editor, terminal };

// The command an action sends ("increaseFontSize:", "decreaseFontSize:",
// "resetFontSize:"), or none.
std::optional<Command> command(const QString& action);

// The size the command gives a stored size (0: never set, which stands for
// 13). A stored size out of range is brought back first; the setting's own
// clamp to 8…72 comes after.
double next(Command command, double stored);

// Steps the target's setting; nothing is stored or announced when the
// clamped result is the size already in effect.
void perform(Command command, Target target);

} // namespace FontSizeRule

} // namespace morwick

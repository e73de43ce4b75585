#pragma once

#include <QColor>

#include <optional>
#include <string>
#include <string_view>

namespace morwick {

// Colours as programs write them to a terminal, in the forms of the X
// window system: rgb:R/G/B (one to four hex digits a channel, scaled),
// #RGB to #RRRRGGGGBBBB (the digits are the channel's high ones),
// rgbi:R/G/B (numbers from 0 to 1) and the usual colour names.
namespace TerminalColorSpec {

// The colour `spec` names; none for a spec that names none.
std::optional<QColor> parse(std::string_view spec);

// `color` as a terminal answers a question for it: rgb:RRRR/GGGG/BBBB.
std::string format(const QColor& color);

} // namespace TerminalColorSpec

} // namespace morwick

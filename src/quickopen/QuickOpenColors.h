#pragma once

#include "core/DynamicColor.h"

namespace morwick {

// The text colours of every overlay list (quick open, the command palette,
// the vault switcher) and of the find-in-folder rows: the primary line, its
// matched characters, the secondary line (and message rows) and its matched
// characters. Made once, resolved for the appearance when drawn.
namespace QuickOpenColors {

const DynamicColor& name();
const DynamicColor& nameMatch();
const DynamicColor& path();
const DynamicColor& pathMatch();

} // namespace QuickOpenColors

} // namespace morwick

#pragma once

class QCheckBox;

namespace morwick {

// The look of the "Replace" checkbox that shows a find bar's replace row.
namespace ReplaceDisclosure {

// Small, its title in the chrome font at 11.5 points (medium) in the
// secondary label colour.
void style(QCheckBox* button);

} // namespace ReplaceDisclosure

} // namespace morwick

#pragma once

class QLabel;

namespace morwick {

class DynamicColor;

// Draws the label's text in the colour of the appearance shown now.
void setLabelColor(QLabel* label, const DynamicColor& color);

} // namespace morwick

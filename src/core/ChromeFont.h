#pragma once

#include <QFont>

namespace morwick {

// The system font of the window chrome at a size in points as the chrome
// metrics give them. Chrome lengths are logical pixels, so a chrome size is
// made a pixel size too (through the screen's logical resolution): a 12.5
// point title then sits in a 36-pixel tab bar in the proportions the chrome
// was drawn for, whatever the desktop's resolution setting.
namespace ChromeFont {

QFont system(double size, QFont::Weight weight = QFont::Normal);
// The font of changing numbers (the caret readout). Qt 6.4 cannot ask a
// font for tabular figures; the usual desktop interface fonts draw their
// digits at one width already, so this is the system font.
QFont monospacedDigits(double size, QFont::Weight weight = QFont::Normal);

} // namespace ChromeFont

} // namespace morwick

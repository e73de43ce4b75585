#pragma once

#include <QIcon>

namespace morwick {

// The application's icon for its windows, made from pixels rendered from
// the icon's drawing when the application was built (the sizes the window
// system is given), so that no drawing is parsed or rendered at launch.
class ApplicationIcon final {
public:
    // The sizes the icon is made of, in pixels.
    static QList<int> sides();
    // The icon; the drawing itself if the rendered pixels are missing.
    static QIcon window();
};

} // namespace morwick

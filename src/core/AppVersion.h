#pragma once

#include <QString>

namespace morwick {

// The one version of this build: the short version of the project and a build
// number, both fixed when the program is built. Everything that shows or sends
// the version reads it here.
namespace AppVersion {

// The project's version ("0.1.0" when the build gives none).
QString shortVersion();
// The build number ("1" when the build gives none).
QString buildNumber();
// The short version, a blank and the build number in parentheses: "0.1.0 (1)".
QString displayText();

} // namespace AppVersion

} // namespace morwick

#pragma once

#include <QStringList>

#include <functional>

namespace morwick {

// Whether the system's media stack can build a player. Qt's GStreamer
// backend makes its pipeline from GStreamer elements without checking that
// they exist, and a missing one (a machine with only GStreamer's core
// elements) brings the process down while the player is built. So the
// elements it makes are looked up first, and without them no player is made.
namespace MediaBackend {

// Says whether the element factory of that name is installed.
using ElementLookup = std::function<bool(const QString& element)>;

// The elements the backend makes for a player of a sound (and, with a
// picture, of a video as well), in a fixed order.
QStringList neededElements(bool hasPicture);

// The needed elements that `present` does not find, in the order above;
// empty when a player can be built.
QStringList missingElements(bool hasPicture, const ElementLookup& present);

// The sentence shown in place of a player that cannot be built, naming the
// first few missing elements.
QString reason(const QStringList& missing);

} // namespace MediaBackend

} // namespace morwick

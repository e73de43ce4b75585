#pragma once

namespace morwick {

// How tall the docked terminal drawer may be. The editor keeps at least 120
// points above the drawer, but a column too low for that still gives the
// drawer its minimum height. Dragging the drawer's edge snaps to the height
// it had when the drag started and to the default height, within 12 points.
// Stateless; heights in points.
namespace DrawerHeightRule {

// The editor keeps this much above the drawer (not scaled).
inline constexpr double editorReserve = 120;
// How close a dragged height must come to a snap target.
inline constexpr double snapDistance = 12;
inline constexpr double ceiling = 800;

// The drawer limit L = max(m, H − s − 120) in a column of height H with a
// status bar of height s and a minimum drawer height m.
double limit(double columnHeight, double statusBarHeight, double minimum);

// The drawer height for a requested height h: the default for h ≤ 0,
// otherwise h kept within m…800; then at most the limit.
double resolved(double requested, double minimum, double defaultHeight, double limit);

// The height a drag that proposes `proposed` (started at `start`) lands on:
// the nearer of the two snap targets (start and default, each kept within
// m…L) when one lies within 12 points, the smaller on a tie, else the
// proposal; always within m…L. A proposal that is not a number gives m.
double snapped(double proposed, double start, double minimum, double defaultHeight, double limit);

} // namespace DrawerHeightRule

} // namespace morwick

/*
 * Paints small line icons by name. A name is looked up in a constant table of drawing functions;
 * the entry point sets the pen, clears the brush, works out the stroke width from the box and
 * hands all this to the function found. The drawing functions give their geometry as fractions of
 * the box, which two helpers turn into painter coordinates. They rely on the pen and brush set
 * before the call, and those that change either put them back.
 */
#include "core/SystemSymbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

namespace morwick {

namespace {

// Every symbol draws in a unit square (0…1 both ways, y down) scaled to its
// box; `stroke` is the pen width in box units.
using Drawer = std::function<void(QPainter&, const QRectF&, double stroke)>;

// Scales each axis by its own side: in a box at (10, 20) of 40 by 40, (0.5, 0.25) becomes (30,
// 30). A box that is not square stretches the shape.
QPointF at(const QRectF& r, double x, double y)
{
    return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
}

QRectF part(const QRectF& r, double x, double y, double w, double h)
{
    // Here w and h are sizes as fractions of the box, not a second corner.
    return QRectF(at(r, x, y), QSizeF(w * r.width(), h * r.height()));
}

// A closed shape through points of the unit square, filled in the pen's
// colour (and outlined with `outline` of the box's width, rounding corners).
void fillShape(QPainter& p, const QRectF& r, std::initializer_list<QPointF> points, double outline = 0)
{
    QPainterPath shape;
    for (const QPointF& point : points) {
        if (shape.elementCount() == 0)
            shape.moveTo(at(r, point.x(), point.y()));
        else
            shape.lineTo(at(r, point.x(), point.y()));
    }
    shape.closeSubpath();
    // Read before the pen is replaced below, since the fill takes over its colour.
    const QColor color = p.pen().color();
    p.save();
    // The outline straddles the edge: 0.04 of a box 50 wide is a pen of 2, which makes the shape
    // grow by 1 on each side.
    if (outline > 0)
        p.setPen(QPen(color, r.width() * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(shape);
    // Callers go on with their own pen, as "pin" does when it draws the needle after the head.
    p.restore();
}

// A pen paints half its width on either side of a line, so the rectangle moves in by half a
// stroke. The outer edge then stays at 0.06 and 0.94 across and 0.16 and 0.84 down at any weight,
// where the dividers of the split symbols end.
void roundedFrame(QPainter& p, const QRectF& r, double stroke)
{
    const QRectF frame = part(r, 0.06, 0.16, 0.88, 0.68).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.drawRoundedRect(frame, r.width() * 0.14, r.width() * 0.14);
}

// The circle of the circled symbols.
void ring(QPainter& p, const QRectF& r, double stroke)
{
    p.drawEllipse(part(r, 0.08, 0.08, 0.84, 0.84).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
}

// Built at the first call and kept until the program ends, so iterators into it stay valid. Names
// match exactly, including case.
const QHash<QString, Drawer>& drawers()
{
    static const QHash<QString, Drawer> table{
        {QStringLiteral("chevron.up"),
         [](QPainter& p, const QRectF& r, double) {
             // As y grows downwards, the smaller y is the higher point and the apex at 0.34 points
             // up. Both strokes end there, and their round caps merge into a rounded corner.
             p.drawLine(at(r, 0.2, 0.66), at(r, 0.5, 0.34));
             p.drawLine(at(r, 0.5, 0.34), at(r, 0.8, 0.66));
         }},
        {QStringLiteral("chevron.down"),
         [](QPainter& p, const QRectF& r, double) {
             p.drawLine(at(r, 0.2, 0.34), at(r, 0.5, 0.66));
             p.drawLine(at(r, 0.5, 0.66), at(r, 0.8, 0.34));
         }},
        {QStringLiteral("xmark"),
         [](QPainter& p, const QRectF& r, double) {
             p.drawLine(at(r, 0.22, 0.22), at(r, 0.78, 0.78));
             p.drawLine(at(r, 0.78, 0.22), at(r, 0.22, 0.78));
         }},
        {QStringLiteral("plus"),
         [](QPainter& p, const QRectF& r, double) {
             p.drawLine(at(r, 0.5, 0.12), at(r, 0.5, 0.88));
             p.drawLine(at(r, 0.12, 0.5), at(r, 0.88, 0.5));
         }},
        {QStringLiteral("rectangle.split.2x1"),
         [](QPainter& p, const QRectF& r, double s) {
             roundedFrame(p, r, s);
             p.drawLine(at(r, 0.5, 0.16), at(r, 0.5, 0.84));
         }},
        {QStringLiteral("rectangle.split.1x2"),
         [](QPainter& p, const QRectF& r, double s) {
             roundedFrame(p, r, s);
             p.drawLine(at(r, 0.06, 0.5), at(r, 0.94, 0.5));
         }},
        {QStringLiteral("sidebar.left"),
         [](QPainter& p, const QRectF& r, double s) {
             roundedFrame(p, r, s);
             // "sidebar.right" mirrors these x values as 1 - x: the divider at 0.36 becomes 0.64,
             // and the rows from 0.15 to 0.26 become 0.74 to 0.85.
             p.drawLine(at(r, 0.36, 0.16), at(r, 0.36, 0.84));
             p.drawLine(at(r, 0.15, 0.32), at(r, 0.26, 0.32));
             p.drawLine(at(r, 0.15, 0.45), at(r, 0.26, 0.45));
         }},
        {QStringLiteral("sidebar.right"),
         [](QPainter& p, const QRectF& r, double s) {
             roundedFrame(p, r, s);
             p.drawLine(at(r, 0.64, 0.16), at(r, 0.64, 0.84));
             p.drawLine(at(r, 0.74, 0.32), at(r, 0.85, 0.32));
             p.drawLine(at(r, 0.74, 0.45), at(r, 0.85, 0.45));
         }},
        {QStringLiteral("keyboard"),
         [](QPainter& p, const QRectF& r, double s) {
             roundedFrame(p, r, s);
             // A point drawn with the round-capped pen is a dot as wide as the stroke, so the keys
             // grow with the weight.
             for (double y : {0.34, 0.5})
                 for (double x : {0.22, 0.38, 0.54, 0.7, 0.82})
                     p.drawPoint(at(r, x, y));
             p.drawLine(at(r, 0.3, 0.67), at(r, 0.7, 0.67));
         }},
        {QStringLiteral("arrow.down.circle"),
         [](QPainter& p, const QRectF& r, double s) {
             ring(p, r, s);
             p.drawLine(at(r, 0.5, 0.27), at(r, 0.5, 0.71));
             p.drawLine(at(r, 0.32, 0.53), at(r, 0.5, 0.71));
             p.drawLine(at(r, 0.68, 0.53), at(r, 0.5, 0.71));
         }},
        {QStringLiteral("ellipsis"),
         [](QPainter& p, const QRectF& r, double) {
             // The dots are filled, so the pen's colour moves to the brush. Their diameter is 0.16
             // of the box's width and does not change with the weight.
             const QColor color = p.pen().color();
             p.save();
             p.setPen(Qt::NoPen);
             p.setBrush(color);
             const double d = r.width() * 0.16;
             for (double x : {0.18, 0.5, 0.82})
                 p.drawEllipse(at(r, x, 0.5), d / 2, d / 2);
             p.restore();
         }},
        {QStringLiteral("list.bullet.indent"),
         [](QPainter& p, const QRectF& r, double) {
             // Each pair places a bullet; its line starts 0.16 further right and ends at 0.9, so
             // the indented rows have shorter lines (from 0.46 instead of 0.28).
             for (const auto& [x, y] : {std::pair{0.12, 0.22}, std::pair{0.3, 0.5}, std::pair{0.3, 0.78}}) {
                 p.drawPoint(at(r, x, y));
                 p.drawLine(at(r, x + 0.16, y), at(r, 0.9, y));
             }
         }},
        {QStringLiteral("chevron.right"),
         [](QPainter& p, const QRectF& r, double) {
             p.drawLine(at(r, 0.34, 0.2), at(r, 0.66, 0.5));
             p.drawLine(at(r, 0.66, 0.5), at(r, 0.34, 0.8));
         }},
        {QStringLiteral("magnifyingglass"),
         [](QPainter& p, const QRectF& r, double s) {
             // The lens reaches from 0.1 to 0.68, so its centre is at 0.39 and its radius is 0.29.
             // The handle starts about 0.297 from that centre, right at the rim.
             p.drawEllipse(part(r, 0.1, 0.1, 0.58, 0.58).adjusted(s / 2, s / 2, -s / 2, -s / 2));
             p.drawLine(at(r, 0.6, 0.6), at(r, 0.88, 0.88));
         }},
        {QStringLiteral("terminal"),
         [](QPainter& p, const QRectF& r, double s) {
             roundedFrame(p, r, s);
             p.drawLine(at(r, 0.24, 0.36), at(r, 0.38, 0.5));
             p.drawLine(at(r, 0.38, 0.5), at(r, 0.24, 0.64));
             p.drawLine(at(r, 0.46, 0.66), at(r, 0.72, 0.66));
         }},
        {QStringLiteral("folder.fill"),
         [](QPainter& p, const QRectF& r, double) {
             fillShape(p, r, {{0.04, 0.24}, {0.38, 0.24}, {0.46, 0.33}, {0.96, 0.33}, {0.96, 0.84}, {0.04, 0.84}}, 0.04);
         }},
        {QStringLiteral("chevron.up.chevron.down"),
         [](QPainter& p, const QRectF& r, double) {
             p.drawLine(at(r, 0.28, 0.38), at(r, 0.5, 0.14));
             p.drawLine(at(r, 0.5, 0.14), at(r, 0.72, 0.38));
             p.drawLine(at(r, 0.28, 0.62), at(r, 0.5, 0.86));
             p.drawLine(at(r, 0.5, 0.86), at(r, 0.72, 0.62));
         }},
        {QStringLiteral("pin"),
         [](QPainter& p, const QRectF& r, double) {
             fillShape(p, r,
                 {{0.3, 0.08}, {0.7, 0.08}, {0.64, 0.2}, {0.66, 0.5}, {0.8, 0.64}, {0.2, 0.64}, {0.34, 0.5}, {0.36, 0.2}});
             p.drawLine(at(r, 0.5, 0.64), at(r, 0.5, 0.95));
         }},
        {QStringLiteral("textformat"),
         [](QPainter& p, const QRectF& r, double) {
             // A large and a small A side by side.
             p.drawLine(at(r, 0.06, 0.82), at(r, 0.3, 0.18));
             p.drawLine(at(r, 0.3, 0.18), at(r, 0.54, 0.82));
             // The crossbar ends on the legs: at y 0.58 the left leg has reached x 0.15.
             p.drawLine(at(r, 0.15, 0.58), at(r, 0.45, 0.58));
             p.drawLine(at(r, 0.58, 0.82), at(r, 0.75, 0.42));
             p.drawLine(at(r, 0.75, 0.42), at(r, 0.92, 0.82));
             p.drawLine(at(r, 0.64, 0.68), at(r, 0.86, 0.68));
         }},
        {QStringLiteral("paintbrush"),
         [](QPainter& p, const QRectF& r, double) {
             // A handle running down to a rounded bristle tip.
             p.drawLine(at(r, 0.86, 0.1), at(r, 0.5, 0.52));
             QPainterPath tip;
             tip.moveTo(at(r, 0.44, 0.48));
             tip.cubicTo(at(r, 0.3, 0.5), at(r, 0.26, 0.62), at(r, 0.24, 0.74));
             tip.cubicTo(at(r, 0.22, 0.84), at(r, 0.14, 0.88), at(r, 0.1, 0.9));
             tip.cubicTo(at(r, 0.3, 0.94), at(r, 0.5, 0.86), at(r, 0.54, 0.6));
             tip.closeSubpath();
             p.drawPath(tip);
         }},
        {QStringLiteral("folder"),
         [](QPainter& p, const QRectF& r, double) {
             QPainterPath outline;
             outline.moveTo(at(r, 0.08, 0.82));
             outline.lineTo(at(r, 0.08, 0.2));
             outline.lineTo(at(r, 0.38, 0.2));
             outline.lineTo(at(r, 0.46, 0.3));
             outline.lineTo(at(r, 0.92, 0.3));
             outline.lineTo(at(r, 0.92, 0.82));
             outline.closeSubpath();
             p.drawPath(outline);
             p.drawLine(at(r, 0.08, 0.4), at(r, 0.92, 0.4));
         }},
        {QStringLiteral("checkmark"),
         [](QPainter& p, const QRectF& r, double) {
             p.drawLine(at(r, 0.16, 0.54), at(r, 0.4, 0.78));
             p.drawLine(at(r, 0.4, 0.78), at(r, 0.86, 0.22));
         }},
        {QStringLiteral("folder.badge.plus"),
         [](QPainter& p, const QRectF& r, double) {
             // The outline stays open from 0.6 on the bottom edge to 0.5 on the right one, which
             // leaves the corner free for the plus centred on (0.8, 0.76).
             QPainterPath outline;
             outline.moveTo(at(r, 0.6, 0.82));
             outline.lineTo(at(r, 0.04, 0.82));
             outline.lineTo(at(r, 0.04, 0.2));
             outline.lineTo(at(r, 0.34, 0.2));
             outline.lineTo(at(r, 0.42, 0.3));
             outline.lineTo(at(r, 0.84, 0.3));
             outline.lineTo(at(r, 0.84, 0.5));
             p.drawPath(outline);
             p.drawLine(at(r, 0.04, 0.4), at(r, 0.84, 0.4));
             p.drawLine(at(r, 0.8, 0.58), at(r, 0.8, 0.94));
             p.drawLine(at(r, 0.62, 0.76), at(r, 0.98, 0.76));
         }},
        {QStringLiteral("gearshape"),
         [](QPainter& p, const QRectF& r, double s) {
             p.drawEllipse(part(r, 0.22, 0.22, 0.56, 0.56).adjusted(s / 2, s / 2, -s / 2, -s / 2));
             p.drawEllipse(part(r, 0.4, 0.4, 0.2, 0.2));
             // The teeth stand 45 degrees apart and run from 0.3 to 0.44 away from the centre.
             // Tooth 2, at 90 degrees, points straight down, from (0.5, 0.8) to (0.5, 0.94).
             for (int tooth = 0; tooth < 8; ++tooth) {
                 const double angle = tooth * 3.14159265358979 / 4;
                 p.drawLine(at(r, 0.5 + 0.3 * std::cos(angle), 0.5 + 0.3 * std::sin(angle)),
                     at(r, 0.5 + 0.44 * std::cos(angle), 0.5 + 0.44 * std::sin(angle)));
             }
         }},
        {QStringLiteral("lock"),
         [](QPainter& p, const QRectF& r, double) {
             // A shackle over a rounded body.
             p.drawRoundedRect(part(r, 0.2, 0.44, 0.6, 0.46), r.width() * 0.08, r.width() * 0.08);
             QPainterPath shackle;
             shackle.moveTo(at(r, 0.32, 0.44));
             shackle.lineTo(at(r, 0.32, 0.3));
             // The arc starts at 180 degrees, its left end, and the negative sweep takes it
             // clockwise over the top to the right end; a positive one would hang below.
             shackle.arcTo(part(r, 0.32, 0.1, 0.36, 0.36), 180, -180);
             shackle.lineTo(at(r, 0.68, 0.44));
             p.drawPath(shackle);
             p.drawLine(at(r, 0.5, 0.6), at(r, 0.5, 0.72));
         }},
        {QStringLiteral("eye.slash"),
         [](QPainter& p, const QRectF& r, double) {
             // An eye (two arcs and the pupil), struck through.
             QPainterPath eye;
             eye.moveTo(at(r, 0.06, 0.5));
             // A quadratic curve goes halfway to its control point, so the lids pass the middle at
             // y 0.29 and 0.71, not at 0.08 and 0.92.
             eye.quadTo(at(r, 0.5, 0.08), at(r, 0.94, 0.5));
             eye.quadTo(at(r, 0.5, 0.92), at(r, 0.06, 0.5));
             p.drawPath(eye);
             p.drawEllipse(part(r, 0.38, 0.38, 0.24, 0.24));
             p.drawLine(at(r, 0.14, 0.86), at(r, 0.86, 0.14));
         }},
        {QStringLiteral("info.circle"),
         [](QPainter& p, const QRectF& r, double s) {
             ring(p, r, s);
             p.drawPoint(at(r, 0.5, 0.3));
             p.drawLine(at(r, 0.5, 0.44), at(r, 0.5, 0.72));
         }},
        {QStringLiteral("questionmark.circle"),
         [](QPainter& p, const QRectF& r, double s) {
             ring(p, r, s);
             QPainterPath hook;
             hook.moveTo(at(r, 0.38, 0.38));
             // The first curve arches over the top from left to right; the second swings back to
             // the middle and ends as the stem above the dot.
             hook.cubicTo(at(r, 0.38, 0.24), at(r, 0.62, 0.24), at(r, 0.62, 0.38));
             hook.cubicTo(at(r, 0.62, 0.48), at(r, 0.5, 0.5), at(r, 0.5, 0.6));
             p.drawPath(hook);
             p.drawPoint(at(r, 0.5, 0.73));
         }},
    };
    return table;
}

} // namespace

// Reads the same table as draw(), so the two agree on which names are known.
bool SystemSymbols::exists(const QString& name)
{
    return drawers().contains(name);
}

void SystemSymbols::draw(QPainter& painter, const QString& name, const QRectF& box, const QColor& color, double weight)
{
    const auto found = drawers().constFind(name);
    // A box whose width or height is zero or less is skipped before the painter is touched.
    if (found == drawers().constEnd() || box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A twelfth of the width, but at least 1 before the weight is applied, so small symbols keep a
    // visible line: at weight 1.25 a box 24 wide gives 2.5, and one 10 wide gives 1.25 instead of
    // about 1.04.
    const double stroke = std::max(1.0, box.width() / 12.0) * weight;
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Without a brush, ellipses and closed paths come out as outlines; the filled symbols set
    // their own.
    painter.setBrush(Qt::NoBrush);
    (*found)(painter, box, stroke);
    painter.restore();
}

} // namespace morwick

/*
 * Supplies the application's colours as light and dark values and settles which applies when a
 * colour is drawn. Accessors generated by macros return references to colours that hold both
 * values, so a change of appearance needs no rebuilding. DynamicColor::current() takes the scheme
 * from colorScheme(), which rests on the stored choice and on Appearance. Accessors with an
 * increased-contrast partner choose between the two at each call, so a reference kept by a caller
 * stays with the earlier choice. The terminal palette is instead resolved to plain colours for one
 * scheme.
 */
#include "core/Theme.h"

#include "core/Defaults.h"
#include "platform/Appearance.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace morwick {

namespace {

// A grey of lightness w, from 0 for black to 1 for white, so white(0, 0.1) is black at 10 per cent
// opacity despite the name.
QColor white(double w, double alpha = 1)
{
    return QColor::fromRgbF(float(w), float(w), float(w), float(alpha));
}

// Channels and opacity are fractions from 0 to 1, not integers up to 255.
QColor rgb(double r, double g, double b, double alpha = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
}

} // namespace

// Asks for the scheme anew at each call, so the result holds only until the appearance changes;
// keep the DynamicColor rather than the QColor.
QColor DynamicColor::current() const
{
    return resolved(Theme::colorScheme());
}

DynamicColor Theme::dynamic(const QColor& light, const QColor& dark)
{
    return DynamicColor(light, dark);
}

bool Theme::isDark()
{
    const QString stored = Defaults::store().stringValue(QStringLiteral("MorwickTheme"));
    // The comparison is exact and case-sensitive: a value other than "dark" or "light", even
    // "Dark", falls through to System.
    const ThemeChoice choice = stored == QLatin1String("dark") ? ThemeChoice::Dark
        : stored == QLatin1String("light")                     ? ThemeChoice::Light
                                                               : ThemeChoice::System;
    // Following the system needs a QGuiApplication, since a palette belongs to one. With a plain
    // QCoreApplication, or before any application object exists, the cast yields null and the
    // answer is light. An explicit choice skips this test.
    if (choice == ThemeChoice::System && !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return Appearance::isDark(static_cast<const QWidget*>(nullptr), choice);
}

bool Theme::increasesContrast()
{
    return Appearance::increaseContrast();
}

// Each accessor wraps a function-local static, which C++ initialises once even when threads race.
// Building on first call also lets one accessor use another without depending on initialisation
// order, as the contrast pairs below do with the label colours. Parentheses around the arguments
// of white() and rgb() keep their commas from splitting the macro arguments.
#define MORWICK_THEME_COLOR(name, light, dark)                                                                        \
    const DynamicColor& Theme::name()                                                                                \
    {                                                                                                                \
        static const DynamicColor color = dynamic(light, dark);                                                      \
        return color;                                                                                                \
    }

// The surface colours and chrome are opaque. Fills such as hoverFill and rules such as tableRule
// are translucent black in light and white in dark, so they tint whatever lies beneath;
// overlayScrim is black in both.
MORWICK_THEME_COLOR(editorSurface, white(1.0), white(0.125))
MORWICK_THEME_COLOR(chrome, white(0.945), white(0.21))
MORWICK_THEME_COLOR(tabStripSurface, white(0.9), white(0.26))
MORWICK_THEME_COLOR(sidebarSurface, white(0.965), white(0.175))
MORWICK_THEME_COLOR(overlaySurface, white(0.99), white(0.235))
MORWICK_THEME_COLOR(utilitySurface, white(0.945), white(0.125))
MORWICK_THEME_COLOR(panelSurface, white(1.0), white(0.175))
MORWICK_THEME_COLOR(overlayScrim, white(0, 0.1), white(0, 0.34))
MORWICK_THEME_COLOR(errorText, rgb(0.72, 0.12, 0.10), rgb(1.0, 0.47, 0.42))
MORWICK_THEME_COLOR(errorBorder, rgb(0.72, 0.12, 0.10, 0.7), rgb(1.0, 0.47, 0.42, 0.7))
MORWICK_THEME_COLOR(warningMark, rgb(0.72, 0.42, 0.02), rgb(1.0, 0.72, 0.20))
MORWICK_THEME_COLOR(cautionBorder, rgb(0.72, 0.51, 0.05, 0.55), rgb(0.98, 0.76, 0.28, 0.55))
MORWICK_THEME_COLOR(indentGuide, white(0, 0.07), white(1, 0.09))
MORWICK_THEME_COLOR(currentLineFill, white(0, 0.045), white(1, 0.06))
MORWICK_THEME_COLOR(matchedBracketFill, white(0, 0.16), white(1, 0.22))
MORWICK_THEME_COLOR(unmatchedBracketFill, rgb(0.80, 0.16, 0.13, 0.22), rgb(1.0, 0.35, 0.30, 0.3))
MORWICK_THEME_COLOR(misspelledWordUnderline, rgb(0.90, 0.10, 0.08), rgb(1.0, 0.33, 0.30))
MORWICK_THEME_COLOR(tableRule, white(0, 0.2), white(1, 0.24))
MORWICK_THEME_COLOR(tableHeaderFill, white(0, 0.05), white(1, 0.07))
MORWICK_THEME_COLOR(quoteRule, white(0, 0.28), white(1, 0.32))
MORWICK_THEME_COLOR(codeBlockFill, white(0, 0.04), white(1, 0.05))
MORWICK_THEME_COLOR(hoverFill, white(0, 0.055), white(1, 0.075))
MORWICK_THEME_COLOR(pressedFill, white(0, 0.1), white(1, 0.14))
MORWICK_THEME_COLOR(selectionFill, white(0, 0.075), white(1, 0.1))

MORWICK_THEME_COLOR(labelColor, white(0, 0.85), white(1, 0.85))
MORWICK_THEME_COLOR(systemSecondaryLabel, white(0, 0.5), white(1, 0.55))
MORWICK_THEME_COLOR(systemTertiaryLabel, white(0, 0.26), white(1, 0.25))
MORWICK_THEME_COLOR(systemQuaternaryLabel, white(0, 0.1), white(1, 0.1))

#undef MORWICK_THEME_COLOR

#define MORWICK_THEME_PAIR(name, normalColor, increasedColor)                                                         \
    const Theme::ContrastPair& Theme::name##Pair()                                                                   \
    {                                                                                                                \
        static const ContrastPair pair{normalColor, increasedColor};                                                 \
        return pair;                                                                                                 \
    }                                                                                                                \
    const DynamicColor& Theme::name()                                                                                \
    {                                                                                                                \
        return name##Pair().chosen(increasesContrast());                                                             \
    }

MORWICK_THEME_PAIR(editorText, dynamic(white(0), rgb(0.924, 0.936, 0.957)), dynamic(white(0), white(1)))
MORWICK_THEME_PAIR(secondaryLabel, systemSecondaryLabel(), labelColor())
MORWICK_THEME_PAIR(tertiaryLabel, systemTertiaryLabel(), systemSecondaryLabel())
MORWICK_THEME_PAIR(quaternaryLabel, systemQuaternaryLabel(), systemTertiaryLabel())
// Black in both appearances.
MORWICK_THEME_PAIR(separator, dynamic(white(0, 0.1), white(0, 0.42)), dynamic(white(0, 0.3), white(0, 0.8)))
MORWICK_THEME_PAIR(subtleSeparator, dynamic(white(0, 0.07), white(1, 0.08)), dynamic(white(0, 0.22), white(1, 0.26)))
MORWICK_THEME_PAIR(paneDivider, dynamic(white(0, 0.1), white(1, 0.13)), dynamic(white(0, 0.32), white(1, 0.38)))
MORWICK_THEME_PAIR(overlayBorder, dynamic(white(0, 0.09), white(1, 0.1)), dynamic(white(0, 0.34), white(1, 0.34)))

#undef MORWICK_THEME_PAIR

#define MORWICK_SYNTAX_COLOR(name, light, dark)                                                                       \
    const DynamicColor& Theme::Syntax::name()                                                                        \
    {                                                                                                                \
        static const DynamicColor color = dynamic(light, dark);                                                      \
        return color;                                                                                                \
    }

MORWICK_SYNTAX_COLOR(keyword, rgb(0.61, 0.14, 0.58), rgb(0.99, 0.37, 0.64))
MORWICK_SYNTAX_COLOR(string, rgb(0.77, 0.10, 0.09), rgb(0.99, 0.42, 0.36))
MORWICK_SYNTAX_COLOR(comment, rgb(0.36, 0.42, 0.47), rgb(0.42, 0.47, 0.53))
MORWICK_SYNTAX_COLOR(number, rgb(0.11, 0.00, 0.81), rgb(0.82, 0.75, 0.41))
MORWICK_SYNTAX_COLOR(type, rgb(0.04, 0.31, 0.47), rgb(0.36, 0.85, 1.0))
MORWICK_SYNTAX_COLOR(attribute, rgb(0.47, 0.29, 0.16), rgb(0.75, 0.52, 0.33))

#undef MORWICK_SYNTAX_COLOR

std::vector<QColor> Theme::Terminal::ansiPalette()
{
    return ansiPalette(colorScheme());
}

// The position in the list is the ANSI colour number: 0 to 7 are black, red, green, yellow, blue,
// magenta, cyan and white, and 8 to 15 their bright counterparts. Both branches must keep sixteen
// entries in that order.
std::vector<QColor> Theme::Terminal::ansiPalette(ColorScheme scheme)
{
    // Gives a literal colour the same value in both schemes, so it can share a list with the
    // syntax colours.
    const auto fixed = [](const QColor& color) { return DynamicColor(color, color); };
    std::vector<DynamicColor> colors;
    if (scheme == ColorScheme::dark) {
        colors = {fixed(white(0.08)), Syntax::string(), fixed(rgb(0.40, 0.84, 0.47)), Syntax::number(),
            Syntax::type(), Syntax::keyword(), Syntax::type(), fixed(white(0.82)), fixed(white(0.42)),
            fixed(rgb(1.0, 0.55, 0.50)), fixed(rgb(0.55, 0.92, 0.58)), fixed(rgb(0.92, 0.86, 0.52)),
            fixed(rgb(0.55, 0.90, 1.0)), fixed(rgb(1.0, 0.52, 0.75)), fixed(rgb(0.50, 0.92, 1.0)),
            fixed(white(0.94))};
    } else {
        colors = {fixed(white(0.18)), Syntax::string(), fixed(rgb(0.15, 0.52, 0.22)), fixed(rgb(0.68, 0.50, 0.05)),
            Syntax::type(), Syntax::keyword(), fixed(rgb(0.10, 0.48, 0.55)), fixed(white(0.72)), fixed(white(0.52)),
            fixed(rgb(0.88, 0.18, 0.16)), fixed(rgb(0.20, 0.62, 0.28)), fixed(rgb(0.80, 0.60, 0.08)),
            fixed(rgb(0.12, 0.42, 0.70)), fixed(rgb(0.72, 0.20, 0.68)), fixed(rgb(0.12, 0.58, 0.66)),
            fixed(white(0.12))};
    }
    std::vector<QColor> palette;
    palette.reserve(colors.size());
    // Resolves against the scheme passed in, not the one in force, so the dark palette can be had
    // while light is showing.
    for (const DynamicColor& color : colors)
        palette.push_back(color.resolved(scheme));
    return palette;
}

bool Theme::Motion::animates()
{
    return Appearance::animationsEnabled();
}

void Theme::fillHairline(QPainter& painter, const QWidget& widget, const QColor& color, HairlineEdge edge)
{
    const double ratio = widget.devicePixelRatioF();
    // One device pixel in logical units: at a ratio of 2 the line is 0.5 thick. The fallback
    // avoids a division by zero.
    const double thickness = ratio > 0 ? 1.0 / ratio : 0.5;
    const QRectF bounds = widget.rect();
    // The bottom line starts its own thickness above the edge to stay inside the widget: height 30
    // and thickness 0.5 give 29.5, a fraction that integer rectangles could not hold.
    const double y = edge == HairlineEdge::top ? bounds.top() : bounds.top() + bounds.height() - thickness;
    painter.fillRect(QRectF(bounds.left(), y, bounds.width(), thickness), color);
}

} // namespace morwick

#pragma once

#include "core/DynamicColor.h"

#include <QColor>

#include <vector>

class QPainter;
class QWidget;

namespace morwick {

// The one colour palette of the application: named colours for surfaces,
// fills, rules, borders and text, each with a light and a dark value; eight
// of them in pairs whose second member serves increased contrast; the six
// syntax colours; and the terminal's 16 colours. Every colour is made once,
// on first use, and never changes; the appearance picks the value when it is
// drawn.
class Theme {
public:
    // An ordinary colour and the one for increased contrast.
    struct ContrastPair {
        DynamicColor normal;
        DynamicColor increased;
        const DynamicColor& chosen(bool increasedContrast) const { return increasedContrast ? increased : normal; }
    };

    enum class HairlineEdge { top, bottom };

    static DynamicColor dynamic(const QColor& light, const QColor& dark);

    // Whether the application shows the dark appearance now: the "MorwickTheme"
    // choice when it is "light" or "dark", else the lightness of the
    // application palette's window colour.
    static bool isDark();
    static ColorScheme colorScheme() { return isDark() ? ColorScheme::dark : ColorScheme::light; }
    // The desktop's increased-contrast option, asked at every call.
    static bool increasesContrast();

    static const DynamicColor& editorSurface();
    static const DynamicColor& chrome();
    static const DynamicColor& tabStripSurface();
    static const DynamicColor& sidebarSurface();
    static const DynamicColor& overlaySurface();
    static const DynamicColor& utilitySurface();
    static const DynamicColor& panelSurface();
    static const DynamicColor& overlayScrim();
    static const DynamicColor& errorText();
    static const DynamicColor& errorBorder();
    static const DynamicColor& warningMark();
    static const DynamicColor& cautionBorder();
    static const DynamicColor& indentGuide();
    static const DynamicColor& currentLineFill();
    static const DynamicColor& matchedBracketFill();
    static const DynamicColor& unmatchedBracketFill();
    static const DynamicColor& misspelledWordUnderline();
    static const DynamicColor& tableRule();
    static const DynamicColor& tableHeaderFill();
    static const DynamicColor& quoteRule();
    static const DynamicColor& codeBlockFill();
    static const DynamicColor& hoverFill();
    static const DynamicColor& pressedFill();
    static const DynamicColor& selectionFill();

    // The pairs, and accessors that choose by the contrast option at every
    // read.
    static const ContrastPair& editorTextPair();
    static const ContrastPair& secondaryLabelPair();
    static const ContrastPair& tertiaryLabelPair();
    static const ContrastPair& quaternaryLabelPair();
    static const ContrastPair& separatorPair();
    static const ContrastPair& subtleSeparatorPair();
    static const ContrastPair& paneDividerPair();
    static const ContrastPair& overlayBorderPair();
    static const DynamicColor& editorText();
    static const DynamicColor& secondaryLabel();
    static const DynamicColor& tertiaryLabel();
    static const DynamicColor& quaternaryLabel();
    static const DynamicColor& separator();
    static const DynamicColor& subtleSeparator();
    static const DynamicColor& paneDivider();
    static const DynamicColor& overlayBorder();

    // The text label colours of the desktop: black (light) or white (dark)
    // at falling opacities.
    static const DynamicColor& labelColor();
    static const DynamicColor& systemSecondaryLabel();
    static const DynamicColor& systemTertiaryLabel();
    static const DynamicColor& systemQuaternaryLabel();

    struct Syntax {
        static const DynamicColor& keyword();
        static const DynamicColor& string();
        static const DynamicColor& comment();
        static const DynamicColor& number();
        static const DynamicColor& type();
        static const DynamicColor& attribute();
    };

    struct Terminal {
        // The 16 ANSI colours for the appearance shown now, as fixed sRGB
        // colours; built afresh at every call.
        static std::vector<QColor> ansiPalette();
        static std::vector<QColor> ansiPalette(ColorScheme scheme);
    };

    struct Motion {
        // Chrome animates only while animations are allowed and the desktop
        // does not ask to reduce motion.
        static bool animates();
    };

    // Fills a one-pixel line along the top or bottom edge of a widget, inside
    // its paint event.
    static void fillHairline(QPainter& painter, const QWidget& widget, const QColor& color, HairlineEdge edge);
};

} // namespace morwick

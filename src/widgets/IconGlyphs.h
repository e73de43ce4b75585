#pragma once

#include "core/DynamicColor.h"

#include <QHash>
#include <QString>

namespace morwick {

// The constant tables that say which glyph of the icon font, in which
// colour, marks a file: one by whole file name, one by extension (some
// extensions hold a dot: "d.ts", "test.tsx"), and the mark of a file nothing
// recognises. Keys are lower-case. Colours come from a named palette and
// resolve for the appearance at every draw. Built once on first use;
// read-only afterwards.
class IconGlyphs {
public:
    // The palette. quiet is the tertiary label colour; every other ink has
    // one value for the light and one for the dark appearance.
    enum class Ink : unsigned char {
        quiet,
        blue,
        blue2,
        blue3,
        blue4,
        blue5,
        blue6,
        blue7,
        blue11,
        blue42,
        green,
        green2,
        green3,
        green4,
        green5,
        orange,
        orange2,
        orange3,
        orange6,
        orange11,
        orange16,
        orange19,
        orange21,
        orange23,
        pink,
        pink8,
        purple,
        purple2,
        purple3,
        purple4,
        red,
        red2,
        red4,
        red9,
        red10,
        red12,
        red13,
        red18,
        red19,
        red21,
        red23,
        slate,
        slate2,
        slate3,
        teal,
        teal2,
        teal4,
        teal6,
        yellow,
        yellow2,
        yellow3,
        yellow10
    };

    struct Mark {
        // A private-use code point of the icon font.
        char32_t glyph = 0;
        DynamicColor color;
        bool operator==(const Mark&) const = default;
    };

    static DynamicColor color(Ink ink);
    static const QHash<QString, Mark>& byFilename();
    static const QHash<QString, Mark>& byExtension();
    static const Mark& unknown();
};

} // namespace morwick

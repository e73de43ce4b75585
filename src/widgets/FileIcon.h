#pragma once

#include "core/DynamicColor.h"

#include <QString>

#include <variant>

class QPainter;
class QRectF;

namespace morwick {

// The icon of a file, decided from its name alone: a glyph of the icon font
// in a colour of the icon tables, or the "folder.fill" symbol for folders
// (which callers choose themselves). Constant; main thread.
class FileIcon {
public:
    struct Symbol {
        QString name;
        bool operator==(const Symbol&) const = default;
    };
    struct Style {
        // A system symbol, or a code point of the icon font.
        std::variant<Symbol, char32_t> mark;
        DynamicColor color;
        bool operator==(const Style&) const = default;
    };

    // The style of a file (path or bare name); never fails, a name nothing
    // recognises gets unknown().
    static Style style(const QString& path);
    static const Style& folder();
    static const Style& unknown();

    // Draws `style` centred in `box` at `size` points before interface
    // scaling, in its colour: a symbol, or the icon font's glyph (described
    // as `description`); nothing when the font lacks the glyph.
    static void draw(QPainter& painter, const QRectF& box, const Style& style, double size,
                     const QString& description = {});
};

} // namespace morwick

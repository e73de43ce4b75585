#pragma once

#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

namespace morwick {

// The icon font that ships in the application's resources: registered for
// this process on first use (one log line when the resource is missing or
// cannot be registered, after which every request answers none), one font
// object per pixel size, and glyph images as outlines that the caller fills
// in its own colour. Main thread.
class IconFont {
public:
    // One glyph as a template image: its outline, centred on its inked box
    // in a square of `side` points, filled in whatever colour the caller
    // draws it with. Drawn at the resolution of the device it lands on.
    struct Image {
        QPainterPath outline;
        double side = 0;
        QString description;
    };

    // The family the registered font reports; none when it is unavailable.
    static std::optional<QString> family();
    // The font at an exact pixel size, cached; none without the font.
    static const QRawFont* font(double size);
    // The glyph index of a character in a font; none when the font has no
    // glyph for it.
    static std::optional<quint32> glyph(char32_t character, const QRawFont& font);
    // The image of a glyph at a size before interface scaling; none when
    // the font or the glyph is missing.
    static std::optional<Image> image(char32_t character, double size, const QString& description = {});
    // Fills the image centred in `box` in `color`.
    static void draw(QPainter& painter, const Image& image, const QRectF& box, const QColor& color);

    // The resource the font is loaded from (tests point it elsewhere before
    // the first use).
    static QString resourcePath();
    static void setResourcePathForTesting(const QString& path);
    // Forgets the registration and the cache (tests).
    static void resetForTesting();
};

} // namespace morwick

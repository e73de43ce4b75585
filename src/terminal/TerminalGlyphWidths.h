#pragma once

#include <QFont>
#include <QHash>
#include <QStringView>

#include <array>
#include <bitset>

namespace morwick {

// The terminal's font in its four faces, and which cells' glyphs each face
// draws exactly one column wide. A run of such cells can be drawn in one go
// and still puts every glyph at its own column; any other cell (a glyph the
// font lacks and a fallback font draws at its own width, a wide character, a
// mark, a letter of a right-to-left script) is drawn on its own at its column.
class TerminalGlyphWidths {
public:
    // The faces, as bits: bold and italic.
    enum Face { regular = 0, bold = 1, italic = 2, boldItalic = 3 };

    // The faces of `font`, whose columns are `columnWidth` wide.
    void setFont(const QFont& font, double columnWidth);

    const QFont& font(int face) const { return m_faces[std::size_t(face & boldItalic)].font; }
    // How wide `text` is drawn in `face`.
    double advance(QStringView text, int face) const;
    // Whether `text` (the characters of one cell of one column: one, or
    // one with marks on it) is drawn one column wide, left to right, on
    // its own.
    bool fitsColumn(QStringView text, int face) const
    {
        if (text.size() == 1 && text.front().unicode() < 0x80)
            return m_faces[std::size_t(face & boldItalic)].ascii.test(text.front().unicode());
        return fitsColumnSlowly(text, face);
    }
    // Whether every printable ASCII character fits its column in `face`.
    bool asciiFits(int face) const { return m_faces[std::size_t(face & boldItalic)].allAscii; }

private:
    bool fitsColumnSlowly(QStringView text, int face) const;
    bool clusterFits(QStringView text, int face) const;

    struct FaceWidths {
        QFont font;
        std::bitset<128> ascii;
        bool allAscii = false;
        // Characters past ASCII, looked at once each.
        struct Glyph {
            float advance = 0;
            bool fits = false;
        };
        mutable QHash<char32_t, Glyph> others;
        // The widths of characters with marks on them.
        mutable QHash<QString, float> clusters;
    };
    std::array<FaceWidths, 4> m_faces;
    double m_columnWidth = 0;
};

} // namespace morwick

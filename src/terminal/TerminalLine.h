#pragma once

#include <QRgb>
#include <QString>

#include <string>
#include <vector>

namespace morwick {

// How one cell is drawn. Colours are sRGB; a default colour is the view's
// foreground or background at the time it is drawn.
struct TerminalCellStyle {
    enum Flag : quint16 {
        defaultForeground = 1 << 0,
        defaultBackground = 1 << 1,
        bold = 1 << 2,
        italic = 1 << 3,
        underline = 1 << 4,
        reverse = 1 << 5,
        strike = 1 << 6,
        faint = 1 << 7,
        concealed = 1 << 8,
        // The colour is one of the 16 ANSI colours of the palette.
        paletteForeground = 1 << 9,
        paletteBackground = 1 << 10,
    };
    QRgb foreground = 0;
    QRgb background = 0;
    quint16 flags = defaultForeground | defaultBackground;
    // Which of the 16 a palette colour is.
    quint8 foregroundIndex = 0;
    quint8 backgroundIndex = 0;

    bool operator==(const TerminalCellStyle&) const = default;
};

// One row of the terminal, as the scrollback keeps it and the view draws it.
// A plain row (the common case of ordinary output) is ASCII in the default
// style, one column per character, and keeps only its bytes; any other row
// keeps its cells. Trailing blank cells are dropped.
struct TerminalLine {
    struct Cell {
        quint16 start = 0;  // into text
        quint8 length = 0;  // UTF-16 units of the cell's characters (0: blank)
        quint8 width = 1;   // columns: 2 for a wide character
        TerminalCellStyle style;
    };

    // A row of double-width characters, or the top or bottom half of a row
    // of double-height ones: each cell takes two columns of the screen.
    enum class Size : quint8 { single, doubleWidth, doubleHeightTop, doubleHeightBottom };

    std::string plain;
    QString text;
    std::vector<Cell> cells;
    Size size = Size::single;

    bool isPlain() const { return cells.empty(); }
    // Empties the row, keeping its storage.
    void clear()
    {
        plain.clear();
        text.clear();
        cells.clear();
        size = Size::single;
    }
    // The columns the row fills.
    int columnCount() const;
    // The characters of the row, a blank for every blank cell.
    QString toString() const;
    // The grid column at which the character at `offset` of toString()
    // starts (the column after the row for an offset past its end).
    int columnAtOffset(int offset) const;
};

} // namespace morwick

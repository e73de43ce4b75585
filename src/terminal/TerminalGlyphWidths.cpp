/*
 * Measures how wide each face of the terminal's font draws a cell's characters, and remembers the
 * answers, so that cells lying exactly on the column grid can be told from the rest. setFont() has
 * to run first: it fills each face's ASCII table at once and empties the two caches, which the
 * const queries fill on demand. One cache is keyed by a code point past ASCII, the other by a
 * character together with its marks.
 */
#include "terminal/TerminalGlyphWidths.h"

#include <QChar>
#include <QFontMetricsF>
#include <QString>

#include <cmath>

namespace morwick {

namespace {

// Closer than this to the column's width is the column's width.
constexpr double widthTolerance = 0.01;

// Entries kept of the characters past ASCII, per face.
constexpr qsizetype rememberedCharacters = 4096;

// Whether `character` is drawn left to right by itself: no mark that sits
// on the character before it, nothing of a right-to-left script (which a run
// would put in reverse order), no joining control.
bool standsAlone(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    // Category alone is not enough: a Hebrew letter is an ordinary letter there and passes the
    // first switch, so direction has to turn it away.
    switch (QChar::direction(character)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirNSM:
        return false;
    default:
        return true;
    }
}

} // namespace

void TerminalGlyphWidths::setFont(const QFont& font, double columnWidth)
{
    m_columnWidth = columnWidth;
    for (int face = regular; face <= boldItalic; ++face) {
        FaceWidths& widths = m_faces[std::size_t(face)];
        widths.font = font;
        // The face number is a pair of bits, so face 3 sets both styles. Regular clears both, even
        // when the font passed in is bold.
        widths.font.setBold(face & bold);
        widths.font.setItalic(face & italic);
        widths.others.clear();
        widths.clusters.clear();
        const QFontMetricsF metrics(widths.font);
        widths.ascii.reset();
        widths.allAscii = true;
        // Control characters and DEL stay false from the reset, so they never count as fitting.
        for (char16_t character = 0x20; character < 0x7f; ++character) {
            const bool fits = std::abs(metrics.horizontalAdvance(QChar(character)) - columnWidth) < widthTolerance;
            widths.ascii.set(character, fits);
            widths.allAscii = widths.allAscii && fits;
        }
    }
}

double TerminalGlyphWidths::advance(QStringView text, int face) const
{
    const FaceWidths& widths = m_faces[std::size_t(face & boldItalic)];
    const bool single = text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
    if (!single) {
        const QString cluster = text.toString();
        if (const auto known = widths.clusters.constFind(cluster); known != widths.clusters.constEnd())
            return double(*known);
        // A full cache is emptied whole, which bounds its memory and costs only measuring again.
        if (widths.clusters.size() >= rememberedCharacters)
            widths.clusters.clear();
        const double width = QFontMetricsF(widths.font).horizontalAdvance(cluster);
        widths.clusters.insert(cluster, float(width));
        return width;
    }
    // Called for its side effect: it puts a character past ASCII into the cache read below.
    // Without it, value() would give a default entry with an advance of 0.
    fitsColumnSlowly(text, face);
    const char32_t character = text.size() == 1 ? char32_t(text[0].unicode()) : QChar::surrogateToUcs4(text[0], text[1]);
    if (character < 0x80)
        return QFontMetricsF(widths.font).horizontalAdvance(text.toString());
    return widths.others.value(character).advance;
}

// A lone surrogate counts as a single character here and is refused by standsAlone(). Empty text
// goes to clusterFits(), which answers false.
bool TerminalGlyphWidths::fitsColumnSlowly(QStringView text, int face) const
{
    const FaceWidths& widths = m_faces[std::size_t(face & boldItalic)];
    char32_t character = 0;
    if (text.size() == 1)
        character = text[0].unicode();
    else if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        character = QChar::surrogateToUcs4(text[0], text[1]);
    else
        return clusterFits(text, face);
    if (character < 0x80)
        return character >= 0x20 && character < 0x7f && widths.ascii.test(character);
    if (const auto known = widths.others.constFind(character); known != widths.others.constEnd())
        return known->fits;
    if (widths.others.size() >= rememberedCharacters)
        widths.others.clear();
    FaceWidths::Glyph glyph;
    glyph.advance = float(QFontMetricsF(widths.font).horizontalAdvance(QString::fromUcs4(&character, 1)));
    glyph.fits = standsAlone(character) && std::abs(double(glyph.advance) - m_columnWidth) < widthTolerance;
    widths.others.insert(character, glyph);
    return glyph.fits;
}

bool TerminalGlyphWidths::clusterFits(QStringView text, int face) const
{
    // A character that stands alone with marks that sit on it, as wide
    // together as the column.
    bool first = true;
    for (const char32_t character : text.toUcs4()) {
        if (first ? !standsAlone(character)
                  : QChar::category(character) != QChar::Mark_NonSpacing
                    && QChar::category(character) != QChar::Mark_Enclosing)
            return false;
        first = false;
    }
    // The text is never a single code point here, so advance() takes its cluster branch and does
    // not call back into this method. Empty text leaves `first` set.
    return !first && std::abs(advance(text, face) - m_columnWidth) < widthTolerance;
}

} // namespace morwick

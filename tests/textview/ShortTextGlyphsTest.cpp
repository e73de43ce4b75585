/*
 * Compares ShortTextGlyphs::draw with QPainter::drawText pixel by pixel, and uses shapedCount to
 * see when text is shaped again and when kept pieces serve. Every image comes from painted, which
 * fixes the strip, pen and baseline, so two results can differ only by what the passed lambda
 * draws. One ShortTextGlyphs lives through each test on purpose: what it keeps from earlier draws
 * is part of what is tested. The parameterised tests run once per FontCase; the last two choose
 * their own fonts and count shapings.
 */
#include "textview/ShortTextGlyphs.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <functional>

using namespace morwick;

namespace {

struct FontCase {
    const char* family;
    qreal pointSize;
    QFont::Weight weight;
};

QFont fontOf(const FontCase& c)
{
    QFont font(QString::fromLatin1(c.family));
    font.setPointSizeF(c.pointSize);
    font.setWeight(c.weight);
    return font;
}

// The text painted on a white strip, its baseline at a fractional height as
// a readout centred in its bar has it.
QImage painted(const QFont& font, const std::function<void(QPainter&, const QPointF&)>& draw)
{
    // The strip has a fixed size, so a text wider than 420 pixels is cut at the same column in
    // both images of a comparison.
    QImage image(420, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x55, 0x55, 0x5a));
    draw(painter, QPointF(0, 19.5));
    return image;
}

// The first lines vary numbers and words as a readout does. The Tally line holds pairs that fonts
// commonly kern (AV, To, Wa) and the ffi ligature, where setting characters one by one at their
// own advances would show as shifted pixels.
const QStringList Texts = {
    QStringLiteral("Line 1, Column 1"),
    QStringLiteral("Line 1250001, Column 37"),
    QStringLiteral("Line 90817, Column 1024 \u00b7 1,234 words"),
    QStringLiteral("3 lines, 40 words, 212 characters selected"),
    QStringLiteral("12 selection regions"),
    QStringLiteral("Tally 7.1, AV 10, To 44, Wa 11, ffi 0"),
    // Outside Latin-1 and marks: drawn whole.
    QStringLiteral("Line 4, Column 2 \u00b7 \u05e9\u05dc\u05d5\u05dd 3 \u0301e \u03bb 5"),
};

class ShortTextGlyphsPixels : public ::testing::TestWithParam<FontCase> {};

TEST_P(ShortTextGlyphsPixels, DrawEachTextAsDrawTextDoes)
{
    const QFont font = fontOf(GetParam());
    ShortTextGlyphs glyphs;
    for (int round = 0; round < 2; ++round) { // shaped, then from the kept pieces
        for (const QString& text : Texts) {
            const QImage expected = painted(font, [&](QPainter& p, const QPointF& at) { p.drawText(at, text); });
            const QImage actual = painted(font, [&](QPainter& p, const QPointF& at) { glyphs.draw(&p, at, text); });
            EXPECT_TRUE(actual == expected) << text.toStdString() << " in " << GetParam().family;
        }
    }
}

// Drawn from a left edge, the pixels right of it are those of the whole text.
TEST_P(ShortTextGlyphsPixels, DrawnFromALeftEdgeRightOfItAsWhole)
{
    const QFont font = fontOf(GetParam());
    ShortTextGlyphs glyphs;
    for (const QString& text : Texts) {
        const QImage whole = painted(font, [&](QPainter& p, const QPointF& at) { glyphs.draw(&p, at, text); });
        // 95.5 falls inside a pixel: int(left) makes 95 the first column compared, so the column
        // that the edge cuts through must match as well.
        for (const qreal left : {30.0, 95.5, 180.0, 300.0}) {
            const QImage part = painted(font, [&](QPainter& p, const QPointF& at) { glyphs.draw(&p, at, text, left); });
            const int from = int(left);
            EXPECT_TRUE(part.copy(from, 0, part.width() - from, part.height())
                        == whole.copy(from, 0, whole.width() - from, whole.height()))
                << text.toStdString() << " from " << left << " in " << GetParam().family;
        }
        // Where the characters were set: the text's end is its whole advance.
        if (const std::optional<qreal> end = glyphs.drawnAt(text, text.size())) {
            // Asked after the draws from left edges, so a draw that skipped the start of the text
            // must not shorten the advance reported. A text for which drawnAt has no value is
            // passed over.
            EXPECT_NEAR(*end, QFontMetricsF(font).horizontalAdvance(text), 0.5) << text.toStdString();
        }
    }
}

// A family that is not installed is replaced by Qt with another, for both sides of a comparison
// alike, so the tests then still compare like with like.
INSTANTIATE_TEST_SUITE_P(Fonts, ShortTextGlyphsPixels,
                         ::testing::Values(FontCase{"DejaVu Sans", 11, QFont::Medium},
                                           FontCase{"DejaVu Sans", 9, QFont::Normal},
                                           FontCase{"DejaVu Serif", 13.5, QFont::Bold},
                                           FontCase{"DejaVu Sans Mono", 10, QFont::Normal}));

TEST(ShortTextGlyphs, TypingShapesNothingOnceTheDigitsAndWordsAreKnown)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(11);
    ShortTextGlyphs glyphs;
    const auto paint = [&](int column) {
        painted(font, [&](QPainter& p, const QPointF& at) {
            glyphs.draw(&p, at, QStringLiteral("Line 1250001, Column %1").arg(column));
        });
    };
    for (int column = 1; column <= 100; ++column)
        paint(column);
    // By column 100 all ten digits and both words have been drawn. Columns 101 to 400 only combine
    // them anew, as in 237; were numbers kept whole, each of these 300 columns would raise the
    // count.
    const quint64 known = glyphs.shapedCount();
    for (int column = 101; column <= 400; ++column)
        paint(column);
    EXPECT_EQ(glyphs.shapedCount(), known);
}

TEST(ShortTextGlyphs, AnotherFontIsShapedAnew)
{
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPointSizeF(9);
    QFont large = small;
    large.setPointSizeF(16);
    ShortTextGlyphs glyphs;
    const QString text = QStringLiteral("Line 2, Column 8");
    // The return to the small font matters: the third pass must shape again too, so pieces are
    // expected to last only until the font changes.
    for (const QFont& font : {small, large, small}) {
        const QImage expected = painted(font, [&](QPainter& p, const QPointF& at) { p.drawText(at, text); });
        const quint64 before = glyphs.shapedCount();
        const QImage actual = painted(font, [&](QPainter& p, const QPointF& at) { glyphs.draw(&p, at, text); });
        EXPECT_GT(glyphs.shapedCount(), before);
        EXPECT_TRUE(actual == expected);
    }
}

} // namespace

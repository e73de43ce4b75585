#include "textview/LayoutManager.h"
#include "textview/LayoutManagerDelegate.h"
#include "textmodel/TextStorage.h"
#include "textmodel/TextStorageListener.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>

#include <cmath>

using namespace morwick;

namespace {

QFont monoFont()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    return f;
}

// Hidden ranges the way a view keeps folds: its own list, shifted by the
// storage's first listener before the layout managers hear the edit.
struct Folds : LayoutManagerDelegate, TextStorageListener {
    QList<Range> ranges;
    TextStorage* storage = nullptr;
    ~Folds() override
    {
        if (storage)
            storage->removeListener(this);
    }
    Kind listenerKind() const override { return Kind::Document; }
    void setTextStorage(TextStorage* s) override { storage = s; }
    QList<Range> hiddenRanges(const LayoutManager*, Range range) const override
    {
        QList<Range> out;
        for (Range r : ranges) {
            if (r.loc < range.end() && range.loc < r.end())
                out.append(r);
        }
        return out;
    }
    void didProcessEditing(TextStorage*, EditMask mask, Range edited, int delta) override
    {
        if (!mask.testFlag(EditAction::Characters))
            return;
        const int oldEnd = edited.end() - delta;
        QList<Range> kept;
        for (Range r : ranges) {
            if (r.end() <= edited.loc)
                kept.append(r);
            else if (r.loc >= oldEnd)
                kept.append(Range(r.loc + delta, r.len));
        }
        ranges = kept;
    }
};

class LayoutManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TextAttributes attributes;
        attributes.font = monoFont();
        attributes.lineSpacing = 4;
        attributes.tabInterval = 4 * QFontMetricsF(monoFont()).horizontalAdvance(QLatin1Char('0'));
        storage.setTextAttributes(attributes);
        storage.addListener(&layout);
        layout.setLineFragmentPadding(0);
    }
    qreal charWidth() const { return QFontMetricsF(monoFont()).horizontalAdvance(QLatin1Char('0')); }
    TextStorage storage;
    LayoutManager layout;
};

} // namespace

TEST_F(LayoutManagerTest, RowsAreLineHeightPlusSpacing)
{
    storage.setString(QStringLiteral("one\ntwo\nthree"));
    const qreal row = LayoutManager::defaultLineHeight(monoFont()) + 4;
    EXPECT_EQ(layout.rowHeight(), row);
    Range rowRange;
    const QRectF second = layout.lineFragmentRect(5, &rowRange);
    EXPECT_EQ(second.top(), row);
    EXPECT_EQ(second.height(), row);
    EXPECT_EQ(rowRange, Range(4, 4)); // "two\n"
    EXPECT_EQ(layout.lineFragmentUsedRect(5).top(), second.top());
    EXPECT_EQ(layout.documentHeight(), 3 * row);
    EXPECT_FALSE(layout.extraLineFragmentRect().has_value());
}

TEST_F(LayoutManagerTest, ExtraRowAfterFinalBreakAndInEmptyText)
{
    storage.setString(QString());
    ASSERT_TRUE(layout.extraLineFragmentRect().has_value());
    EXPECT_EQ(layout.extraLineFragmentRect()->top(), 0);
    storage.setString(QStringLiteral("a\n"));
    ASSERT_TRUE(layout.extraLineFragmentRect().has_value());
    EXPECT_EQ(layout.extraLineFragmentRect()->top(), layout.rowHeight());
}

TEST_F(LayoutManagerTest, WrapsAtItsOwnWidth)
{
    storage.setString(QStringLiteral("aaaa bbbb cccc dddd"));
    layout.setWrapWidth(charWidth() * 10.5);
    Range row;
    layout.lineFragmentRect(12, &row);
    EXPECT_EQ(row, Range(10, 9)); // "cccc dddd"
    EXPECT_EQ(layout.lineFragmentRect(12).top(), layout.rowHeight());
    layout.setWrapWidth(LayoutManager::Unbounded);
    EXPECT_EQ(layout.lineFragmentRect(12).top(), 0);
}

TEST_F(LayoutManagerTest, TabsGoToTheNextMultipleOfTheInterval)
{
    storage.setString(QStringLiteral("a\tb\n\tc"));
    EXPECT_NEAR(layout.location(2).x(), 4 * charWidth(), 0.5);
    EXPECT_NEAR(layout.location(5).x(), 4 * charWidth(), 0.5);
}

TEST_F(LayoutManagerTest, TemporaryAttributesShiftWithEditsAndStayOutOfTheText)
{
    storage.setString(QStringLiteral("int main; int x;"));
    const QColor blue(Qt::blue);
    layout.addTemporaryAttributes({{LayoutManager::TemporaryAttribute::Foreground, blue}}, Range(10, 3));
    layout.addTemporaryAttributes({{LayoutManager::TemporaryAttribute::Background, QColor(Qt::yellow)}}, Range(0, 3));
    layout.addTemporaryAttributes({{LayoutManager::TemporaryAttribute::EmphasizedBackground, QColor(Qt::red)}},
                                  Range(5, 4));

    storage.replaceCharacters(Range(4, 0), QStringLiteral("static ")); // before the second "int"
    EXPECT_EQ(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::EmphasizedBackground, 12), QColor(Qt::red));
    EXPECT_FALSE(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::EmphasizedBackground, 5).isValid());
    EXPECT_EQ(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 17), blue);
    EXPECT_FALSE(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 10).isValid());
    EXPECT_EQ(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::Background, 0), QColor(Qt::yellow));

    storage.replaceCharacters(Range(18, 1), QString()); // inside the coloured run
    EXPECT_EQ(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 18), blue);
    EXPECT_FALSE(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 19).isValid());

    // Keys are independent; removing over the whole text leaves the other key.
    layout.removeTemporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, Range(0, storage.length()));
    EXPECT_FALSE(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 17).isValid());
    EXPECT_TRUE(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::Background, 1).isValid());
    EXPECT_TRUE(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::EmphasizedBackground, 12).isValid());
    layout.removeTemporaryAttribute(LayoutManager::TemporaryAttribute::EmphasizedBackground, Range(0, storage.length()));
    EXPECT_TRUE(layout.temporaryAttribute(LayoutManager::TemporaryAttribute::Background, 1).isValid());
    EXPECT_EQ(storage.string(), QStringLiteral("int static main; it x;"));
}

TEST_F(LayoutManagerTest, HiddenLinesTakeNoRoomAndSurviveEditsAroundThem)
{
    Folds folds;
    storage.addListener(&folds);
    layout.setDelegate(&folds);
    storage.setString(QStringLiteral("head\n  a\n  b\ntail\n"));
    const qreal row = layout.rowHeight();
    // Fold from the end of "head" to the end of "  b": one visible row joins them.
    folds.ranges = {Range(4, 8)};
    layout.invalidateLayout(Range(4, 8));
    EXPECT_EQ(layout.documentHeight(), 3 * row); // head, tail, the extra row
    EXPECT_EQ(layout.lineFragmentRect(13).top(), row); // "tail"
    EXPECT_EQ(layout.caretRect(7).top(), 0);           // inside the fold: at its start
    EXPECT_EQ(layout.caretRect(7).left(), layout.caretRect(4).left());
    Range headRow;
    layout.lineFragmentRect(0, &headRow);
    EXPECT_EQ(headRow, Range(0, 13)); // through the fold to its visible break

    storage.replaceCharacters(Range(0, 0), QStringLiteral("// x\n")); // above the fold
    storage.replaceCharacters(Range(storage.length(), 0), QStringLiteral("more\n")); // below
    ASSERT_EQ(folds.ranges, (QList<Range>{Range(9, 8)}));
    EXPECT_EQ(layout.documentHeight(), 5 * row);
    EXPECT_EQ(layout.lineFragmentRect(18).top(), 2 * row); // "tail" moved down one row
    EXPECT_EQ(layout.caretRect(12).top(), row);            // still hidden, on the header row
}

TEST_F(LayoutManagerTest, GeometryRoundTripsThroughPoints)
{
    storage.setString(QStringLiteral("alpha\nbeta gamma\n"));
    const QRectF caret = layout.caretRect(11);
    EXPECT_EQ(layout.insertionIndex(caret.center()), 11);
    EXPECT_EQ(layout.characterIndex(caret.center() + QPointF(1, 0)), 11);
    EXPECT_EQ(layout.characterRange(QRectF(0, layout.rowHeight() + 1, 10, 1)), Range(6, 11));
    const QRectF bounds = layout.boundingRect(Range(6, 4));
    EXPECT_NEAR(bounds.width(), 4 * charWidth(), 0.5);
    EXPECT_EQ(bounds.top(), layout.rowHeight());
    // A line break's box is the full height of its row.
    EXPECT_EQ(layout.boundingRect(Range(5, 1)).height(), layout.rowHeight());
}

TEST_F(LayoutManagerTest, AKeystrokeLaysOutAConstantNumberOfParagraphs)
{
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("int value_%1 = %1;\n").arg(i);
    storage.setString(text);
    layout.setWrapWidth(600);
    layout.ensureLayoutForRect(QRectF(0, 0, 600, 800));
    const int middle = storage.paragraphStart(100000);
    layout.caretRect(middle);
    layout.resetLayoutCount();
    storage.replaceCharacters(Range(middle, 0), QStringLiteral("x"));
    layout.caretRect(middle + 1);
    layout.ensureLayoutForRect(QRectF(0, 0, 600, 800));
    EXPECT_LE(layout.layoutCount(), 3);
    EXPECT_LE(layout.cachedParagraphCount(), 1200);
}

TEST_F(LayoutManagerTest, IncrementalLayoutAgreesWithAFreshOneAfterRandomEdits)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1 with some words to wrap around the edge\n").arg(i);
    storage.setString(text);
    layout.setWrapWidth(charWidth() * 23.5);
    QRandomGenerator random(7);
    const QStringList pieces{QStringLiteral("\n"), QStringLiteral("word "), QString(),
                             QStringLiteral("a longer run of text that wraps\nand breaks"), QStringLiteral("\r\n")};
    for (int step = 0; step < 300; ++step) {
        const int length = storage.length();
        const int loc = int(random.bounded(length + 1));
        const int len = int(random.bounded(std::min(length - loc, 40) + 1));
        storage.replaceCharacters(Range(loc, len), pieces[int(random.bounded(int(pieces.size())))]);
        // Lay out around the edit, as painting would.
        const QRectF caret = layout.caretRect(loc);
        layout.ensureLayoutForRect(caret.adjusted(0, -200, 0, 200));
    }
    LayoutManager fresh;
    fresh.setLineFragmentPadding(0);
    storage.addListener(&fresh);
    fresh.setWrapWidth(charWidth() * 23.5);
    const QRectF everything(0, 0, 1000, 1e7);
    layout.ensureLayoutForRect(everything);
    fresh.ensureLayoutForRect(everything);
    EXPECT_EQ(layout.documentHeight(), fresh.documentHeight());
    for (int p = 0; p <= storage.length(); p += 17) {
        ASSERT_EQ(layout.caretRect(p), fresh.caretRect(p)) << "at " << p;
        Range a;
        Range b;
        layout.lineFragmentRect(std::min(p, storage.length()), &a);
        fresh.lineFragmentRect(std::min(p, storage.length()), &b);
        ASSERT_EQ(a, b) << "row at " << p;
    }
    storage.removeListener(&fresh);
}

TEST_F(LayoutManagerTest, PaintingOverALargeFoldLaysOutOnlyWhatShows)
{
    Folds folds;
    layout.setDelegate(&folds);
    QString text = QStringLiteral("head {\n");
    for (int i = 0; i < 50000; ++i)
        text += QStringLiteral("    body %1\n").arg(i);
    text += QStringLiteral("}\n");
    storage.setString(text);
    const int bodyEnd = storage.paragraphContentsEnd(50000);
    folds.ranges = {Range::fromBounds(6, bodyEnd)};
    layout.invalidateLayout(folds.ranges.first());
    EXPECT_EQ(layout.documentHeight(), 3 * layout.rowHeight()); // head, "}", the extra row
    layout.resetLayoutCount();
    layout.ensureLayoutForRect(QRectF(0, 0, 500, 600));
    EXPECT_LE(layout.layoutCount(), 10);
    EXPECT_EQ(layout.lineFragmentRect(storage.length() - 2).top(), layout.rowHeight()); // "}"
}

// ---- Long paragraphs, laid out in pieces

namespace {

// One line of words, `length` characters long, without a line break.
QString longLine(int length)
{
    QString text;
    text.reserve(length + 16);
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("w%1 ").arg(i % 1000, 3, 10, QLatin1Char('0'));
    text.truncate(length);
    return text;
}

class LongLineLayout : public LayoutManagerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        LayoutManagerTest::SetUp();
        if (GetParam())
            layout.setWrapWidth(charWidth() * 80.5);
    }
};

} // namespace

TEST_P(LongLineLayout, AKeystrokeShapesOnlyThePiecesItShows)
{
    storage.setString(longLine(1000000));
    const QRectF screen(0, 0, 800, 600);
    layout.ensureLayoutForRect(screen);
    layout.caretRect(40);
    layout.resetLayoutCount();
    storage.replaceCharacters(Range(40, 0), QStringLiteral("x"));
    layout.caretRect(41);
    layout.ensureLayoutForRect(screen);
    // What the current-line band measures: the whole line.
    layout.boundingRect(Range(0, storage.paragraphContentsEnd(0)));
    const Range shown = layout.characterRange(screen);
    EXPECT_LE(layout.shapedCharacterCount(), 4 * LaidOutParagraph::PieceLength);
    if (!GetParam()) {
        EXPECT_LE(shown.len, 3 * LaidOutParagraph::PieceLength);
    }
    // Moving the caret along the shown text shapes nothing more.
    layout.resetLayoutCount();
    for (int p = 41; p < 60; ++p)
        layout.caretRect(p);
    EXPECT_EQ(layout.layoutCount(), 0);
}

TEST_P(LongLineLayout, PiecesGiveTheGeometryOfOneLine)
{
    storage.setString(longLine(30000) + QStringLiteral("\nend"));
    const int contentsEnd = storage.paragraphContentsEnd(0);
    const qreal row = layout.rowHeight();
    if (!GetParam()) {
        // Unwrapped, in a fixed-width font: every caret sits at its column.
        for (int p : {0, 1, 2047, 2048, 2049, 4000, 12345, contentsEnd - 1, contentsEnd}) {
            EXPECT_NEAR(layout.caretRect(p).x(), p * charWidth(), 0.5) << "at " << p;
            EXPECT_EQ(layout.insertionIndex(QPointF(p * charWidth() + 0.2, row / 2)), p) << "at " << p;
        }
        EXPECT_EQ(layout.characterIndex(QPointF(5000.6 * charWidth(), row / 2)), 5000);
        EXPECT_NEAR(layout.boundingRect(Range(1000, 9000)).width(), 9000 * charWidth(), 1);
        Range rowRange;
        layout.lineFragmentRect(20000, &rowRange);
        EXPECT_EQ(rowRange, Range(0, contentsEnd + 1));
        // Only the pieces across the rectangle count as shown.
        const Range shown = layout.characterRange(QRectF(20000 * charWidth(), 0, 100, 1));
        EXPECT_TRUE(shown.contains(20000));
        EXPECT_LT(shown.len, 3 * LaidOutParagraph::PieceLength);
    } else {
        // Wrapped: the rows follow one another without gaps, each caret
        // round-trips through its point, and the rows add up to the height.
        int at = 0;
        int rows = 0;
        while (at < storage.length()) {
            Range rowRange;
            const QRectF rect = layout.lineFragmentRect(at, &rowRange);
            ASSERT_EQ(rowRange.loc, at);
            ASSERT_EQ(rect.top(), rows * row) << "row at " << at;
            ASSERT_GT(rowRange.len, 0);
            EXPECT_EQ(layout.insertionIndex(layout.caretRect(at).center()), at);
            at = rowRange.end();
            ++rows;
        }
        EXPECT_GT(rows, 30000 / 81);
        EXPECT_EQ(layout.documentHeight(), rows * row);
    }
}

TEST_P(LongLineLayout, EditsInsideALongLineKeepItsGeometry)
{
    storage.setString(longLine(40000));
    QRandomGenerator random(11);
    const QStringList inserts{QStringLiteral("x"), QString(), QStringLiteral("word "),
                              QString(3000, u'y')};
    for (int step = 0; step < 60; ++step) {
        const int loc = int(random.bounded(storage.length()));
        const int len = int(random.bounded(std::min(storage.length() - loc, 2500) + 1));
        storage.replaceCharacters(Range(loc, len), inserts[int(random.bounded(int(inserts.size())))]);
        layout.caretRect(loc);
    }
    LayoutManager fresh;
    fresh.setLineFragmentPadding(0);
    storage.addListener(&fresh);
    if (GetParam())
        fresh.setWrapWidth(layout.wrapWidth());
    for (int p = 0; p <= storage.length(); p += 997) {
        if (!GetParam()) {
            ASSERT_EQ(layout.caretRect(p), fresh.caretRect(p)) << "at " << p;
        }
        // Wrapped, the carried pieces may break rows elsewhere than a fresh
        // cut; the character under each caret is the same.
        ASSERT_EQ(layout.insertionIndex(layout.caretRect(p).center()), p) << "at " << p;
    }
    storage.removeListener(&fresh);
}

// Typing into a long wrapped line, at its end and in its middle: each key
// lays out only the rows from its own on (a few rows of characters), and
// the damage starts at the caret's row and ends with the edited rows unless
// the line gained a row. The rows keep following one another.
TEST_F(LayoutManagerTest, TypingInALongWrappedLineLaysOutAndRepaintsFromItsRowOnly)
{
    layout.setWrapWidth(charWidth() * 80.5);
    storage.setString(longLine(200000));
    const qreal row = layout.rowHeight();
    for (const int from : {storage.length(), 100003}) {
        const bool atEnd = from == storage.length();
        layout.caretRect(from);
        layout.takeEditDamage();
        for (int i = 0; i < 400; ++i) {
            const int at = from + i;
            const QRectF caret = layout.caretRect(at);
            layout.resetLayoutCount();
            storage.replaceCharacters(Range(at, 0), i % 7 == 6 ? QStringLiteral(" ") : QStringLiteral("x"));
            const std::optional<LayoutManager::EditDamage> damage = layout.takeEditDamage();
            layout.caretRect(at + 1);
            ASSERT_TRUE(damage) << "key " << i;
            EXPECT_GE(damage->top, caret.top() - 0.5) << "key " << i;
            if (!damage->toEnd) {
                EXPECT_LE(damage->bottom - damage->top, (atEnd ? 2 : 64) * row) << "key " << i;
            }
            // The first key cuts the rows above it off (laid out once more).
            if (i > 0) {
                EXPECT_LE(layout.shapedCharacterCount(), atEnd ? 4 * 81 : 3 * LaidOutParagraph::PieceLength)
                    << "key " << i;
            }
        }
    }
    // The rows still follow one another over the typed text.
    for (int at = 99000; at < 101000;) {
        Range rowRange;
        const QRectF rect = layout.lineFragmentRect(at, &rowRange);
        ASSERT_GT(rowRange.len, 0);
        const QRectF next = layout.lineFragmentRect(rowRange.end());
        ASSERT_EQ(next.top(), rect.top() + row) << "row at " << at;
        EXPECT_EQ(layout.insertionIndex(layout.caretRect(at).center()), at);
        at = rowRange.end();
    }
}

// Editing a wrapped paragraph of a few thousand characters, as a user does:
// typing at its end, typing and deleting in its middle and at the start of
// its rows, words and blanks. After every edit each caret sits where a
// layout made afresh puts it, and typing on at the end lays out the last
// rows only, not the paragraph.
TEST_F(LayoutManagerTest, EditsInAShortWrappedParagraphBreakItsRowsAsAFreshLayout)
{
    layout.setWrapWidth(charWidth() * 60.5);
    storage.setString(QStringLiteral("first line\n") + longLine(3000) + QStringLiteral("\nlast line"));
    const int start = storage.paragraphStart(1);
    const auto end = [&] { return storage.paragraphContentsEnd(1); };
    const auto sameAsFresh = [&](const QString& step) {
        LayoutManager fresh;
        fresh.setLineFragmentPadding(0);
        fresh.setWrapWidth(layout.wrapWidth());
        storage.addListener(&fresh);
        for (int p = start; p <= end() + 1; ++p)
            ASSERT_EQ(layout.caretRect(p), fresh.caretRect(p)) << step.toStdString() << ", caret " << p;
        storage.removeListener(&fresh);
    };
    const auto edit = [&](Range range, const QString& text) {
        layout.caretRect(range.loc);
        storage.replaceCharacters(range, text);
        layout.takeEditDamage();
        layout.caretRect(range.loc + int(text.size()));
    };
    // Typing at the end, one word longer than a row and then words: after
    // the first keys, a key lays out a few rows; in the word, broken where
    // its rows ran out of room, the paragraph once and then the row typed
    // into, not the row above it too.
    int shapedInTheWord = 0;
    for (int i = 0; i < 400; ++i) {
        layout.resetLayoutCount();
        edit(Range(end(), 0), i > 200 && i % 6 == 5 ? QStringLiteral(" ") : QStringLiteral("x"));
        if (i > 2) {
            EXPECT_LE(layout.shapedCharacterCount(), 4 * 61) << "key " << i;
        }
        if (i > 2 && i <= 200)
            shapedInTheWord += layout.shapedCharacterCount();
    }
    EXPECT_LE(shapedInTheWord, 3000 + 200 * 61);
    sameAsFresh(QStringLiteral("typed at the end"));
    // In the middle, at row starts and in the first word of a row.
    QRandomGenerator random(22);
    for (int i = 0; i < 120; ++i) {
        Range row;
        layout.lineFragmentRect(start + int(random.bounded(end() - start)), &row);
        const int at = i % 3 == 0 ? row.loc : std::min(end(), row.loc + int(random.bounded(6)));
        switch (i % 5) {
        case 0:
            edit(Range(at, 0), QStringLiteral("x"));
            break;
        case 1:
            edit(Range(at, 0), QStringLiteral(" "));
            break;
        case 2:
            edit(Range(at, std::min(3, end() - at)), QString());
            break;
        case 3:
            edit(Range(at, 0), QStringLiteral("word "));
            break;
        default: // in the long word
            edit(Range(end() - 150 - int(random.bounded(200)), 0), QStringLiteral("x"));
            break;
        }
        sameAsFresh(QStringLiteral("edit %1 at %2").arg(i).arg(at - start));
    }
    // Text that runs right to left, typed into the paragraph once it is cut
    // at its rows, orders its rows as a whole layout does.
    edit(Range(end(), 0), QStringLiteral(" \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"));
    sameAsFresh(QStringLiteral("right to left typed at the end"));
    edit(Range(end(), 0), QStringLiteral(" x"));
    sameAsFresh(QStringLiteral("typed after the right-to-left text"));
    QString hebrew;
    for (int i = 0; i < 30; ++i)
        hebrew += QStringLiteral(" \u05E9\u05DC\u05D5\u05DD");
    edit(Range(end(), 0), hebrew);
    sameAsFresh(QStringLiteral("rows of right-to-left text typed at the end"));
    Range row;
    layout.lineFragmentRect(end() - 10, &row);
    edit(Range(row.loc, 0), QStringLiteral("\u05D0 "));
    sameAsFresh(QStringLiteral("right to left typed at a row's start"));
}

INSTANTIATE_TEST_SUITE_P(Wrapping, LongLineLayout, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "wrapped" : "unwrapped"; });

// ---- Unwrapped lines cut beside an edit

namespace {

// A line of `length` characters: numbered words, each followed by a blank
// (a tab after every fourth word when `tabs`), `word` in front of the number.
QString wordLine(int length, bool tabs, const QString& word = QStringLiteral("word"))
{
    QString line;
    for (int i = 0; line.size() < length; ++i)
        line += word + QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0')) + (tabs && i % 4 == 1 ? u'\t' : u' ');
    line.truncate(length);
    return line;
}

struct LineEdit {
    int at; // in the line; negative counts from its end
    int removed;
    QString inserted;
    bool cut = true; // whether the line is then laid out in pieces
};

struct CutCase {
    const char* name;
    QString line;
    std::vector<LineEdit> edits;
};

class UnwrappedLineCut : public LayoutManagerTest, public ::testing::WithParamInterface<CutCase> {};

} // namespace

// After each edit, typed as a user types with the view showing the caret,
// a line laid out in pieces puts every caret, every click and every
// selection where the whole line laid out afresh puts them, and is as
// wide; the edit laid out only the pieces around it.
TEST_P(UnwrappedLineCut, GivesTheGeometryOfTheWholeLine)
{
    const CutCase& c = GetParam();
    layout.setLineFragmentPadding(5);
    storage.setString(QStringLiteral("first\n") + c.line + QStringLiteral("\nlast"));
    const int start = storage.paragraphStart(1);
    const auto end = [&] { return storage.paragraphContentsEnd(1); };
    const qreal y = layout.lineFragmentRect(start).center().y();
    const auto show = [&](int at) {
        const QRectF caret = layout.caretRect(at);
        layout.ensureLayoutForRect(QRectF(caret.x() - 400, 0, 800, 600));
    };
    int step = 0;
    for (const LineEdit& e : c.edits) {
        const int at = start + (e.at < 0 ? end() - start + 1 + e.at : e.at);
        show(at);
        layout.takeEditDamage();
        layout.resetLayoutCount();
        storage.replaceCharacters(Range(at, e.removed), e.inserted);
        layout.takeEditDamage();
        show(at + int(e.inserted.size()));
        if (e.cut) {
            EXPECT_LE(layout.shapedCharacterCount(), 6 * LaidOutParagraph::EditedLinePiece) << "edit " << step;
        }
        LayoutManager fresh;
        fresh.setLineFragmentPadding(5);
        storage.addListener(&fresh);
        // Every caret near the edit, and every fifth one elsewhere.
        for (int p = start; p <= end(); ++p) {
            if (std::abs(p - at) < 300 || p % 5 == 0 || p == end()) {
                ASSERT_EQ(layout.caretRect(p), fresh.caretRect(p)) << "edit " << step << ", caret " << p - start;
            }
        }
        const qreal width = fresh.lineFragmentUsedRect(start).width();
        EXPECT_EQ(layout.lineFragmentUsedRect(start).width(), width) << "edit " << step;
        for (qreal x = 0; x < width + 20; x += charWidth() / 3) {
            ASSERT_EQ(layout.insertionIndex(QPointF(x, y)), fresh.insertionIndex(QPointF(x, y)))
                << "edit " << step << ", click at " << x;
            ASSERT_EQ(layout.characterIndex(QPointF(x, y)), fresh.characterIndex(QPointF(x, y)))
                << "edit " << step << ", character at " << x;
        }
        for (int p = start; p < end(); p += 23) {
            for (int length : {1, 40, 700}) {
                const Range r(p, std::min(length, storage.length() - p));
                ASSERT_EQ(layout.boundingRect(r), fresh.boundingRect(r))
                    << "edit " << step << ", selection " << r.loc - start << "+" << r.len;
            }
        }
        storage.removeListener(&fresh);
        ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnwrappedLineCut,
    ::testing::Values(
        CutCase{"words",
                wordLine(3000, false),
                {{1500, 0, QStringLiteral("x")},
                 {1500, 1, QString()},
                 {252, 0, QStringLiteral("x")}, // where the first piece ends
                 {251, 1, QString()},           // the blank before it
                 {250, 4, QString()},           // across it
                 {-1, 0, QStringLiteral("x")},
                 {0, 0, QStringLiteral("x")}}},
        CutCase{"tabs", // its pieces start after spaces, off the tab grid
                wordLine(3000, true),
                {{1500, 0, QStringLiteral("x")}, // the tabs after it move between stops
                 {1501, 0, QStringLiteral("yz")},
                 {1200, 0, QStringLiteral("\t")},
                 {1200, 1, QString()},
                 {256, 0, QStringLiteral("\tx")},
                 {-1, 0, QStringLiteral("a\tb")},
                 {3, 0, QStringLiteral("x")}}},
        CutCase{"wideCharacters",
                wordLine(3000, true, QStringLiteral("\u6F22\u5B57")),
                {{1500, 0, QStringLiteral("\u6587")}, {1500, 0, QStringLiteral("x")}, {254, 3, QStringLiteral("\t\u5B57")}}},
        CutCase{"combiningMarks",
                wordLine(3000, true, QStringLiteral("cafe\u0301")),
                {{1500, 0, QStringLiteral("x")},
                 {256, 0, QStringLiteral("e\u0301")}, // at a piece's start
                 {257, 0, QStringLiteral("\u0301")},  // a mark just after it
                 {700, 0, QStringLiteral("e\u0301")},
                 {701, 1, QString()}}},
        CutCase{"rightToLeftLine",
                wordLine(3000, true, QStringLiteral("\u05E9\u05DC\u05D5\u05DD")),
                {{1500, 0, QStringLiteral("x"), false}}},
        CutCase{"rightToLeftTyped",
                wordLine(3000, true),
                {{1500, 0, QStringLiteral("x")}, {1600, 0, QStringLiteral("\u05D0\u05D1"), false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Typing in the middle and at the end of an unwrapped line of 6,000
// characters, words and blanks and tabs, with the caret shown: each key lays
// out a few hundred characters, not the line.
TEST_F(LayoutManagerTest, AKeyInALongUnwrappedLineLaysOutOnlyThePiecesBesideIt)
{
    for (const bool tabs : {false, true}) {
        for (const bool atEnd : {false, true}) {
            storage.setString(QStringLiteral("first\n") + wordLine(6000, tabs) + QStringLiteral("\nlast"));
            const int start = storage.paragraphStart(1);
            const int from = start + (atEnd ? 6000 : 3000);
            for (int i = 0; i < 100; ++i) {
                const int at = from + i;
                const QRectF caret = layout.caretRect(at);
                layout.ensureLayoutForRect(QRectF(caret.x() - 400, 0, 800, 600));
                layout.takeEditDamage();
                layout.resetLayoutCount();
                storage.replaceCharacters(Range(at, 0), i % 7 == 6 ? QStringLiteral("\t") : QStringLiteral("x"));
                layout.takeEditDamage();
                const QRectF after = layout.caretRect(at + 1);
                layout.ensureLayoutForRect(QRectF(after.x() - 400, 0, 800, 600));
                EXPECT_LE(layout.shapedCharacterCount(), 6 * LaidOutParagraph::EditedLinePiece)
                    << (tabs ? "tabs, " : "") << (atEnd ? "end, " : "middle, ") << "key " << i;
            }
        }
    }
}

// A key typed into a row of plain text leaves the row's pixels left of it
// as they were, and a wrapped line's rows above the typed one stay out of
// the damage; text that may run right to left keeps nothing.
struct KeptCase {
    const char* name;
    QString line;
    bool wrap;
    bool keeps;
};

class EditDamageKeeps : public LayoutManagerTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(EditDamageKeeps, TheRowLeftOfTheEditAndTheRowsAboveIt)
{
    const KeptCase& c = GetParam();
    layout.setWrapWidth(c.wrap ? charWidth() * 30.5 : LayoutManager::Unbounded);
    storage.setString(QStringLiteral("first\n") + c.line + QStringLiteral("\nlast\n"));
    const int at = 6 + int(c.line.size());
    const QRectF caret = layout.caretRect(at);
    layout.takeEditDamage();
    storage.replaceCharacters(Range(at, 0), QStringLiteral("x"));
    const std::optional<LayoutManager::EditDamage> damage = layout.takeEditDamage();
    ASSERT_TRUE(damage);
    EXPECT_FALSE(damage->toEnd);
    // The damage starts at the typed row and covers it.
    EXPECT_NEAR(damage->top, caret.top(), 0.5);
    EXPECT_GE(damage->bottom, caret.bottom() - 0.5);
    if (!c.keeps) {
        EXPECT_EQ(damage->keptLeft, 0);
        return;
    }
    // Plain text whose glyphs before the edit came out the same is kept up
    // to the edit, less what a glyph's ink may reach; never past it.
    EXPECT_GT(damage->keptLeft, layout.caretRect(at - 1).left());
    EXPECT_LE(damage->keptLeft, layout.caretRect(at).left());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditDamageKeeps,
    ::testing::Values(KeptCase{"unwrapped", QStringLiteral("int value = compute(argument, other);"), false, true},
                      KeptCase{"secondRowOfAWrappedLine",
                               QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota"), true, true},
                      KeptCase{"rightToLeft", QStringLiteral("int value = \u05D0\u05D1\u05D2 + other_value;"), false,
                               false},
                      KeptCase{"nearTheRowStart", QStringLiteral("ab"), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a view shows after repainting only an edit's damage over what it
// showed before is what a full repaint shows: the pixels the damage leaves
// (left of `keptLeft` on its first row, and outside its rows) did not change.
struct RepaintCase {
    const char* name;
    QString text;
    int wrapColumns; // 0: unwrapped
    int at;          // where the edit starts; negative counts from the end
    int removed;
    QString inserted;
};

class DamageRepaintTest : public LayoutManagerTest {
protected:
    QSize canvas() const { return QSize(int(charWidth() * 64), int(layout.rowHeight() * 8)); }
    void setWrapColumns(int columns)
    {
        layout.setLineFragmentPadding(5);
        layout.setWrapWidth(columns > 0 ? charWidth() * (columns + 0.5) + 10 : LayoutManager::Unbounded);
    }
    QImage render(const QRegion& clip, QImage image)
    {
        QPainter painter(&image);
        painter.setClipRegion(clip);
        painter.fillRect(image.rect(), Qt::white);
        layout.drawText(&painter, clip.boundingRect(), QPointF(0, 0));
        return image;
    }
    QImage render() { return render(QRegion(QRect(QPoint(), canvas())), QImage(canvas(), QImage::Format_RGB32)); }
    // What the view repaints for the damage: its first row right of
    // `keptLeft`, and the rows under it.
    QRegion repainted(const LayoutManager::EditDamage& damage) const
    {
        const QSize size = canvas();
        const int top = int(std::floor(damage.top));
        const int rowBottom = int(std::ceil(damage.top + layout.rowHeight()));
        const int bottom = damage.toEnd ? size.height() : int(std::ceil(damage.bottom));
        QRegion region(QRect(int(std::floor(damage.keptLeft)), top, size.width(), rowBottom - top));
        if (bottom > rowBottom)
            region += QRect(0, rowBottom, size.width(), bottom - rowBottom);
        return region;
    }
};

class EditDamageRepaint : public DamageRepaintTest, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(EditDamageRepaint, ShowsTheTextAsItIs)
{
    const RepaintCase& c = GetParam();
    setWrapColumns(c.wrapColumns);
    storage.setString(c.text + QStringLiteral("\nlast line\n"));
    const QImage before = render();
    layout.takeEditDamage();
    const int at = c.at < 0 ? int(c.text.size()) + 1 + c.at : c.at;
    storage.replaceCharacters(Range(at, c.removed), c.inserted);
    const std::optional<LayoutManager::EditDamage> damage = layout.takeEditDamage();
    const QImage after = render();
    ASSERT_TRUE(damage);
    EXPECT_EQ(render(repainted(*damage), before), after) << "kept left of " << damage->keptLeft;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditDamageRepaint,
    ::testing::Values(
        RepaintCase{"typedAtTheEnd", QStringLiteral("int value = compute(argument, other);"), 0, -1, 0, QStringLiteral("x")},
        RepaintCase{"typedIntoALongLine", wordLine(3000, true), 0, 30, 0, QStringLiteral("x")},
        RepaintCase{"typedIntoTheMiddle", QStringLiteral("int value = compute(argument, other);"), 0, 14, 0,
                    QStringLiteral("x")},
        RepaintCase{"removedAtTheEnd", QStringLiteral("int value = compute(argument, other);"), 0, -2, 1, QString()},
        RepaintCase{"typedWordWrapsToTheNextRow", QStringLiteral("alpha beta gamma delta epsilon"), 30, -1, 0,
                    QStringLiteral("x")},
        RepaintCase{"typedBeforeATab", QStringLiteral("alpha beta gamma delta\tepsilon"), 0, 22, 0, QStringLiteral("x")},
        RepaintCase{"typedBetweenTabs", QStringLiteral("a\tbb\tccc\tdddd\teeeee\tf"), 0, 11, 0, QStringLiteral("xyz")},
        RepaintCase{"combiningMark", QStringLiteral("the word is written cafe"), 0, -1, 0, QStringLiteral("\u0301")},
        RepaintCase{"vowelSignBeforeItsConsonant", QStringLiteral("words and then \u0928\u092E\u0938\u094D\u0924\u0947 \u0915"),
                    0, -1, 0, QStringLiteral("\u093F")},
        RepaintCase{"rightToLeftRun", QStringLiteral("int value = \u05D0\u05D1\u05D2 + other_value;"), 0, -1, 0,
                    QStringLiteral("x")},
        RepaintCase{"rightToLeftTyped", QStringLiteral("hello there my friend "), 0, -1, 0, QStringLiteral("\u0645")},
        RepaintCase{"lastRightToLeftRemoved", QStringLiteral("((((((((((((((((((((( \u05D0"), 0, -2, 1, QString()},
        RepaintCase{"rightToLeftPasteUndone", QStringLiteral("abc def ghi jkl \u05D0\u05D1\u05D2 mno"), 0, 16, 4, QString()},
        RepaintCase{"wrappedRowAfterARightToLeftRow",
                    QStringLiteral("\u05D0\u05D1\u05D2 alpha beta gamma delta epsilon zeta eta theta"), 30, -1, 0,
                    QStringLiteral("x")},
        RepaintCase{"wrappedRowsTurnRightToLeft",
                    QStringLiteral("1234 5678 9012 3456 7890 1234 5678 9012 3456 7890 12"), 30, -1, 0,
                    QStringLiteral("\u05D0")},
        RepaintCase{"wrappedRowsTurnLeftToRight",
                    QStringLiteral("1234 5678 9012 3456 7890 1234 5678 9012 3456 7890 12 \u05D0"), 30, -2, 1, QString()},
        RepaintCase{"wrappedSecondRow", QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota"), 30, -1, 0,
                    QStringLiteral("x")},
        RepaintCase{"wordMovesToTheNextRow", QStringLiteral("alpha beta gamma delta epsilon zeta"), 30, 21, 0,
                    QStringLiteral("xxxxxxxxx")},
        RepaintCase{"rowsGrow", QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota"), 30, 26, 0,
                    QStringLiteral("xxxxxx")},
        RepaintCase{"wordMovesBackUp", QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota"), 30, 34, 4,
                    QString()},
        RepaintCase{"pasteOverRows", QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota"), 30, 12, 0,
                    QStringLiteral("one two three four five six seven")}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys typed one at a time at the end of a wrapped paragraph as it grows
// row by row, each repainted as the view would after the one before: what
// the damage repaints over what was shown is what a full repaint shows. In
// one word broken across rows, a key past the shaping reach of its row's
// start damages that row alone, however many rows are above it.
struct TypedRowsCase {
    const char* name;
    QString text;
    QString typed;
    bool oneWord;
};

class TypingIntoWrappedRows : public DamageRepaintTest, public ::testing::WithParamInterface<TypedRowsCase> {};

TEST_P(TypingIntoWrappedRows, RepaintsOnlyWhatChanged)
{
    const TypedRowsCase& c = GetParam();
    setWrapColumns(20);
    storage.setString(c.text + QStringLiteral("\nlast line\n"));
    QImage shown = render();
    layout.takeEditDamage();
    int narrowKeys = 0;
    for (int i = 0; i < int(c.typed.size()); ++i) {
        const int at = int(c.text.size()) + i;
        storage.replaceCharacters(Range(at, 0), c.typed.mid(i, 1));
        const std::optional<LayoutManager::EditDamage> damage = layout.takeEditDamage();
        const QImage after = render();
        ASSERT_TRUE(damage) << "key " << i;
        ASSERT_EQ(render(repainted(*damage), shown), after) << "key " << i << ", kept left of " << damage->keptLeft;
        shown = after;
        const QRectF caret = layout.caretRect(at + 1);
        const int column = int(std::lround((caret.left() - 5) / charWidth()));
        if (c.oneWord && column > LayoutManager::ShapingReach + 1) {
            EXPECT_NEAR(damage->top, caret.top(), 0.5) << "key " << i << " at column " << column;
            EXPECT_FALSE(damage->toEnd) << "key " << i;
            ++narrowKeys;
        }
    }
    if (c.oneWord) {
        EXPECT_GT(narrowKeys, 30);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypingIntoWrappedRows,
    ::testing::Values(
        TypedRowsCase{"oneWord", QString(30, u'x'), QString(70, u'x'), true},
        TypedRowsCase{"words", QStringLiteral("alpha beta gamma delta"),
                      QStringLiteral(" epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho"), false},
        TypedRowsCase{"hyphensAndBrackets", QStringLiteral("call(first-second"),
                      QStringLiteral("-third,fourth[fifth]-sixth(seventh-eighth/ninth);tenth-eleventh"), false},
        TypedRowsCase{"wideCharacters", QString(12, QChar(0x6F22)), QString(30, QChar(0x5B57)), false},
        TypedRowsCase{"wordThenSpaces", QString(30, u'x'), QStringLiteral("xxxxxxxxxxxxxxx     yyyy   zzzzzzzzzzzz"),
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

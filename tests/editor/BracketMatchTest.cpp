/*
 * Checks bracket matching and current-line lookup, first as plain functions on text and then
 * through an editor view. The rule tests pass positions and strings straight to BracketMatch and
 * CurrentLine. The view tests open marked text, move carets or change settings, and then read the
 * decorations that CaretDecorationsPart derives from them: a band for each line with a caret, and
 * boxes for brackets. The last tests look at rendered pixels and at the height of the insertion
 * point, so they depend on focus, layout and font.
 */
#include "EditorViewFixture.h"
#include "editor/CaretDecorationsPart.h"

#include "editor/BracketMatch.h"
#include "editor/CurrentLine.h"
#include "textview/LayoutManager.h"
#include "textmodel/TextStorage.h"

#include <QLineEdit>
#include "support/Wait.h"

using namespace morwick;
using namespace morwick::test;

namespace {

struct MatchRow {
    std::string name;
    QString marked; // one caret
    // No value means that no bracket touches the caret. A match whose second part is empty means a
    // bracket was found but has no partner.
    std::optional<BracketMatch::Match> expected;
};

class BracketAtCaret : public testing::TestWithParam<MatchRow> {};

TEST_P(BracketAtCaret, AndItsPartner)
{
    const MarkedText input = parseMarked(GetParam().marked);
    EXPECT_EQ(BracketMatch::match(input.carets.first().loc, input.text), GetParam().expected);
}

using M = BracketMatch::Match;

// The character before the caret is tried first: in "(a)|(b)" that is the ")" at 2, whose partner
// is at 0. It wins even when unmatched, as in the row with the lone square bracket, where the ")"
// after the caret would have a partner. Nesting counts only the same kind, so from the first "("
// of "(a(b)c)" the search passes the ")" at 4 and stops at 6.
INSTANTIATE_TEST_SUITE_P(
    Rows, BracketAtCaret,
    testing::Values(MatchRow{"bracket_before_the_caret_wins", "(a)|(b)", M{Range(2, 1), Range(0, 1)}},
                    MatchRow{"after_the_first_opener_finds_the_last_closer", "(|a(b)c)", M{Range(0, 1), Range(6, 1)}},
                    MatchRow{"before_the_last_closer_finds_the_first_opener", "(a(b)c|)",
                             M{Range(6, 1), Range(0, 1)}},
                    MatchRow{"other_kinds_are_ignored", "(|\\[)", M{Range(0, 1), Range(2, 1)}},
                    MatchRow{"lone_square_bracket_is_unmatched", "(\\[|)", M{Range(1, 1), std::nullopt}},
                    MatchRow{"quotes_are_not_brackets", "\"|\"", std::nullopt},
                    MatchRow{"caret_at_the_start", "|{}", M{Range(0, 1), Range(1, 1)}}),
    RowName());

TEST(BracketMatchRules, KindsComeFromTheAutoPairTable)
{
    // The auto-pair table also holds the two quotes, which are left out here: their opener and
    // closer are the same character, so they give no direction to search in.
    EXPECT_EQ(BracketMatch::kinds(), (QList<BracketMatch::Kind>{{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}}));
}

TEST(BracketMatchRules, PartnerFurtherThanTheLimitIsUnmatched)
{
    // With the opener at 0 and one filler fewer than the limit, the closer's index equals the
    // limit itself. That distance still counts as found, in both directions.
    const QString inside(BracketMatch::searchLimit - 1, u'x');
    // ")" at 500,000 units after "(": found; one more unit: not found.
    EXPECT_EQ(BracketMatch::partner(0, u'(' + inside + u')'), BracketMatch::searchLimit);
    EXPECT_EQ(BracketMatch::partner(0, u'(' + inside + u'x' + u')'), std::nullopt);
    EXPECT_EQ(BracketMatch::partner(BracketMatch::searchLimit, u'(' + inside + u')'), 0);
    EXPECT_EQ(BracketMatch::partner(BracketMatch::searchLimit + 1, u'(' + inside + u'x' + u')'), std::nullopt);
}

TEST(BracketMatchRules, TwoCaretsAtOneBracketGiveOneMatch)
{
    const QString text = QStringLiteral("(a)");
    // Caret 0 has the "(" after it and caret 1 has it before, so both give the same match, which
    // must be listed once. The third range is a selection and must not add another.
    EXPECT_EQ(BracketMatch::matches({Range(0, 0), Range(1, 0), Range(0, 2)}, text).size(), 1);
}

TEST(CurrentLineRules, LinesOfTheCarets)
{
    TextStorage text;
    text.setString(QStringLiteral("ab\ncd\n"));
    // Carets 1 and 2 share the first line, which is reported once with its line break included.
    // Position 6 follows the final break, so its line is empty and has a range of length 0.
    EXPECT_EQ(CurrentLine::lines({Range(1, 0), Range(2, 0), Range(4, 0), Range(6, 0)}, text),
              (QList<Range>{Range(0, 3), Range(3, 3), Range(6, 0)}));
    TextStorage empty;
    EXPECT_EQ(CurrentLine::lines({Range(0, 0)}, empty), (QList<Range>{Range(0, 0)}));
}

// ---- Views

class EditorBrackets : public EditorViewTest {
protected:
    // Keeps the order of the decorations, so the comparisons below also check that bands come
    // before boxes.
    QList<CaretDecorationsPart::Decoration::Kind> kinds()
    {
        QList<CaretDecorationsPart::Decoration::Kind> result;
        for (const auto& d : view->caretDecorations().caretDecorations())
            result.append(d.kind);
        return result;
    }
};

using DecorationKind = CaretDecorationsPart::Decoration::Kind;

TEST_F(EditorBrackets, GoToMatchingBracketMovesOnlyCaretsNextToAMatchedBracket)
{
    open(QStringLiteral("f(a|) x| (b)"));
    // The first caret, at 3, touches the ")" and lands in front of its partner at 1. The second
    // has an x and a space beside it and stays. Running the command again by name brings the first
    // caret back to 3.
    view->caretDecorations().goToMatchingBracket();
    EXPECT_EQ(marked(), QStringLiteral("f|(a) x| (b)"));
    view->perform(QStringLiteral("goToMatchingBracket:"), nullptr);
    EXPECT_EQ(marked(), QStringLiteral("f(a|) x| (b)"));
}

TEST_F(EditorBrackets, BracketWithAPartnerTooFarAwayIsUnmatchedAndGoToDoesNothing)
{
    // The closer is one unit past the limit, so the "(" gets a single unmatched box and there is
    // nowhere to jump.
    open(QStringLiteral("(|") + QString(BracketMatch::searchLimit, u'x') + u')');
    EXPECT_EQ(kinds(), (QList<DecorationKind>{DecorationKind::currentLine, DecorationKind::unmatchedBracket}));
    view->caretDecorations().goToMatchingBracket();
    EXPECT_EQ(view->selectedRange(), Range(1, 0));
}

TEST_F(EditorBrackets, BandAndBoxesFollowTheCaretsAndSelectionsDropTheBand)
{
    open(QStringLiteral("(a|)\nb|"));
    // The two carets are on different lines, which gives two bands, and the first caret touches
    // the ")" at 2, which gives a box there and one at 0.
    EXPECT_EQ(kinds(), (QList<DecorationKind>{DecorationKind::currentLine, DecorationKind::currentLine, DecorationKind::matchedBracket, DecorationKind::matchedBracket}));
    view->setSelectedRange(Range(0, 1));
    EXPECT_EQ(kinds(), (QList<DecorationKind>{}));
    view->setSelectedRange(Range(5, 0));
    EXPECT_EQ(kinds(), (QList<DecorationKind>{DecorationKind::currentLine}));
    // The band on the last line covers the view's width.
    const auto decorations = view->caretDecorations().caretDecorations();
    EXPECT_EQ(decorations.first().rect.left(), 0);
    EXPECT_GE(decorations.first().rect.width(), view->width());
}

TEST_F(EditorBrackets, BandOfAWrappedLineCoversItsFirstAndLastRows)
{
    // Long enough to wrap over several rows and several laid-out pieces.
    QString words;
    // 7,500 characters in a single line that starts at offset 2, after "a" and its break.
    for (int i = 0; i < 1500; ++i)
        words += QStringLiteral("word ");
    open(QStringLiteral("a\n") + words + QStringLiteral("|\nb"));
    ASSERT_TRUE(view->wrapsLines());
    const auto decorations = view->caretDecorations().caretDecorations();
    ASSERT_EQ(kinds(), (QList<DecorationKind>{DecorationKind::currentLine}));
    LayoutManager* layout = view->layoutManager();
    const qreal origin = view->textContainerOrigin().y();
    // Layout rectangles are relative to the text container, so they are shifted by its origin to
    // be comparable with the band.
    const QRectF first = layout->lineFragmentRect(2).translated(0, origin);
    const QRectF last = layout->lineFragmentRect(2 + int(words.size()) - 1).translated(0, origin);
    // Guards the test itself: without more than ten rows between the two, a band over only part of
    // the line could pass.
    ASSERT_GT(last.top(), first.top() + 10 * first.height());
    const QRectF band = decorations.first().rect;
    // Each row carries the line spacing below its text; the band is centred
    // on the text, so it stops half the spacing short of the last row's end.
    const qreal halfSpacing = view->typingAttributes().lineSpacing / 2;
    // The band may start above the first row, but by less than one row.
    EXPECT_LE(band.top(), first.top());
    EXPECT_GT(band.top(), first.top() - first.height());
    EXPECT_GE(band.bottom(), last.bottom() - halfSpacing - 1);
    EXPECT_LT(band.bottom(), last.bottom() + first.height());
}

TEST_F(EditorBrackets, MovingWithinALineRepaintsNothingAndAddingABoxRepaintsOldAndNew)
{
    open(QStringLiteral("abc|d (x)"));
    view->caretDecorations().refresh();
    // The record of repainted rows is kept for comparison. If it is unchanged after the caret
    // moves from 3 to 2, no new repaint of other rows was recorded.
    const QList<QRectF> before = view->caretDecorations().repaintedRows();
    view->setSelectedRange(Range(2, 0));
    EXPECT_EQ(view->caretDecorations().repaintedRows(), before);
    // Position 6 is just after the "(" at 5, whose partner is at 7, so two boxes appear.
    view->setSelectedRange(Range(6, 0));
    // Old band, then the new band and the two boxes.
    EXPECT_EQ(view->caretDecorations().repaintedRows().size(), 4);
}

TEST_F(EditorBrackets, SettingsSwitchTheBandAndTheBoxes)
{
    AppSettings::setHighlightCurrentLine(false);
    open(QStringLiteral("(|)"));
    EXPECT_EQ(kinds(), (QList<DecorationKind>{DecorationKind::matchedBracket, DecorationKind::matchedBracket}));
    AppSettings::setMatchBrackets(false); // the style change refreshes the decorations
    // The test makes no refresh call here, so the list is empty only if the setting's change
    // reached the open view.
    EXPECT_TRUE(view->caretDecorations().paintedDecorations().isEmpty());
}

TEST_F(EditorBrackets, EmptyDocumentAndEmptyLastLineGetABand)
{
    open(QStringLiteral("|"));
    auto decorations = view->caretDecorations().caretDecorations();
    ASSERT_EQ(decorations.size(), 1);
    EXPECT_GT(decorations.first().rect.height(), 0);
    view->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("ab\n"));
    // The caret is now after the final break, on a line without characters. Its rectangle comes
    // from the layout's extra line fragment, which has to exist for the comparison below.
    view->setSelectedRange(Range(3, 0));
    decorations = view->caretDecorations().caretDecorations();
    ASSERT_EQ(decorations.size(), 1);
    // Half the line spacing above the row, as on every line.
    EXPECT_EQ(decorations.first().rect.top(), view->layoutManager()->extraLineFragmentRect()->top()
                                                  + view->textContainerOrigin().y()
                                                  - view->typingAttributes().lineSpacing / 2);
}

TEST_F(EditorBrackets, DecorationsArePaintedOnlyWhileTheViewHasTheFocus)
{
    open(QStringLiteral("(a)\nb|"));
    // The band of the caret's line, left of the text where no glyph covers it.
    const auto decorations = view->caretDecorations().caretDecorations();
    ASSERT_FALSE(decorations.isEmpty());
    const QRectF band = decorations.first().rect;
    // The decoration is in view coordinates while the grabbed image is in widget coordinates,
    // hence the conversion.
    const QPoint probe = view->widgetPoint(QPointF(band.left() + 3, band.center().y())).toPoint();
    // Each call renders the view again, so the colour reflects the focus at that moment.
    const auto pixel = [&] { return view->grab().toImage().pixelColor(probe); };
    const QColor focused = pixel();
    EXPECT_NE(focused, view->backgroundColor());
    // The window owns the line edit as its parent and deletes it. A child added to a window that
    // is already visible stays hidden until it is shown, and a hidden widget cannot take the
    // focus.
    auto* other = new QLineEdit(window.get());
    other->show();
    other->setFocus();
    ASSERT_EVENTUALLY(other->hasFocus());
    EXPECT_EQ(pixel(), view->backgroundColor());
    view->setFocus();
    ASSERT_EVENTUALLY(view->hasFocus());
    EXPECT_EQ(pixel(), focused);
}

TEST_F(EditorBrackets, CaretIsOneFontLineTallWithLineSpacing)
{
    open(QStringLiteral("ab|"));
    const QRectF tall(3, 4, 1, 200);
    const QRectF band = view->insertionPointBand(tall);
    // A 200 unit high rectangle is cut to the font's line height with its top left corner kept.
    // The 2 unit one below is already shorter than a line and comes back unchanged.
    EXPECT_EQ(band.height(), LayoutManager::defaultLineHeight(view->textStorage()->textAttributes().font));
    EXPECT_EQ(band.topLeft(), tall.topLeft());
    EXPECT_EQ(view->insertionPointBand(QRectF(0, 0, 1, 2)), QRectF(0, 0, 1, 2));
}

} // namespace

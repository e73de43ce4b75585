/*
 * Puts two text views on one shared text, side by side in a window, and checks what they share and
 * what each keeps. The text, its attributes and the undo history belong to the shared document.
 * Wrapping, temporary colours, hidden ranges, selection and scroll position belong to a single
 * view or its layout. Each test changes one side and then reads the other, running pending events
 * where the result is painted or scrolled.
 */
#include "TextViewFixture.h"
#include "platform/commands/ActionName.h"

#include "textview/LayoutManagerDelegate.h"
#include "textview/TextScrollView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>

using namespace morwick;
using namespace morwick::test;

namespace {

// Hides whatever is in `ranges`, which the test fills in. The layout holds only a pointer to it,
// so it has to be detached before it goes out of scope.
struct Hidden : LayoutManagerDelegate {
    QList<Range> ranges;
    QList<Range> hiddenRanges(const LayoutManager*, Range range) const override
    {
        QList<Range> out;
        for (Range r : ranges) {
            // A range that merely overlaps the one asked about is returned whole, not clipped to
            // it.
            if (r.intersects(range))
                out.append(r);
        }
        return out;
    }
};

const QString Sample = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the cat watches from the windowsill.\n"
    "int main(void) {\n"
    "    return 0;\n"
    "}\n"
    "A second long paragraph that wraps differently in a narrow view than in a wide one.\n");

// Two panes of one document side by side, at different widths.
class TwoViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(760, 320);
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        narrow = doc.makeView().release();
        wide = doc.makeView().release();
        for (TextView* view : {narrow, wide}) {
            view->setTextContainerInset(QSizeF(10, 8));
            auto* scroll = new TextScrollView;
            scroll->setDocumentView(view);
            // Stretch 1 to 2 shares out the 760 pixels less the 4 of spacing, so about 252 go to
            // the narrow pane and 504 to the wide one.
            row->addWidget(scroll, view == narrow ? 1 : 2);
        }
        doc.storage.setString(Sample);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    // Counts the rows a paragraph wraps to, from the top of its first character's row to the
    // bottom of its last one's. Adding 0.5 before the cut to int rounds to the nearest row, so
    // 2.98 gives 3. It relies on rows of equal height and on a paragraph with at least one
    // character.
    int rowsOf(TextView* view, int paragraph)
    {
        const Range p = doc.storage.paragraphRange(paragraph);
        const QRectF first = view->layoutManager()->lineFragmentRect(p.loc);
        const QRectF last = view->layoutManager()->lineFragmentRect(p.end() - 1);
        return int((last.bottom() - first.top()) / view->layoutManager()->rowHeight() + 0.5);
    }
    // Declared before `window`, so the text outlives the widgets that the window deletes.
    SharedText doc;
    QWidget window;
    TextView* narrow = nullptr;
    TextView* wide = nullptr;
};

} // namespace

TEST_F(TwoViews, EachPaintsItsOwnWrap)
{
    EXPECT_LT(narrow->width(), wide->width());
    EXPECT_GT(rowsOf(narrow, 0), rowsOf(wide, 0));
    EXPECT_NE(narrow->layoutManager()->documentHeight(), wide->layoutManager()->documentHeight());

    // The painted pixels agree: the narrow view has ink on its second row
    // where the wide view's first paragraph is still on one... or fewer rows.
    const QImage a = narrow->grab().toImage();
    const QImage b = wide->grab().toImage();
    // Counts lines of pixels, not lines of text: a line counts once, at its first dark pixel. More
    // wrapped rows therefore give a higher count.
    const auto inkRows = [](const QImage& image) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    EXPECT_GT(inkRows(a), inkRows(b));

}

TEST_F(TwoViews, EachKeepsItsOwnColoursSelectionAndSpacing)
{
    // Loose line spacing, as the editor's 1.34 line height asks.
    TextAttributes attributes = doc.storage.textAttributes();
    // The spacing is rounded to whole pixels: a default line height of 20 gives 6.8, so 7, and a
    // row of 27.
    attributes.lineSpacing = std::round(LayoutManager::defaultLineHeight(attributes.font) * 0.34);
    // Set on the storage, so it reaches both views, unlike the temporary attributes below, which
    // go to the wide view's layout alone.
    doc.storage.setTextAttributes(attributes);
    const int keyword = int(Sample.indexOf(QStringLiteral("int main")));
    wide->layoutManager()->addTemporaryAttributes(
        {{LayoutManager::TemporaryAttribute::Foreground, QColor(0x1f, 0x4f, 0xd0)}}, Range(keyword, 3));
    wide->layoutManager()->addTemporaryAttributes(
        {{LayoutManager::TemporaryAttribute::Background, QColor(0xff, 0xe0, 0x60)}}, Range(4, 5));
    narrow->setSelectedRange(Range(10, 30));
    QCoreApplication::processEvents();

    EXPECT_EQ(narrow->layoutManager()->lineFragmentRect(0).height(),
              LayoutManager::defaultLineHeight(attributes.font) + attributes.lineSpacing);
    EXPECT_FALSE(narrow->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, keyword).isValid());
    EXPECT_EQ(wide->selectedRange(), Range(0, 0));

    // With the variable set, the window's picture is also saved to that path; no check depends on
    // it.
    const QString path = qEnvironmentVariable("MORWICK_SCREENSHOT");
    if (!path.isEmpty())
        window.grab().save(path);
}

TEST_F(TwoViews, HidingLinesInOneLeavesTheOtherAlone)
{
    Hidden hidden;
    narrow->layoutManager()->setDelegate(&hidden);
    const int bodyStart = doc.storage.paragraphContentsEnd(1); // after "int main(void) {"
    const int bodyEnd = doc.storage.paragraphContentsEnd(2);   // end of "    return 0;"
    // The range takes in the line break after the opening brace but not the one after the body.
    // What is left of both lines shares one row, so the closing brace sits one row below it,
    // against two in the wide view.
    hidden.ranges = {Range::fromBounds(bodyStart, bodyEnd)};
    // The ranges were filled in after the delegate was set, so the layout has to be told that this
    // stretch changed.
    narrow->layoutManager()->invalidateLayout(hidden.ranges.first());
    const qreal row = narrow->layoutManager()->rowHeight();
    const int brace = doc.storage.paragraphStart(3);
    EXPECT_EQ(narrow->layoutManager()->lineFragmentRect(brace).top(),
              narrow->layoutManager()->lineFragmentRect(bodyStart).top() + row);
    EXPECT_EQ(wide->layoutManager()->lineFragmentRect(brace).top(),
              wide->layoutManager()->lineFragmentRect(bodyStart).top() + 2 * row);
    // `hidden` is a local and dies before the views do.
    narrow->layoutManager()->setDelegate(nullptr);
}

TEST_F(TwoViews, AnEditInEitherShowsInBothAndUndoesAsOneHistory)
{
    narrow->setSelectedRange(Range(0, 0));
    wide->setSelectedRange(Range(10, 0));
    narrow->insertText(QStringLiteral(">> "));
    QCoreApplication::processEvents();
    EXPECT_TRUE(wide->string().startsWith(QStringLiteral(">> The quick")));
    // Three characters went in at 0, ahead of the caret at 10, so it moves to 13.
    EXPECT_EQ(wide->selectedRange(), Range(13, 0)); // carried by the edit
    const int end = doc.storage.length();
    wide->setSelectedRange(Range(end, 0));
    wide->insertText(QStringLiteral("tail"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(narrow->string().endsWith(QStringLiteral("tail")));

    wide->doCommand(ActionName::undo); // the wide view's edit
    EXPECT_FALSE(narrow->string().endsWith(QStringLiteral("tail")));
    narrow->doCommand(ActionName::undo); // then the narrow view's, from either
    EXPECT_EQ(doc.storage.string(), Sample);
    // Redo brings back the edit undone last, which is the narrow view's, so the text starts with
    // its marks again while the tail stays undone.
    wide->doCommand(ActionName::redo);
    EXPECT_TRUE(doc.storage.string().startsWith(QStringLiteral(">> ")));
}

TEST_F(TwoViews, ScrollingOneLeavesTheOtherWhereItWas)
{
    QString many;
    for (int i = 0; i < 400; ++i)
        many += QStringLiteral("line %1\n").arg(i);
    doc.storage.setString(many);
    QCoreApplication::processEvents();
    auto* scroll = narrow->enclosingScrollView();
    scroll->scrollToPoint(QPointF(0, 1000));
    EXPECT_EQ(scroll->visibleOrigin().y(), 1000);
    EXPECT_EQ(wide->enclosingScrollView()->visibleOrigin().y(), 0);
    // The visible rectangle is in the view's coordinates; taking off the container's origin turns
    // it into the layout's. A start above 0 means the first characters have scrolled out of sight.
    const Range shown = narrow->layoutManager()->characterRange(narrow->visibleRect().translated(-narrow->textContainerOrigin()));
    EXPECT_GT(shown.loc, 0);
}

// A preview laid out before it reaches the view (as the render worker does)
// is shown without being laid out again; a large one keeps its layout when
// the view changes width and asks for a new one instead.

#include "MarkdownTestStyle.h"

#include "syntax/MarkdownRenderer.h"
#include "syntax/PreviewDocumentLayout.h"
#include "syntax/PreviewTextView.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <memory>

namespace morwick {
namespace {

// The number of sections sets the height: 1 fits the 400 pixel view, 40 need a scroll bar, and 400
// pass the limit for a large document.
QString markdown(int sections)
{
    QString text;
    for (int i = 0; i < sections; ++i)
        text += QStringLiteral("## Section %1\n\nSome words that make a paragraph long enough to wrap in a narrow "
                               "view, with `code` in it.\n\n- [ ] a task\n  - nested\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n")
                    .arg(i);
    return text;
}

// Lays the document out for the geometry the view has at the time of the call, so after a resize a
// new call is needed to get a matching layout.
std::unique_ptr<QTextDocument> renderedFor(const PreviewTextView& view, const QString& text)
{
    std::unique_ptr<QTextDocument> document = MarkdownRenderer::render(text, test::markdownTestStyle(), MarkdownRenderer::Colourer{});
    PreviewTextView::prepare(*document, view.layoutGeometry());
    return document;
}

class PreviewView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(500, 400);
        view.show();
        // The geometry is read from the view by the tests, so the window has to be up before they
        // start.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Passes on the geometry the view has now, which matches the document's layout if the view has
    // not been resized since renderedFor. Events are processed before returning, so that a layout
    // put off to the event loop would already show in the counts the tests compare.
    void show(std::unique_ptr<QTextDocument> document)
    {
        const PreviewTextView::Geometry geometry = view.layoutGeometry();
        view.showRendered(std::move(document), true, geometry);
        QCoreApplication::processEvents();
    }

    PreviewTextView view;
};

struct Length {
    const char* name;
    int sections;
};

// The parameter is mixed in here and not in PreviewView, so that the plain TEST_F cases can share
// the same fixture.
class PreviewViewShowing : public PreviewView, public ::testing::WithParamInterface<Length> {};

TEST_P(PreviewViewShowing, APreparedPreviewIsNotLaidOutAgain)
{
    std::unique_ptr<QTextDocument> document = renderedFor(view, markdown(GetParam().sections));
    // The plain pointers are taken now because the unique_ptr is empty once it has been moved into
    // show.
    const QTextDocument* shown = document.get();
    PreviewDocumentLayout* layout = PreviewDocumentLayout::of(shown);
    ASSERT_NE(layout, nullptr);
    // Preparing the document has already laid it out, so the count is a starting value: if it is
    // unchanged after showing, the view added no whole layout.
    const int layouts = layout->wholeLayouts();
    show(std::move(document));
    ASSERT_EQ(view.document(), shown);
    EXPECT_EQ(layout->wholeLayouts(), layouts);
    // Laid out for the viewport it has now, with or without the scroll bar.
    EXPECT_EQ(layout->laidOutWidth(), view.viewport()->width());
    EXPECT_EQ(view.verticalScrollBar()->isVisible(), GetParam().sections > 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PreviewViewShowing,
                         ::testing::Values(Length{"shorterThanTheView", 1}, Length{"tallerThanTheView", 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewView, ALargePreviewKeepsItsLayoutWhenTheWidthChangesAndAsksForANewOne)
{
    int asked = 0;
    view.onRelayoutNeeded = [&] { ++asked; };
    std::unique_ptr<QTextDocument> large = renderedFor(view, markdown(400));
    // Guards the test's premise: below this size the view would take the other path, the one the
    // small preview tests.
    ASSERT_GT(large->characterCount(), PreviewDocumentLayout::largeDocument);
    PreviewDocumentLayout* layout = PreviewDocumentLayout::of(large.get());
    show(std::move(large));
    const int layouts = layout->wholeLayouts();
    const double width = layout->laidOutWidth();

    view.resize(300, 400);
    QCoreApplication::processEvents();
    // How many requests one resize makes is left open; what counts is that there was one, while
    // the layout and its width stay as they were.
    EXPECT_GE(asked, 1);
    EXPECT_EQ(layout->wholeLayouts(), layouts);
    EXPECT_EQ(layout->laidOutWidth(), width);

    // The preview made for the new width is shown as it is.
    std::unique_ptr<QTextDocument> again = renderedFor(view, markdown(400));
    PreviewDocumentLayout* newLayout = PreviewDocumentLayout::of(again.get());
    const int newLayouts = newLayout->wholeLayouts();
    show(std::move(again));
    EXPECT_EQ(newLayout->wholeLayouts(), newLayouts);
    EXPECT_EQ(newLayout->laidOutWidth(), view.viewport()->width());
}

TEST_F(PreviewView, ASmallPreviewIsLaidOutAgainAtOnceWhenTheWidthChanges)
{
    // The callback is set before the preview is shown, so the 0 below covers the showing as well
    // as the resize.
    int asked = 0;
    view.onRelayoutNeeded = [&] { ++asked; };
    show(renderedFor(view, markdown(3)));
    view.resize(300, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(PreviewDocumentLayout::of(view.document())->laidOutWidth(), view.viewport()->width());
}

// The worker's result equals the one made on the main thread.
TEST_F(PreviewView, APreviewLaidOutOnAnotherThreadMatchesOneLaidOutHere)
{
    const QString text = markdown(5);
    // Read here, on the main thread, because widgets may not be used from another one. The worker
    // gets the finished values and does not touch the view.
    const PreviewTextView::Geometry geometry = view.layoutGeometry();
    std::unique_ptr<QTextDocument> there;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        there = MarkdownRenderer::render(text, test::markdownTestStyle(), MarkdownRenderer::Colourer{});
        PreviewTextView::prepare(*there, geometry);
        // An object can be pushed to another thread only from the one it lives in, so the worker
        // has to do this itself before it ends.
        there->moveToThread(QCoreApplication::instance()->thread());
    }));
    thread->start();
    // The document is not looked at until the worker has finished; this wait is the only
    // synchronisation between the two threads.
    ASSERT_TRUE(thread->wait(60000));
    std::unique_ptr<QTextDocument> here = renderedFor(view, text);
    ASSERT_EQ(there->toPlainText(), here->toPlainText());
    EXPECT_EQ(there->documentLayout()->documentSize(), here->documentLayout()->documentSize());
    for (QTextBlock a = there->begin(), b = here->begin(); a.isValid() && b.isValid(); a = a.next(), b = b.next())
        EXPECT_EQ(there->documentLayout()->blockBoundingRect(a), here->documentLayout()->blockBoundingRect(b));
    show(std::move(there));
    EXPECT_EQ(view.document()->toPlainText(), here->toPlainText());
}

TEST_F(PreviewView, AQuoteIsDrawnWithItsRuleOnTheLeft)
{
    show(renderedFor(view, QStringLiteral("Text\n\n> quoted words\n")));
    QTextDocument* text = view.document();
    const QTextBlock quote = text->findBlock(int(text->toPlainText().indexOf(u"quoted")));
    const QRectF bounds = text->documentLayout()->blockBoundingRect(quote);
    const QImage image = view.viewport()->grab().toImage();
    // The block's rectangle is in document coordinates and the image shows the viewport, so the
    // scroll offset is taken off.
    const int y = int(bounds.center().y()) - view.verticalScrollBar()->value();
    // Four pixels left of the quote's block is plain background, one pixel inside it is the rule.
    // The colours are the light scheme's, so the rule is the darker of the two.
    const QColor beside = image.pixelColor(int(bounds.left()) - 4, y);
    const QColor rule = image.pixelColor(int(bounds.left()) + 1, y);
    EXPECT_LT(rule.lightness(), beside.lightness() - 20);
}

// Edits of a shown preview are laid out as they come.
TEST_F(PreviewView, AnEditIsLaidOut)
{
    show(renderedFor(view, QStringLiteral("one\n")));
    // No events are processed between the edit and the second reading, so the new height must be
    // there as soon as it is asked for.
    const double height = view.document()->documentLayout()->documentSize().height();
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\nmore\nlines\n"));
    EXPECT_GT(view.document()->documentLayout()->documentSize().height(), height);
}

} // namespace
} // namespace morwick

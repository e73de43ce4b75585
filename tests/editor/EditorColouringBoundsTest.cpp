// The editor's colouring program kept within bounds, seen from the editor
// view: a program that stops answering, ends, swells or answers nonsense
// on a text's first stretch leaves that view as the table says, tells the
// view's owner why once, and every other view goes on being coloured.
#include "EditorViewFixture.h"
#include "editor/SyntaxColouringPart.h"

#include "core/SyntaxLanguage.h"
#include "core/Theme.h"
#include "support/ColouringProgramAccess.h"
#include "textview/LayoutManager.h"

#include <QSignalSpy>

#include <string_view>

using namespace morwick;
using namespace morwick::test;

namespace {

struct Fault {
    const char* mode;
    // Whether the colours the view showed before stay.
    bool coloursStay;
    // What the view's owner is told ("%1" the file's name).
    const char* told;
};

class EditorColouringBounds : public EditorViewTest, public testing::WithParamInterface<Fault> {
protected:
    void TearDown() override
    {
        // The other view goes before its document.
        delete otherScrollView;
        otherDocument.reset();
    }

    QRgb colourAt(const EditorTextView* of, int offset) const
    {
        return of->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, offset).rgba();
    }
    static QRgb painted(const DynamicColor& colour) { return colour.current().rgba(); }

    // A second view of another C++ document in the window.
    EditorTextView* openOther(const QString& text)
    {
        otherDocument = std::make_unique<Document>();
        otherDocument->textStorage()->setString(text);
        EditorTextView* other = EditorTextView::make(*otherDocument);
        otherScrollView = EditorTextView::makeScrollView(other);
        window->layout()->addWidget(otherScrollView);
        otherDocument->setSyntax(SyntaxLanguage::Choice::language(QStringLiteral("cpp")));
        return other;
    }

    std::unique_ptr<Document> otherDocument;
    EditorScrollView* otherScrollView = nullptr;
};

TEST_P(EditorColouringBounds, TheFaultyTextShowsAsTheTableSaysAndOtherTextsAreColoured)
{
    const Fault& fault = GetParam();
    // Quick enough for a test, generous enough for a loaded machine (which
    // takes a while to hand a swelling program its memory: the deadline is
    // not what that row is about); the swelling program is stopped long
    // before it troubles one.
    ColouringProcess::Limits limits;
    limits.questionMilliseconds = fault.mode == std::string_view("swells") ? 60000 : 2000;
    limits.memoryBytes = qint64(256) << 20;
    const FaultyColouringProgram program(QString::fromLatin1(fault.mode), limits);

    open(QStringLiteral("int x = 42; // note|"));
    QStringList told;
    view->onColouringProblem = [&told](const QString& problem) { told.append(problem); };
    QSignalSpy applied(view, &EditorTextView::syntaxHighlightingApplied);
    document->setSyntax(SyntaxLanguage::Choice::language(QStringLiteral("cpp")));
    ASSERT_EVENTUALLY_WITHIN(applied.count() == 1, 60000);
    ASSERT_EQ(colourAt(view, 0), painted(Theme::Syntax::type()));

    // The comment now holds the mark the program fails on.
    type(QStringLiteral(" MORWICK-FAULT"));
    ASSERT_EVENTUALLY_WITHIN(!told.isEmpty(), 60000);
    QString expected = QString::fromUtf8(fault.told);
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(document->displayName());
    EXPECT_EQ(told.first(), expected);
    if (fault.coloursStay) {
        EXPECT_TRUE(view->colouring().isColoured());
        EXPECT_EQ(colourAt(view, 0), painted(Theme::Syntax::type()));
        EXPECT_EQ(colourAt(view, 8), painted(Theme::Syntax::number()));
    } else {
        EXPECT_FALSE(view->colouring().isColoured());
        EXPECT_FALSE(view->layoutManager()->temporaryAttribute(LayoutManager::TemporaryAttribute::Foreground, 0).isValid());
    }

    // Another text is coloured meanwhile.
    EditorTextView* other = openOther(QStringLiteral("double y = 1.5; /* other */"));
    QSignalSpy otherApplied(other, &EditorTextView::syntaxHighlightingApplied);
    ASSERT_EVENTUALLY_WITHIN(otherApplied.count() >= 1, 60000);
    EXPECT_EQ(colourAt(other, 0), painted(Theme::Syntax::type()));
    EXPECT_EQ(colourAt(other, 11), painted(Theme::Syntax::number()));

    // However often the faulty text is coloured again, its owner was told
    // once, and the program started only a few times.
    type(QStringLiteral("!"));
    view->applySyntaxHighlighting();
    runQueuedEvents(2);
    EXPECT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_LE(program.starts(), 10);
}

// The fault on the text's first stretch, what the view then shows, and what
// its owner hears.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorColouringBounds,
    testing::Values(
        Fault{"silent", false, "“%1” is shown without colours: colouring it took too long."},
        Fault{"swells", false, "“%1” is shown without colours: colouring it needed too much memory."},
        Fault{"exits", true, "Syntax colours may be missing or out of date: the colouring program keeps failing."},
        Fault{"garbage", true, "Syntax colours may be missing or out of date: the colouring program keeps failing."}),
    [](const auto& info) { return std::string(info.param.mode); });

} // namespace

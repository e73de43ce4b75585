// A rendered preview as a screen reader meets it: a named, read-only
// document whose text reads as the preview does (a table row by row, its
// cells apart, and none of the marks a text document keeps for its frames),
// whose links Tab reaches (each the selection a reader hears) and Return
// follows.

#include "MarkdownTestStyle.h"

#include "platform/Workspace.h"
#include "syntax/MarkdownRenderer.h"
#include "syntax/PreviewTextView.h"
#include "support/AccessibleEventRecorder.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace morwick {
namespace {

const QString previewText = QStringLiteral("# Notes\n\n- first banana\n- second item\n\n| Fruit | Colour |\n| --- | --- |\n"
                                           "| banana | yellow |\n\nSee [the site](https://example.org) for more.\n");

class PreviewReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        Workspace::Desktop desktop;
        desktop.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        Workspace::setDesktop(desktop);
        std::unique_ptr<QTextDocument> document =
            MarkdownRenderer::render(previewText, test::markdownTestStyle(), MarkdownRenderer::Colourer{});
        view.resize(500, 400);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        PreviewTextView::prepare(*document, view.layoutGeometry());
        view.showRendered(std::move(document), true, view.layoutGeometry());
        view.setFocus(Qt::OtherFocusReason);
    }

    void TearDown() override { Workspace::resetDesktop(); }

    QAccessibleInterface* element() { return QAccessible::queryAccessibleInterface(&view); }

    QString allText()
    {
        QAccessibleTextInterface* text = element()->textInterface();
        return text ? text->text(0, text->characterCount()) : QString();
    }

    PreviewTextView view;
    QList<QUrl> opened;
};

TEST_F(PreviewReading, IsANamedDocumentWhoseTextReadsAsThePreview)
{
    QAccessibleInterface* document = element();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->role(), QAccessible::Document);
    EXPECT_FALSE(document->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(document->state().readOnly);
    ASSERT_NE(document->textInterface(), nullptr);
    const QString text = allText();
    EXPECT_FALSE(text.contains(QChar(0xfdd0)) || text.contains(QChar(0xfdd1)) || text.contains(QChar::ParagraphSeparator))
        << text.toStdString();
    // One character a reader gets for each of the document's, so that the
    // caret's offsets are the view's.
    EXPECT_EQ(text.size(), view.document()->characterCount() - 1);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("Notes"));
    // A list item is its line, after the mark the preview draws.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.endsWith(QStringLiteral("\tfirst banana")); }))
        << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Fruit\tColour"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("banana\tyellow"))) << text.toStdString();
    // A line at an offset is the line a reader walks to.
    int start = -1;
    int end = -1;
    const int offset = int(text.indexOf(QStringLiteral("banana\tyellow")));
    EXPECT_EQ(document->textInterface()->textAtOffset(offset + 2, QAccessible::LineBoundary, &start, &end).trimmed(),
              QStringLiteral("banana\tyellow"));
}

TEST_F(PreviewReading, TabReachesTheLinkAndReturnFollowsIt)
{
    ASSERT_TRUE(view.hasFocus());
    test::AccessibleEventRecorder listening;
    QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_TRUE(view.hasFocus()) << "Tab left the preview before its link";
    QAccessibleTextInterface* text = element()->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(text->text(start, end), QStringLiteral("the site"));
    // A reader is told: the link is the selection, the caret at its end.
    const QList<test::AccessibleEventRecorder::Event> selected =
        listening.events(&view, test::AccessibleEventRecorder::Kind::Selection);
    ASSERT_EQ(selected.size(), 1) << "moving to the link told a reader nothing";
    EXPECT_EQ(selected.first().selectionStart, start);
    EXPECT_EQ(selected.first().selectionEnd, end);
    const QList<test::AccessibleEventRecorder::Event> caret = listening.events(&view, test::AccessibleEventRecorder::Kind::Cursor);
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.last().cursor, text->cursorPosition());
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
}

} // namespace
} // namespace morwick

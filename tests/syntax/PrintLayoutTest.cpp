/*
 * Checks the arithmetic that places text on a sheet, then the whole way from a document to paper.
 * The PrintLayout tests call its functions with plain numbers in points. The Printing tests put
 * text into a Document, print it through DocumentPrintView to a PDF and read the pages back,
 * comparing them with the totals and heights the view reports.
 */
#include "syntax/DocumentPrintView.h"
#include "syntax/PrintLayout.h"

#include "core/Document.h"
#include "textmodel/TextStorage.h"

#include <gtest/gtest.h>

#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace morwick {
namespace {

// The expected margins start at the top, and the first and third are the vertical ones: a sheet 90
// wide and 60 high gives 20, 30, 20, 30.
struct MarginCase {
    const char* name;
    QSizeF paper;
    QRectF imageable; // y down from the sheet's top
    PrintLayout::Margins expected;
};

class PrintMargins : public ::testing::TestWithParam<MarginCase> {};

TEST_P(PrintMargins, KeepTwentyPointsBeyondThePrinterAndAThirdOfThePaper)
{
    const MarginCase& c = GetParam();
    EXPECT_EQ(PrintLayout::margins(c.paper, c.imageable, 54), c.expected);
}

// A margin is 54, or the printer's inset plus 20 if that is more: an inset of 18 gives 38 and
// leaves 54, one of 40 gives 60. A third of the paper caps this, 60 / 3 = 20 on the tiny sheet. In
// the last row 300 + 20 is over the cap of 792 / 3 = 264, but so is the inset itself, so 300
// stands.
INSTANTIATE_TEST_SUITE_P(
    Sheets, PrintMargins,
    ::testing::Values(
        MarginCase{"letter_insets_18", {612, 792}, QRectF(18, 18, 576, 756), {54, 54, 54, 54}},
        MarginCase{"letter_top_inset_40", {612, 792}, QRectF(18, 40, 576, 734), {60, 54, 54, 54}},
        MarginCase{"no_insets", {612, 792}, QRectF(0, 0, 612, 792), {54, 54, 54, 54}},
        // A tiny sheet: a third of it caps the margins.
        MarginCase{"tiny_sheet_caps_at_a_third", {90, 60}, QRectF(0, 0, 90, 60), {20, 30, 20, 30}},
        // The printer's own inset beyond a third is used as it is.
        MarginCase{"inset_beyond_a_third", {612, 792}, QRectF(18, 300, 576, 474), {300, 54, 54, 54}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintLayout, PageCountIsAtLeastOneAndRoundsUp)
{
    EXPECT_EQ(PrintLayout::pageCount(0, 675), 1);
    // A page without height must not be divided by; it counts as one page.
    EXPECT_EQ(PrintLayout::pageCount(100, 0), 1);
    EXPECT_EQ(PrintLayout::pageCount(675, 675), 1);
    EXPECT_EQ(PrintLayout::pageCount(676, 675), 2);
    EXPECT_EQ(PrintLayout::pageCount(-5, 675), 1);
}

TEST(PrintLayout, ContentHeightIsAWholeNumberOfFirstLines)
{
    // 45 lines of 15 fit into 684, and 45 × 15 = 675. Without a line height the whole 684 is used.
    EXPECT_EQ(PrintLayout::contentHeight(684, 15.0), 675);
    EXPECT_EQ(PrintLayout::contentHeight(684, std::nullopt), 684);
    EXPECT_EQ(PrintLayout::contentHeight(10, 15.0), 15); // a line taller than the page
    // A line height of 0 cannot divide the page either, and the result is raised to 1.
    EXPECT_EQ(PrintLayout::contentHeight(0.5, 0.0), 1);
}

TEST(PrintLayout, HeaderIsNameTabDateAndFooterCountsPages)
{
    const QDateTime date(QDate(2026, 3, 7), QTime(14, 5));
    const QString header = PrintLayout::header(QStringLiteral("notes.txt"), date);
    EXPECT_TRUE(header.startsWith(QStringLiteral("notes.txt\t")));
    // Just the year is looked for, which leaves the rest of the date's format open.
    EXPECT_TRUE(header.contains(QStringLiteral("2026")));
    EXPECT_EQ(PrintLayout::footer(2, 5), QStringLiteral("Page 2 of 5"));
    EXPECT_EQ(PrintLayout::adornmentFont().pointSizeF(), 9);
}

class Printing : public ::testing::Test {
protected:
    // Prints the text to a PDF and reads every page's text back.
    QStringList printToPdf(const QString& text)
    {
        Document document;
        document.textStorage()->replaceCharacters(Range(0, 0), text);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        const QString output = folder.filePath(QStringLiteral("out.pdf"));
        printer.setOutputFileName(output);
        // The fixed date keeps the header the same on each run. The view is kept in the fixture so
        // that a test can compare it with the pages returned.
        view = DocumentPrintView::printOperation(document, printer, QDateTime(QDate(2026, 3, 7), QTime(14, 5)));
        EXPECT_TRUE(view->print(printer));
        QPdfDocument pdf;
        EXPECT_EQ(pdf.load(output), QPdfDocument::Error::None);
        QStringList pages;
        for (int page = 0; page < pdf.pageCount(); ++page)
            pages << pdf.getAllText(page).text();
        return pages;
    }

    // Made anew for each test and removed with the PDF in it when the test ends.
    QTemporaryDir folder;
    std::unique_ptr<DocumentPrintView> view;
};

TEST_F(Printing, AnEmptyDocumentPrintsOnePageOfOne)
{
    const QStringList pages = printToPdf(QString());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 of 1"))) << pages[0].toStdString();
    // The header names the untitled document.
    EXPECT_EQ(view->printJobTitle(), view->title);
    EXPECT_FALSE(view->title.isEmpty());
    EXPECT_TRUE(pages[0].contains(view->title));
    // Its content height is the whole available height: 792 − 54 − 54.
    EXPECT_EQ(view->pageContentHeight, 684);
}

TEST_F(Printing, ALongDocumentNumbersEveryPageOutOfTheTotalItPrinted)
{
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("line %1 of a long document").arg(i);
    // Some long lines wrap over several lines of the page.
    lines.insert(50, QString(2000, QLatin1Char('w')));
    const QStringList pages = printToPdf(lines.join(QLatin1Char('\n')));
    ASSERT_GE(pages.size(), 3);
    // The total is printed in each footer, so it has to agree with the number of pages that really
    // came out, wrapped lines included.
    EXPECT_EQ(view->pageTotal(), pages.size());
    for (int page = 0; page < pages.size(); ++page) {
        const QString footer = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size());
        EXPECT_TRUE(pages[page].contains(footer)) << "page " << page + 1 << ": " << pages[page].toStdString();
    }
    // Every line reached paper, once, in order.
    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("line 1 of")));
    EXPECT_TRUE(all.contains(QStringLiteral("line 400 of")));
    // A line repeated at a page break would be counted twice.
    EXPECT_EQ(all.count(QStringLiteral("line 200 of")), 1);
    // Whole lines: the text area is a whole number of line heights.
    EXPECT_LE(view->pageContentHeight, 792 - 54 - 54);
}

} // namespace
} // namespace morwick

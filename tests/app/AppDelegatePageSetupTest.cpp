// File ▸ Page Setup…: the application's command, and the layout it leaves
// for every later print.
#include "app/AppDelegate.h"

#include "core/Document.h"
#include "platform/commands/CommandRouter.h"
#include "platform/commands/MenuItem.h"
#include "platform/Prompter.h"
#include "textmodel/TextStorage.h"
#include "syntax/DocumentPrintView.h"
#include "window/DocumentSaver.h"
#include "window/MorwickWindowController.h"
#include "window/PageSetup.h"
#include "window/WindowServices.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace morwick;

namespace {

// Differs from a5Landscape() in size, orientation and margins (18 points are 6.35 mm, not 20), so
// a layout that was wrongly kept or wrongly replaced shows up in the checks.
QPageLayout letterPortrait()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                       QPageLayout::Point);
}

QPageLayout a5Landscape()
{
    return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

// Margins are read in millimetres whatever unit the layout holds, so this serves layouts that have
// been through a printer too; the 0.1 mm tolerance absorbs rounding between units.
void expectA5Landscape(const QPageLayout& layout)
{
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.left(), 20, 0.1);
    EXPECT_NEAR(margins.top(), 20, 0.1);
    EXPECT_NEAR(margins.right(), 20, 0.1);
    EXPECT_NEAR(margins.bottom(), 20, 0.1);
}

// The printer every window prints with: a printer of Qt's, made by the
// printing module.
QPrinter& sharedPrinter()
{
    QPagedPaintDevice* const printer = PageSetup::printer();
    EXPECT_NE(dynamic_cast<QPrinter*>(printer), nullptr);
    return *static_cast<QPrinter*>(printer);
}

// The printer outlives each test, so the fixture notes its format and layout, starts from a known
// Letter layout and puts everything back. The dialog is replaced by a function that answers at
// once with `answer`.
class PageSetupCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        QPrinter& printer = sharedPrinter();
        m_format = printer.outputFormat();
        m_layout = printer.pageLayout();
        printer.setPageLayout(letterPortrait());
        // The layout is copied before `done` runs, because the answer may change the printer's
        // layout.
        delegate.windowServices().presentPageSetup = [this](QWidget*, QPagedPaintDevice& printer,
                                                            const PageSetup::Done& done) {
            ++asked;
            shownLayout = printer.pageLayout();
            done(answer);
        };
    }
    void TearDown() override
    {
        QPrinter& printer = sharedPrinter();
        // Clearing the file name can itself change a QPrinter's output format, so the saved format
        // is set after it, and the layout last, on the printer as it will stay.
        printer.setOutputFileName(QString());
        printer.setOutputFormat(m_format);
        printer.setPageLayout(m_layout);
    }

    // Goes through the router as a menu choice would; true means that something handled the
    // command. The stubbed dialog has answered by the time this returns.
    bool runPageSetup()
    {
        MenuItem item(QStringLiteral("Page Setup…"), QStringLiteral("showPageSetup:"));
        return CommandRouter::send(item.actionName(), &item, nullptr);
    }

    AppDelegate delegate;
    // The layout the dialog is answered with; empty stands for a cancelled dialog.
    std::optional<QPageLayout> answer;
    int asked = 0;
    QPageLayout shownLayout;

private:
    QPrinter::OutputFormat m_format = QPrinter::NativeFormat;
    QPageLayout m_layout;
};

} // namespace

// The Letter portrait layout set in SetUp() must reach the dialog unchanged.
TEST_F(PageSetupCommand, TheMenuItemIsEnabledAndAsksWithTheCurrentLayout)
{
    MenuItem item(QStringLiteral("Page Setup…"), QStringLiteral("showPageSetup:"));
    EXPECT_TRUE(CommandRouter::validate(&item));
    ASSERT_TRUE(runPageSetup());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shownLayout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(shownLayout.orientation(), QPageLayout::Portrait);
}

TEST_F(PageSetupCommand, TheChosenLayoutIsWhatPrintingUses)
{
    answer = a5Landscape();
    ASSERT_TRUE(runPageSetup());
    ASSERT_EQ(asked, 1);
    QPrinter& printer = sharedPrinter();
    expectA5Landscape(printer.pageLayout());

    // The print path lays the document out for that printer and prints to it.
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("out.pdf"));
    // Changing the format may change what the printer holds, so the layout is checked again
    // afterwards, before anything is laid out for it.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    expectA5Landscape(printer.pageLayout());
    Document document;
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("printed on A5"));
    const std::unique_ptr<DocumentPrintView> view = DocumentPrintView::printOperation(document, printer, QDateTime());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->print(printer));

    // 20 mm is 56.69 points (the layout counts whole points): the text
    // keeps to the chosen margins at the sides, and the sheet is A5 turned
    // sideways (595.28 by 419.53 points).
    const double margin = 20 * 72 / 25.4;
    // The margin is about 56.69, so a left edge at a whole 57 passes, and the column is expected
    // at about 595.28 - 113.39 = 481.89 points wide. The top is only bounded from below: text may
    // start lower than the margin, but not above it.
    EXPECT_NEAR(view->textLeft, margin, 0.5);
    EXPECT_NEAR(view->columnWidth, 595.28 - 2 * margin, 1.0);
    EXPECT_GE(view->textTop, margin);
    QFile pdf(output);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search. The two captures are the sheet's width and height in points; a sheet left upright
    // would give them the other way round.
    const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                                            .match(QString::fromLatin1(pdf.readAll()));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), 595.28, 0.5);
    EXPECT_NEAR(box.captured(2).toDouble(), 419.53, 0.5);
}

TEST_F(PageSetupCommand, CancellingKeepsTheLayoutChosenBefore)
{
    answer = a5Landscape();
    ASSERT_TRUE(runPageSetup());
    // With no answer, the second run is a cancel.
    answer.reset();
    ASSERT_TRUE(runPageSetup());
    EXPECT_EQ(asked, 2);
    // The dialog opened on the earlier choice, and it stays.
    expectA5Landscape(shownLayout);
    expectA5Landscape(sharedPrinter().pageLayout());
}

namespace {

// `run` is a plain function pointer, so the lambdas in the table below cannot capture; what they
// need comes in as arguments.
struct UnavailableRow {
    const char* name;
    void (*run)(AppDelegate& delegate, MorwickWindowController& window);
};

// GoogleTest finds this by argument type and prints the row's name in failure messages instead of
// its bytes.
void PrintTo(const UnavailableRow& row, std::ostream* out) { *out << row.name; }

class WithoutThePrintingModule : public ::testing::TestWithParam<UnavailableRow> {};

// The printing module is missing: each command that needs it says why,
// as a preview that cannot be shown does, instead of doing nothing.
TEST_P(WithoutThePrintingModule, TheCommandSaysWhyNothingPrints)
{
    AppDelegate delegate;
    MorwickWindowController* window = delegate.makeWindow(true);
    // Holding the shared pointers keeps the alerts readable after the command has returned.
    QList<std::shared_ptr<Prompter::Pending>> prompts;
    Prompter::setScript([&prompts](const std::shared_ptr<Prompter::Pending>& pending) { prompts << pending; });
    int asked = 0;
    delegate.windowServices().presentPageSetup = [&asked](QWidget*, QPagedPaintDevice&, const PageSetup::Done&) {
        ++asked;
    };
    // A null printer stands for the missing module, while nullopt ends the override. Both the
    // override and the prompt script are undone before the assertions, so an early return from a
    // failed ASSERT cannot leave them to later tests. An ASSERT inside `run` leaves only that
    // lambda.
    PageSetup::usePrinter(nullptr);
    GetParam().run(delegate, *window);
    PageSetup::usePrinter(std::nullopt);
    Prompter::setScript({});

    EXPECT_EQ(asked, 0);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0]->alert().messageText, QStringLiteral("Printing isn\u2019t available."));
    EXPECT_EQ(prompts[0]->alert().informativeText,
              QStringLiteral("Morwick\u2019s printing module is missing or can\u2019t be opened."));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WithoutThePrintingModule,
    ::testing::Values(UnavailableRow{"page_setup",
                                     [](AppDelegate&, MorwickWindowController&) {
                                         // The command still counts as handled without a printer:
                                         // it answers with the alert.
                                         MenuItem item(QStringLiteral("Page Setup…"), QStringLiteral("showPageSetup:"));
                                         ASSERT_TRUE(CommandRouter::send(item.actionName(), &item, nullptr));
                                     }},
                      UnavailableRow{"print",
                                     [](AppDelegate&, MorwickWindowController& window) {
                                         window.documentSaver().printDocument();
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Tests the status bar and the chrome buttons it uses as bare widgets, without an app window
 * controller. Values are pushed into the bar and the results read from its child widgets, its
 * counters and, for the caret readout, the pixels and regions painted. Timed messages run on a
 * manual clock, while fades, paints and menus go through the real event loop and are polled for.
 * Several setters only store a value, so the matching apply call has to follow before the widgets
 * are read.
 */
#include "core/AppSettings.h"
#include "core/TextFormat.h"
#include "core/Theme.h"
#include "core/UpdateAvailability.h"
#include "support/ManualClock.h"
#include "support/PaintedRegion.h"
#include "support/Wait.h"
#include "widgets/ChromeButton.h"
#include "window/CaretReadoutView.h"
#include "window/StatusBarView.h"
#include "window/StatusTextButton.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <map>
#include <utility>
#include <vector>

namespace morwick {
namespace {

// The bar's messages run on a clock the test advances by hand.
class StatusBar : public ::testing::Test {
protected:
    StatusBar()
    {
        // The fixed width of 900 is what the sidebar test measures the right edge against.
        bar.resize(900, 26);
        bar.show();
    }
    // Has to stay above the bar, which takes its timers from this clock while being built and must
    // be destroyed before it.
    test::ManualClock clock;
    StatusBarView bar{nullptr, clock.timers()};
};

TEST_F(StatusBar, MessageLastsItsDuration)
{
    bar.showMessage(QStringLiteral("Nothing to reveal"), 1.5);
    EXPECT_EQ(bar.messageText(), QStringLiteral("Nothing to reveal"));
    EXPECT_EQ(bar.messageOpacity(), 1.0);
    EXPECT_TRUE(bar.hasMessageTimer());
    EXPECT_EQ(bar.lastMessageDuration(), 1.5);
    // The duration is in seconds and the clock in milliseconds: 1.5 s ends at 1500, so 1499 is the
    // last moment the message must still be whole.
    clock.advance(1499);
    EXPECT_EQ(bar.messageText(), QStringLiteral("Nothing to reveal"));
    EXPECT_EQ(bar.messageOpacity(), 1.0);
    EXPECT_TRUE(bar.hasMessageTimer());
    clock.advance(1);
    EXPECT_FALSE(bar.hasMessageTimer());
    // The timer's end only starts the fade. The text goes when the fade is done, so it is polled
    // for, while the timer is gone at once.
    ASSERT_EVENTUALLY(bar.messageText().isEmpty());
    EXPECT_EQ(bar.messageOpacity(), 0.0);
}

TEST_F(StatusBar, NewerMessageIsNotCutShortByTheOlderTimer)
{
    bar.showMessage(QStringLiteral("first"), 1.5);
    clock.advance(1000);
    // Shown at 1000, this message is due to end at 2500. The steps below reach 1800, past the
    // first message's end at 1500, then 2499 and finally 2500.
    bar.showMessage(QStringLiteral("second"), 1.5);
    // Past the end of the first message: the second stays its own time.
    clock.advance(800);
    EXPECT_EQ(bar.messageText(), QStringLiteral("second"));
    EXPECT_EQ(bar.messageOpacity(), 1.0);
    clock.advance(699);
    EXPECT_EQ(bar.messageText(), QStringLiteral("second"));
    EXPECT_EQ(bar.messageOpacity(), 1.0);
    clock.advance(1);
    ASSERT_EVENTUALLY(bar.messageText().isEmpty());
}

// The editor ends a chord hint with fadeOutMessage(); a timed message's timer
// must die with it, or it would fade the next message early.
TEST_F(StatusBar, FadingOutStopsThePendingTimer)
{
    bar.showMessage(QStringLiteral("first"), 1.5);
    clock.advance(500);
    bar.fadeOutMessage();
    // Without this stop the first timer would fire at 1500 and fade the hint, which is shown at
    // 500 and watched until 2000.
    EXPECT_FALSE(bar.hasMessageTimer());
    bar.showHint(QStringLiteral("Ctrl+K was pressed. Waiting for second key…"));
    clock.advance(1500); // past the first message's end
    EXPECT_EQ(bar.messageText(), QStringLiteral("Ctrl+K was pressed. Waiting for second key…"));
    EXPECT_EQ(bar.messageOpacity(), 1.0);
}

TEST_F(StatusBar, HintStaysUntilFadedOut)
{
    const int generation = bar.messageGeneration();
    bar.showHint(QStringLiteral("hint"));
    EXPECT_FALSE(bar.hasMessageTimer());
    // Each hint raises the generation by one, even though no timer is started for it.
    EXPECT_EQ(bar.messageGeneration(), generation + 1);
    clock.advance(60'000);
    EXPECT_EQ(bar.messageText(), QStringLiteral("hint"));
    bar.fadeOutMessage();
    // Read without polling: after fadeOutMessage() the text counts as empty at once.
    EXPECT_TRUE(bar.messageText().isEmpty());
}

TEST_F(StatusBar, CaretReadoutShowsHidesAndSkipsRepeats)
{
    bar.showCaret(QStringLiteral("Line 1, Column 1"));
    EXPECT_TRUE(bar.isCaretShown());
    // The layout count is the measure here: it must stay the same for a repeated text and for one
    // of equal width, and rise when the readout gets wider.
    const int layouts = bar.layoutCount();
    bar.showCaret(QStringLiteral("Line 1, Column 1"));
    EXPECT_EQ(bar.layoutCount(), layouts);
    // Typing moves the column: a readout as wide as the last keeps the layout.
    bar.showCaret(QStringLiteral("Line 1, Column 2"));
    EXPECT_EQ(bar.caretText(), QStringLiteral("Line 1, Column 2"));
    EXPECT_EQ(bar.layoutCount(), layouts);
    bar.showCaret(QStringLiteral("Line 1, Column 2000"));
    EXPECT_GT(bar.layoutCount(), layouts);
    bar.showCaret(std::nullopt);
    EXPECT_FALSE(bar.isCaretShown());
    // An empty string hides the readout just as no value does.
    bar.showCaret(QString());
    EXPECT_FALSE(bar.isCaretShown());
}

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    // Reading a widget that has not been painted adds an entry of 0, so the tests can compare
    // counts without looking for the key first.
    std::map<const QObject*, int> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        // The event is only counted. Returning true would swallow it and the widget would never
        // paint.
        return false;
    }
};

TEST(StatusBarInWindow, ANewReadoutRepaintsItselfAloneInTheBarsColours)
{
    // The bar sits in a window, as it does along the editor column.
    QWidget window;
    window.resize(900, 100);
    auto* inner = new StatusBarView(&window);
    inner->setGeometry(0, 74, 900, 26);
    StatusBarView& bar = *inner;
    window.show();
    CaretReadoutView* readout = bar.caretLabel();
    PaintCounter counter;
    bar.installEventFilter(&counter);
    readout->installEventFilter(&counter);
    bar.showCaret(QStringLiteral("Line 1, Column 1"));
    // The first text lays out the bar, so both widgets paint. Both counts have to arrive before
    // they are cleared, or a late paint would be charged to the second text.
    ASSERT_EVENTUALLY(counter.paints[readout] > 0 && counter.paints[&bar] > 0);
    counter.paints.clear();
    bar.showCaret(QStringLiteral("Line 1, Column 2"));
    ASSERT_EVENTUALLY(counter.paints[readout] > 0);
    // Holds only while the new text is as wide as the old one, so that no layout runs, and while
    // the readout is opaque. For a child that is not opaque Qt paints the parent behind it again.
    EXPECT_EQ(counter.paints[&bar], 0);
    EXPECT_EQ(readout->textColor(), Theme::systemSecondaryLabel().current());

    // Its pixels: the bar's fill around text in the readout's colour.
    const QImage picture = readout->grab().toImage();
    const QColor chrome = Theme::chrome().current();
    // The top right corner lies clear of the glyphs, so it shows the fill. The readout has to
    // paint this itself, as the bar is not repainted beneath it.
    EXPECT_EQ(picture.pixelColor(picture.width() - 1, 0).rgb(), chrome.rgb());
    bool hasText = false;
    // One pixel that differs from the fill is enough to prove that text was drawn, so both loops
    // stop at the first.
    for (int y = 0; y < picture.height() && !hasText; ++y) {
        for (int x = 0; x < picture.width() && !hasText; ++x)
            hasText = picture.pixelColor(x, y).rgb() != chrome.rgb();
    }
    EXPECT_TRUE(hasText);

    // Read out as static text.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(readout);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Line 1, Column 2"));
}

// A readout that changes at its end paints only from what changed, and the
// bar then shows what a paint of the whole readout shows.
TEST(StatusBarInWindow, ANewReadoutPaintsFromWhereItChanged)
{
    QWidget window;
    window.resize(900, 100);
    auto* bar = new StatusBarView(&window);
    bar->setGeometry(0, 74, 900, 26);
    window.show();
    // A window that is not exposed yet gets no paints, and the regions recorded below would stay
    // empty.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CaretReadoutView* readout = bar->caretLabel();
    PaintedRegion painted(readout);
    // Delivers the posted update and layout requests, then handles what they led to, so that the
    // recorded region belongs to one text change alone.
    const auto settle = [&] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    bar->showCaret(QStringLiteral("Line 1250001, Column 19"));
    ASSERT_EVENTUALLY(!painted.region().isEmpty());
    settle();
    // A readout that grows or shrinks is laid out again, and so painted whole.
    const std::vector<std::pair<const char*, bool>> changes = {
        {"Line 1250001, Column 20", true},  {"Line 1250001, Column 21", true}, {"Line 1250002, Column 21", true},
        {"Line 1250002, Column 219", false}, {"Line 1250002, Column 2", false}, {"Line 1250002, Column 3", true}};
    // The steps build on each other: the flag says whether a text is as wide as the one before it,
    // so the table's order matters. "Column 219" is one digit longer than "Column 21", and "Column
    // 2" two digits shorter than that.
    for (const auto& [next, sameWidth] : changes) {
        painted.clear();
        bar->showCaret(QString::fromLatin1(next));
        settle();
        ASSERT_FALSE(painted.region().isEmpty()) << next;
        if (sameWidth) {
            // The earliest change in a step of equal width is the last digit of the line number,
            // the 12th of 23 characters. That is about halfway along, so a third of the width is a
            // safe lower bound whatever the font.
            EXPECT_GT(painted.region().boundingRect().left(), readout->width() / 3) << next;
        }
        // A partial paint must leave no remains of the old text, so the result is compared with a
        // paint of the whole readout.
        EXPECT_TRUE(showsAWholePaint(readout)) << next;
    }
    // A text that differs from its start paints it all.
    painted.clear();
    bar->showCaret(QStringLiteral("3 lines, 40 words, 212 characters selected"));
    settle();
    // The first character already differs, so nothing of the old text can be kept and the region
    // starts at the left edge.
    EXPECT_EQ(painted.region().boundingRect().left(), 0);
    EXPECT_TRUE(showsAWholePaint(readout));
}

TEST_F(StatusBar, FileIndicatorsNameTheSyntaxAndFormat)
{
    // Without a syntax name there is nothing to show, so the button is hidden until a name has
    // been set and applied.
    bar.applyFileIndicators();
    EXPECT_TRUE(bar.syntaxButton()->isHidden());
    bar.setSyntaxName(QStringLiteral("Plain Text"));
    bar.applyFileIndicators();
    EXPECT_FALSE(bar.syntaxButton()->isHidden());
    EXPECT_EQ(bar.syntaxButton()->text(), QStringLiteral("Plain Text"));
    EXPECT_EQ(bar.syntaxButton()->toolTip(), QStringLiteral("Not highlighted — click to pick a language"));
    // No format has been set yet, so the tooltip holds only the click line. Once one is set, lines
    // for the encoding and the line endings come before it.
    EXPECT_EQ(bar.fileButton()->toolTip(), QStringLiteral("Click for indentation, wrap, and more"));
    bar.setSyntaxName(QStringLiteral("Python"));
    TextFormat format = TextFormat::defaultFormat();
    format.lineEnding = TextFormat::LineEnding::crlf;
    bar.setFormat(format);
    bar.applyFileIndicators();
    EXPECT_EQ(bar.syntaxButton()->toolTip(), QStringLiteral("Highlighted as Python — click to change"));
    EXPECT_EQ(bar.fileButton()->toolTip(), QStringLiteral("Encoding — %1\nLine endings — CRLF\nClick for indentation, wrap, and more")
                                               .arg(format.encodingName()));
}

TEST_F(StatusBar, VaultButtonShowsOnlyWhileTheSidebarIsHidden)
{
    bar.showFolder(QStringLiteral("Projects"), true, QStringLiteral("~/Projects"));
    EXPECT_FALSE(bar.vaultButton()->isHidden());
    EXPECT_EQ(bar.vaultButton()->text(), QStringLiteral("Vault: Projects"));
    EXPECT_TRUE(bar.vaultButton()->toolTip().startsWith(QStringLiteral("Vault — ~/Projects\nSwitch vault (")));
    bar.setSidebarVisible(true);
    // setSidebarVisible() is followed by an explicit apply before the button is read. showFolder()
    // needs none, as its new text is expected straight away.
    bar.applyFolderIndicator();
    EXPECT_TRUE(bar.vaultButton()->isHidden());
    bar.setSidebarVisible(false);
    bar.showFolder(QStringLiteral("notes"), false, std::nullopt);
    EXPECT_EQ(bar.vaultButton()->text(), QStringLiteral("notes"));
    // Without a path the tooltip falls back on the folder's name. Only the start is compared,
    // which leaves the remaining lines free to change.
    EXPECT_TRUE(bar.vaultButton()->toolTip().startsWith(QStringLiteral("Folder, not a vault — notes\n")));
}

TEST_F(StatusBar, SidebarSideMovesTheToggle)
{
    EXPECT_EQ(bar.sidebarButton()->geometry().left(), 6);
    EXPECT_EQ(bar.sidebarButton()->symbolName(), QStringLiteral("sidebar.left"));
    // The argument 1 picks the right side. The call stores the side in the settings and moves the
    // button at once, with no further call from the test.
    bar.moveSidebar(1);
    EXPECT_EQ(AppSettings::sidebarSide(), AppSettings::SidebarSide::right);
    EXPECT_EQ(bar.sidebarButton()->symbolName(), QStringLiteral("sidebar.right"));
    // QRect::right() is left + width - 1, so 1 is added to get the true edge. The gap of 6 is the
    // same as on the left side.
    EXPECT_EQ(bar.sidebarButton()->geometry().right() + 1, 900 - 6);
    // The check marks are set when the menu is updated, so this has to run before the actions are
    // read. The entries at 2 and 3 are the left and right side.
    bar.menuNeedsUpdate(bar.sidebarMenu());
    const QList<QAction*> actions = bar.sidebarMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show Sidebar"));
    EXPECT_FALSE(actions[2]->isChecked());
    EXPECT_TRUE(actions[3]->isChecked());
}

TEST_F(StatusBar, NarrowBarDropsTheCaretReadoutAndKeepsItsButtons)
{
    bar.setSyntaxName(QStringLiteral("Plain Text"));
    bar.applyFileIndicators();
    bar.showCaret(QStringLiteral("Line 10, Column 4"));
    bar.resize(150, 26);
    // At a width of 150 not everything fits. The readout gets an empty rectangle and the message
    // no width, while the buttons keep their full 22.
    EXPECT_TRUE(bar.caretLabel()->geometry().isEmpty());
    EXPECT_EQ(bar.shortcutsButton()->width(), 22);
    EXPECT_EQ(bar.messageLabel()->width(), 0);
}

TEST_F(StatusBar, FileMenuHoldsTheFormatSubmenusAndToggles)
{
    // The caller owns the menu that makeFileMenu() builds, so the test holds it in a unique_ptr.
    std::unique_ptr<QMenu> menu(bar.makeFileMenu());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Indentation", "Line Endings", "-", "Save with Encoding", "Reopen with Encoding", "-",
                                   "Markdown Preview", "Word Wrap", "Line Numbers"}));
}

TEST(ChromeButtonScale, SymbolFollowsTheInterfaceScale)
{
    ChromeButton button(QStringLiteral("plus"), QStringLiteral("New Tab"), 12);
    EXPECT_EQ(button.imagePointSize(), 12);
    AppSettings::setInterfaceScale(0.85);
    button.applyChromeMetrics();
    // The scaled size lands on a quarter point: 12 × 0.85 is 10.2 and becomes 10.25, and 12 × 1.6
    // below is 19.2 and becomes 19.25. A new scale reaches the button through
    // applyChromeMetrics().
    EXPECT_EQ(button.imagePointSize(), 10.25);
    AppSettings::setInterfaceScale(1.6);
    button.applyChromeMetrics();
    EXPECT_EQ(button.imagePointSize(), 19.25);
    const int builds = button.imageBuildCount();
    button.setSymbol(QStringLiteral("plus"));
    // Setting the symbol the button already has must not build its image again.
    EXPECT_EQ(button.imageBuildCount(), builds);
    button.setFillInsets(QSizeF(0, 4));
    button.resize(26, 26);
    // The height inset comes off both the top and the bottom: 26 - 2 × 4 leaves 18, starting at 4.
    EXPECT_EQ(button.focusRingMaskBounds(), QRectF(0, 4, 26, 18));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("New Tab"));
}

TEST(ChromeButtonScale, UnknownSymbolHasNoImageButStillClicks)
{
    // A name without a symbol leaves the button without an image, but it must still work as a
    // button.
    ChromeButton button(QStringLiteral("no.such.symbol"), QStringLiteral("Odd"), 12);
    EXPECT_FALSE(button.hasImage());
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace morwick

namespace morwick {
namespace {

TEST(StatusBarUpdate, UpdateButtonShowsWhileAnUpdateWaits)
{
    StatusBarView bar;
    EXPECT_TRUE(bar.updateButton()->isHidden());
    std::optional<QString> pending;
    // The provider captures the variable by reference, so each time the bar asks it sees the
    // current value. The bar asks when the shared signal is emitted, so the value has to change
    // before the signal.
    bar.setPendingUpdateProvider([&] { return pending; });
    // The test stands in for the update service, which tells every bar.
    pending = QStringLiteral("1.2");
    Q_EMIT UpdateAvailability::shared().changed();
    EXPECT_EVENTUALLY(!bar.updateButton()->isHidden());
    pending.reset();
    Q_EMIT UpdateAvailability::shared().changed();
    EXPECT_EVENTUALLY(bar.updateButton()->isHidden());
}

TEST(ChromeButtonHover, PointerTintsTheSymbolAndLeavingRestoresTheSecondaryTint)
{
    ChromeButton button(QStringLiteral("plus"), QStringLiteral("New Tab"), 12);
    button.resize(26, 26);
    button.show();
    // A tint unlike both the hover and the secondary one. It shows that leaving goes back to the
    // secondary label colour and not to whatever was set before the pointer came.
    button.setContentTintColor(Theme::warningMark());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Sent straight to the button, so the result does not depend on where the real pointer is.
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(button.contentTintColor(), Theme::labelColor());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovered());
    EXPECT_EQ(button.contentTintColor(), Theme::systemSecondaryLabel());
}

TEST(ChromeButtonMenu, RightClickOpensTheMenu)
{
    ChromeButton button(QStringLiteral("sidebar.left"), QStringLiteral("Toggle Sidebar"), 12);
    button.resize(26, 26);
    button.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Show Sidebar"));
    button.setMenu(&menu);
    QTest::mouseClick(&button, Qt::RightButton);
    // The menu may open only after the click has been handled, so its visibility is polled for.
    EXPECT_EVENTUALLY(menu.isVisible());
    menu.hide();
}

} // namespace
} // namespace morwick

/*
 * Drives the About and Help panes of a settings window through its named child widgets. The set-up
 * of each fixture runs the shared one first, then picks the pane, as the tests need the controller
 * and its widgets. The About tests watch the update button and its status follow a shared updater
 * service, and the Help tests watch the feedback form and the copy button, whose title changes
 * with time on a clock the test moves by hand.
 */
#include "SettingsWindowFixture.h"
#include "support/ManualClock.h"

#include "settings/Acknowledgements.h"
#include "settings/FeedbackFormView.h"
#include "settings/UpdaterService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace morwick;
using morwick::test::SettingsWindowTest;

namespace {

class AboutTab : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        controller->selectPane(QStringLiteral("About"));
        button = child<QPushButton>("updateButton");
        status = child<QLabel>("updateStatusLabel");
        // A fatal failure in SetUp keeps the test body from running, so the tests use both
        // pointers without checking them.
        ASSERT_TRUE(button && status);
    }

    void TearDown() override
    {
        // The shared pointer is cleared before the service it points to is destroyed, so the
        // window's own teardown cannot reach a service that is gone.
        UpdaterService::setShared(nullptr);
        service.reset();
        SettingsWindowTest::TearDown();
    }

    QPushButton* button = nullptr;
    QLabel* status = nullptr;
    // Owned here; the shared pointer set in a test is only a plain pointer to it.
    std::unique_ptr<UpdaterService> service;
};

TEST_F(AboutTab, ShowsTheVersionAndTheNotices)
{
    EXPECT_EQ(controller->selectedPaneLabel(), QStringLiteral("About"));
    EXPECT_EQ(child<QLabel>("versionLabel")->text(), Acknowledgements::versionLine());
    auto* notices = child<QPlainTextEdit>("noticeView");
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->toPlainText(), Acknowledgements::noticeText());
    EXPECT_TRUE(notices->isReadOnly());
    EXPECT_TRUE(notices->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(AboutTab, WithoutAnUpdateServiceOffersACheckThatDoesNothing)
{
    EXPECT_EQ(button->text(), QStringLiteral("Check for Updates…"));
    EXPECT_FALSE(status->isVisible());
    // With no shared service the click must be harmless: no crash and no prompt.
    button->click();
    EXPECT_TRUE(prompts.empty());
}

TEST_F(AboutTab, APendingUpdateShowsUntilItGoes)
{
    // The window is already built and showing the pane when the service is set, so the pane has to
    // pick up a service that arrives late.
    service = std::make_unique<UpdaterService>(UpdaterService::Configuration{});
    UpdaterService::setShared(service.get());
    service->setPendingVersion(QStringLiteral("2.0"));
    EXPECT_EQ(button->text(), QStringLiteral("Install Update…"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Update available — 2.0"));
    service->setPendingVersion(std::nullopt);
    EXPECT_EQ(button->text(), QStringLiteral("Check for Updates…"));
    EXPECT_FALSE(status->isVisible());
}

class HelpTab : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        // The controller gets the manual timers before the pane is used, so the copy button's
        // title goes back only when a test advances the clock.
        controller->timers = clock.timers();
        controller->selectPane(QStringLiteral("Help"));
    }

    morwick::test::ManualClock clock;
};

TEST_F(HelpTab, HoldsTheFeedbackFormAndTheAddress)
{
    EXPECT_EQ(controller->selectedPaneLabel(), QStringLiteral("Help"));
    ASSERT_TRUE(controller->feedbackForm());
    EXPECT_EQ(controller->feedbackForm()->width(), 512);
    EXPECT_TRUE(controller->feedbackForm()->isVisible());
    auto* address = child<QLabel>("supportAddressLabel");
    EXPECT_EQ(address->text(), SettingsWindowController::supportAddress());
    EXPECT_TRUE(address->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// With no web service configured the Help pane's form says feedback is not
// set up rather than offering a Send that fails as a connection problem.
TEST_F(HelpTab, WithoutAServiceTheFormSaysFeedbackIsNotSetUp)
{
    FeedbackFormView* form = controller->feedbackForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->statusLabel()->isVisible());
    EXPECT_EQ(form->statusLabel()->text(), QString::fromUtf8(FeedbackFormView::unavailableText));
    EXPECT_FALSE(form->sendButton()->isEnabled());
    // A typed message neither enables Send nor replaces the notice.
    QTest::keyClicks(form->messageView(), QStringLiteral("It broke."));
    EXPECT_FALSE(form->sendButton()->isEnabled());
    EXPECT_EQ(form->statusLabel()->text(), QString::fromUtf8(FeedbackFormView::unavailableText));
}

TEST_F(HelpTab, CopyingTheAddressSaysCopiedForAWhile)
{
    auto* copy = child<QPushButton>("copyAddressButton");
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), SettingsWindowController::supportAddress());
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    // A second click does not hold the title back: the first one's time
    // still puts it back.
    clock.advance(500);
    copy->click();
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    // The first click was at 0 and the second at 500. This brings the clock to 1199, and one step
    // more to 1200, when the first click's time ends. Had the second click started the time again,
    // the title would stay until 1700.
    clock.advance(699);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    clock.advance(1);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy Email Address"));
}

} // namespace

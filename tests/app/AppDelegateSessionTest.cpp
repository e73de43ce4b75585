#include "app/AppDelegate.h"
#include "app/Session.h"
#include "app/SessionStore.h"
#include "core/Document.h"
#include "platform/text/TextStorage.h"
#include "support/Wait.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "window/PaneViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>

using namespace morwick;

namespace {

using Record = SessionRecord;

Record::Tab heldTab(const QString& id)
{
    Record::Tab tab;
    tab.documentID = id;
    tab.scratchID = id;
    return tab;
}

Record::Window heldWindow(const QString& id)
{
    Record::Window window;
    window.frame = {10, 10, 600, 400};
    window.layout = {Record::Pane{{heldTab(id)}, 0}};
    return window;
}

void saveSession(const Record& record, const SessionStore::ScratchTexts& scratch)
{
    SessionStore::save(record, scratch);
    ASSERT_TRUE(QFile::exists(SessionStore::sessionFilePath()));
}

Document& firstDocument(const MorwickWindowController& controller)
{
    return *controller.panes().front()->tabs().front().document;
}

std::unique_ptr<AppDelegate> launch()
{
    auto delegate = std::make_unique<AppDelegate>();
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    return delegate;
}

TEST(AppDelegateSession, TheLaunchRestoresTheSavedWindowsAndTheirUnsavedTexts)
{
    Record record;
    record.windows = {heldWindow(QStringLiteral("A")), heldWindow(QStringLiteral("B"))};
    record.closedWindows = QList<Record::Window>{heldWindow(QStringLiteral("C"))};
    saveSession(record, {{QStringLiteral("A"), QStringLiteral("first")}, {QStringLiteral("B"), QStringLiteral("second")}});
    SessionStore::writeScratch({{QStringLiteral("C"), QStringLiteral("closed")}});

    const auto delegate = launch();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    const Document& first = firstDocument(*delegate->windowControllers()[0]);
    EXPECT_EQ(first.textStorage()->string(), QStringLiteral("first"));
    EXPECT_TRUE(first.isDirty());
    EXPECT_EQ(firstDocument(*delegate->windowControllers()[1]).textStorage()->string(), QStringLiteral("second"));
    EXPECT_TRUE(delegate->windowControllers()[1]->window()->isVisible());
    EXPECT_EQ(delegate->closedWindows().size(), 1);
}

TEST(AppDelegateSession, ClosedWindowsOfASessionWithoutOpenWindowsAreKeptWithTheirTexts)
{
    // Quitting with no window open writes a session of closed windows only.
    Record record;
    record.closedWindows = QList<Record::Window>{heldWindow(QStringLiteral("C"))};
    SessionStore::writeScratch({{QStringLiteral("C"), QStringLiteral("closed text")}});
    saveSession(record, {});

    const auto delegate = launch();
    ASSERT_EQ(delegate->windowControllers().size(), 1); // the untitled window
    EXPECT_EQ(delegate->closedWindows().size(), 1);

    Session::capture(delegate->windowControllers());
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("C")), QStringLiteral("closed text"));
    const std::optional<Record> saved = Session::savedSession();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->closedWindows->size(), 1);
}

TEST(AppDelegateSession, ClosingAWindowKeepsItsTextSchedulesASaveAndReopensIt)
{
    const auto delegate = launch();
    MorwickWindowController* second = delegate->makeWindow(true);
    Document& document = firstDocument(*second);
    document.textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("kept after closing"));
    ASSERT_EQ(delegate->windowControllers().size(), 2);

    second->window()->close();
    ASSERT_EVENTUALLY(delegate->windowControllers().size() == 1);
    ASSERT_EQ(delegate->closedWindows().size(), 1);
    const Record::Tab& tab = delegate->closedWindows().front().layout.pane()->tabs.front();
    ASSERT_TRUE(tab.scratchID);
    EXPECT_EQ(SessionStore::readScratch(*tab.scratchID), QStringLiteral("kept after closing"));
    // Saved soon, so that a crash now does not leave the text unnamed.
    EXPECT_TRUE(Session::hasPendingCapture());

    delegate->perform(QStringLiteral("reopenClosedWindow:"), nullptr);
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_TRUE(delegate->closedWindows().isEmpty());
    const Document& reopened = firstDocument(*delegate->windowControllers().back());
    EXPECT_EQ(reopened.textStorage()->string(), QStringLiteral("kept after closing"));
    EXPECT_TRUE(reopened.isDirty());
    EXPECT_NE(&reopened, &document);
}

TEST(AppDelegateSession, ClosedTabsComeBackOnTheFirstWindowEvenWithoutOpenWindows)
{
    // Quitting with no window open, after closing a tab that held text.
    Record record;
    record.closedTabs = QList<Record::Tab>{heldTab(QStringLiteral("T"))};
    SessionStore::writeScratch({{QStringLiteral("T"), QStringLiteral("closed tab text")}});
    saveSession(record, {});

    const auto delegate = launch();
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    MorwickWindowController* window = delegate->windowControllers().front();
    ASSERT_EQ(window->closedTabs().entries().size(), 1);
    EXPECT_EQ(window->closedTabs().entries().front().scratchID, QStringLiteral("T"));

    Session::capture(delegate->windowControllers());
    EXPECT_EQ(SessionStore::readScratch(QStringLiteral("T")), QStringLiteral("closed tab text"));
    window->reopenClosedTab();
    EXPECT_EQ(window->panes().front()->activeDocument()->textStorage()->string(), QStringLiteral("closed tab text"));
}

TEST(AppDelegateSession, ClosingATabThatHeldTextSchedulesASave)
{
    const auto delegate = launch();
    MorwickWindowController* window = delegate->windowControllers().front();
    PaneViewController* pane = window->panes().front();
    pane->tabs().front().document->textStorage()->replaceCharacters(Range(0, 0), QStringLiteral("closed soon"));
    pane->open(std::make_shared<Document>(), nullptr, true, OpenPolicy::insertAfterActive);
    ASSERT_FALSE(Session::hasPendingCapture());

    window->requestCloseTab(pane, 0);
    ASSERT_EQ(pane->tabs().size(), 1);
    EXPECT_TRUE(Session::hasPendingCapture());
    ASSERT_EVENTUALLY(Session::savedSession().has_value());
    const std::optional<Record> saved = Session::savedSession();
    ASSERT_TRUE(saved->closedTabs);
    ASSERT_EQ(saved->closedTabs->size(), 1);
    EXPECT_EQ(SessionStore::readScratch(*saved->closedTabs->front().scratchID), QStringLiteral("closed soon"));
}

TEST(AppDelegateSession, AnEmptyWindowIsNotKeptWhenItCloses)
{
    const auto delegate = launch();
    MorwickWindowController* second = delegate->makeWindow(true);
    second->window()->close();
    ASSERT_EVENTUALLY(delegate->windowControllers().size() == 1);
    EXPECT_TRUE(delegate->closedWindows().isEmpty());
}

} // namespace

/*
 * Checks that a window survives the way into a session record and back. Small builders make
 * records of tabs, panes, splits and windows; restored() applies one to a new controller and shows
 * its window, and capture() turns a controller back into a record. Two things are carried between
 * calls: the documents or identifiers, which let two windows share one document, and the held
 * texts, which reach a restored window through SessionStore::writeScratch(). Layout and view state
 * settle in later turns of the event loop, so many checks wait for them.
 */
#include "app/SessionStore.h"
#include "app/WindowSession.h"
#include "core/AppSettings.h"
#include "core/Defaults.h"
#include "core/Document.h"
#include "core/Theme.h"
#include "editor/EditorScrollView.h"
#include "editor/EditorTextView.h"
#include "textmodel/TextStorage.h"
#include "sidebar/SidebarSplitView.h"
#include "sidebar/SidebarViewController.h"
#include "support/Wait.h"
#include "window/MorwickWindowController.h"
#include "window/OpenPolicy.h"
#include "widgets/PaneSplitView.h"
#include "window/PaneViewController.h"
#include "window/SidebarPresenter.h"
#include "window/StatusBarView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <ostream>

using namespace morwick;

namespace {

using Record = SessionRecord;

// With neither path nor scratch identifier this describes an empty untitled tab. With a scratch
// identifier, its text has to be written to the session store before the restore.
Record::Tab tabRecord(const QString& id, std::optional<QString> path = std::nullopt,
                      std::optional<QString> scratch = std::nullopt, qint64 selection = 0)
{
    Record::Tab tab;
    tab.documentID = id;
    tab.path = std::move(path);
    tab.scratchID = std::move(scratch);
    tab.selectionLocation = selection;
    return tab;
}

Record::Layout paneRecord(QList<Record::Tab> tabs, qint64 active = 0)
{
    return {Record::Pane{std::move(tabs), active}};
}

// The flag ends up in isVertical, which speaks of the divider: a vertical divider has its children
// side by side.
Record::Layout splitRecord(bool sideBySide, QList<double> ratios, std::vector<Record::Layout> children)
{
    return {Record::Split{sideBySide, std::move(ratios), std::move(children)}};
}

// A window inside the primary screen's area, in the session's y-up form.
Record::Window windowRecord(Record::Layout layout, QList<qint64> focused = {})
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Record::Window window;
    // Here y is the bottom edge measured up from the screen's bottom. On a screen 1080 high it is
    // 560, so the top edge is at 1060, 20 below the screen's top.
    window.frame = {20, double(screen.height() - 20 - 500), 700, 500};
    window.sidebarWidth = 200;
    window.layout = std::move(layout);
    window.focusedPanePath = std::move(focused);
    return window;
}

// The caller owns the documents, so passing the same ones for two records lets the windows share a
// document. The record is applied before the window is shown, so sizes are final only after later
// layout passes.
std::unique_ptr<MorwickWindowController> restored(const Record::Window& record, WindowSession::RestoredDocuments& documents)
{
    auto controller = std::make_unique<MorwickWindowController>(false);
    WindowSession::applySession(*controller, record, documents);
    controller->window()->show();
    return controller;
}

// For a window on its own: the restored documents are dropped on return and shared with no other
// window.
std::unique_ptr<MorwickWindowController> restored(const Record::Window& record)
{
    WindowSession::RestoredDocuments documents;
    return restored(record, documents);
}

// The top of the pane tree: a split, or the view of the only pane.
QWidget* rootOf(const MorwickWindowController& controller)
{
    return controller.rootContainer()->layout()->itemAt(0)->widget();
}

// Opening for writing truncates, so a second call with the same name replaces the content. The
// check is an EXPECT_ because ASSERT_ does not compile in a function that returns a value.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Replaces an empty range at the end, so the text is appended.
void type(Document& document, const QString& text)
{
    document.textStorage()->replaceCharacters(Range(document.textStorage()->length(), 0), text);
}

// Adds to ids and scratch, so passing the same two for several windows captures them as one
// session.
std::optional<Record::Window> capture(const MorwickWindowController& controller, WindowSession::DocumentIDs& ids,
                                      SessionStore::ScratchTexts& scratch)
{
    return WindowSession::captureSession(controller, ids, scratch);
}

TEST(WindowSession, CaptureRecordsEveryTabAndTheTextsTheSessionHolds)
{
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("notes.txt"), "saved text\n");
    // Made with true, the window starts with an untitled tab to type into; made with false, it has
    // none.
    MorwickWindowController controller(true);
    PaneViewController* pane = controller.panes().front();
    type(*pane->tabs().front().document, QStringLiteral("hello"));
    pane->open(Document::contentsOf(path), nullptr, true, OpenPolicy::insertAfterActive);
    // Opened without being selected, so the file tab before it stays the active one, at index 1.
    pane->open(std::make_shared<Document>(), nullptr, false, OpenPolicy::insertAfterActive);
    pane->tabs().at(1).textView->setSelectedRange(Range(2, 3));

    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<Record::Window> window = capture(controller, ids, scratch);
    ASSERT_TRUE(window);
    const Record::Pane* captured = window->layout.pane();
    ASSERT_TRUE(captured);
    ASSERT_EQ(captured->tabs.size(), 3);
    EXPECT_EQ(captured->activeIndex, 1);

    const Record::Tab& typed = captured->tabs[0];
    // A UUID as text without braces has 32 digits and 4 hyphens.
    EXPECT_EQ(typed.documentID.size(), 36);
    EXPECT_EQ(typed.documentID, typed.documentID.toUpper());
    EXPECT_EQ(typed.scratchID, typed.documentID);
    EXPECT_EQ(typed.path, std::nullopt);
    // Comparing the whole map also proves that no text is held for the unchanged file or the empty
    // tab.
    EXPECT_EQ(scratch, (SessionStore::ScratchTexts{{typed.documentID, QStringLiteral("hello")}}));

    const Record::Tab& file = captured->tabs[1];
    EXPECT_EQ(file.path, path);
    EXPECT_EQ(file.scratchID, std::nullopt);
    EXPECT_EQ(file.selectionLocation, 2);
    EXPECT_EQ(file.selectionLength, 3);

    EXPECT_EQ(captured->tabs[2].scratchID, std::nullopt); // a clean, empty untitled tab
    EXPECT_EQ(captured->tabs[2].path, std::nullopt);
    // The only pane is the root itself, so no child index leads to it.
    EXPECT_TRUE(window->focusedPanePath.isEmpty());
    EXPECT_FALSE(window->isSidebarVisible);
    EXPECT_EQ(window->folderPath, std::nullopt);
}

// Both captures get the same ids and scratch. The second one finds the document already known, so
// it reuses the identifier and holds the text once.
TEST(WindowSession, ADocumentInTwoWindowsHasOneIdentifierAndOneHeldText)
{
    MorwickWindowController first(true);
    MorwickWindowController second(false);
    const std::shared_ptr<Document> shared = first.panes().front()->tabs().front().document;
    type(*shared, QStringLiteral("shared"));
    second.panes().front()->open(shared, nullptr, true, OpenPolicy::insertAfterActive);

    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const Record::Window one = *capture(first, ids, scratch);
    const Record::Window two = *capture(second, ids, scratch);
    EXPECT_EQ(one.layout.pane()->tabs[0].documentID, two.layout.pane()->tabs[0].documentID);
    EXPECT_EQ(scratch.size(), 1);
}

TEST(WindowSession, WithoutKeepingUnsavedChangesATabIsRecordedByPathAlone)
{
    // Set before the capture. The typed text then stays out of the record as well as out of the
    // held texts, so no tab points to a text that was not kept.
    Defaults::store().setBool(AppSettings::keepsUnsavedChangesKey, false);
    MorwickWindowController controller(true);
    type(*controller.panes().front()->tabs().front().document, QStringLiteral("typed"));
    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    EXPECT_EQ(capture(controller, ids, scratch)->layout.pane()->tabs[0].scratchID, std::nullopt);
    EXPECT_TRUE(scratch.isEmpty());
}

TEST(WindowSession, ASplitOf600And300ComesBackAsTwoThirdsAndOneThird)
{
    const auto controller = restored(windowRecord(
        splitRecord(true, {600.0 / 900, 300.0 / 900}, {paneRecord({tabRecord("A")}), paneRecord({tabRecord("B")})})));
    auto* split = qobject_cast<QSplitter*>(rootOf(*controller));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->orientation(), Qt::Horizontal);
    ASSERT_EQ(controller->panes().size(), 2);
    // The children share the width without the handle: at a width of 901 and a handle of 1 they
    // share 900, and the first gets 600. One pixel either way allows for rounding.
    const auto twoToOne = [split] {
        const QList<int> sizes = split->sizes();
        return sizes.size() == 2 && sizes[1] > 0
            && std::abs(sizes[0] - std::lround(2.0 / 3 * (split->width() - split->handleWidth()))) <= 1;
    };
    // The sizes follow from the ratios only once the window has been laid out.
    ASSERT_EVENTUALLY(twoToOne());

    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<Record::Window> window = capture(*controller, ids, scratch);
    ASSERT_TRUE(window);
    const Record::Split* captured = window->layout.split();
    ASSERT_TRUE(captured);
    // A vertical divider, which Qt calls a horizontal splitter.
    EXPECT_TRUE(captured->isVertical);
    ASSERT_EQ(captured->ratios.size(), 2);
    // Captured ratios come from whole pixel sizes, so they come near the saved ones without
    // matching them exactly.
    EXPECT_NEAR(captured->ratios[0], 2.0 / 3, 0.01);
    EXPECT_NEAR(captured->ratios[1], 1.0 / 3, 0.01);
}

struct RatiosRow {
    const char* name;
    // Meant for three children, so a list of another length is unusable too.
    QList<double> ratios;
};

std::ostream& operator<<(std::ostream& out, const RatiosRow& row) { return out << row.name; }

class UnusableRatios : public testing::TestWithParam<RatiosRow> {};

TEST_P(UnusableRatios, GiveEqualShares)
{
    const auto controller = restored(windowRecord(splitRecord(
        false, GetParam().ratios,
        {paneRecord({tabRecord("A")}), paneRecord({tabRecord("B")}), paneRecord({tabRecord("C")})})));
    auto* split = qobject_cast<QSplitter*>(rootOf(*controller));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->orientation(), Qt::Vertical);
    const auto equal = [split] {
        const QList<int> sizes = split->sizes();
        // Three children have two handles between them. At a height of 502 with handles of 1, a
        // share is 500 / 3 = 166 with 2 pixels left over, which is why the last child is allowed a
        // difference of 2.
        const int share = (split->height() - 2 * split->handleWidth()) / 3;
        return sizes.size() == 3 && std::abs(sizes[0] - share) <= 1 && std::abs(sizes[1] - share) <= 1
            && std::abs(sizes[2] - share) <= 2;
    };
    ASSERT_EVENTUALLY(equal());
}

// The negative row adds up to 1, so a check of the sum alone would let it through. The last row
// has usable single values but adds up to 1.5.
INSTANTIATE_TEST_SUITE_P(
    WindowSession, UnusableRatios,
    testing::Values(RatiosRow{"not_a_number", {std::numeric_limits<double>::quiet_NaN(), 0.25, 0.25}},
                    RatiosRow{"infinite", {0.25, std::numeric_limits<double>::infinity(), 0.25}},
                    RatiosRow{"negative", {-0.5, 0.75, 0.75}},
                    RatiosRow{"too_few", {0.8}},
                    RatiosRow{"more_than_the_whole", {0.7, 0.7, 0.1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FocusRow {
    const char* name;
    // Child indices from the root split down, one for each level.
    QList<qint64> path;
    int pane; // index in the window's panes
};

std::ostream& operator<<(std::ostream& out, const FocusRow& row) { return out << row.name; }

class FocusedPanePath : public testing::TestWithParam<FocusRow> {};

// Panes in building order: A | (B over C).
TEST_P(FocusedPanePath, LeadsToThePaneOrFallsBackToTheFirst)
{
    // The root's child 0 is pane A and its child 1 is the inner split, so {1, 0} leads to B and
    // {1, 1} to C.
    const auto controller = restored(windowRecord(
        splitRecord(true, {0.5, 0.5},
                    {paneRecord({tabRecord("A")}),
                     splitRecord(false, {0.5, 0.5}, {paneRecord({tabRecord("B")}), paneRecord({tabRecord("C")})})}),
        GetParam().path));
    ASSERT_EQ(controller->panes().size(), 3);
    PaneViewController* expected = controller->panes().at(GetParam().pane);
    EXPECT_EQ(controller->focusedPane(), expected);

    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    // Indexed by the expected pane. After a fallback the capture gives the path of the first pane,
    // {0}, and not the unusable path that was saved.
    const QList<qint64> paths[] = {{0}, {1, 0}, {1, 1}};
    EXPECT_EQ(capture(*controller, ids, scratch)->focusedPanePath, paths[GetParam().pane]);
}

// {0, 0} goes on below pane A, which has no children, and the empty path stops at the root split,
// which is not a pane. Both fall back like an index out of range.
INSTANTIATE_TEST_SUITE_P(WindowSession, FocusedPanePath,
                         testing::Values(FocusRow{"first_child", {0}, 0}, FocusRow{"nested", {1, 0}, 1},
                                         FocusRow{"nested_last", {1, 1}, 2}, FocusRow{"out_of_range", {5}, 0},
                                         FocusRow{"into_a_pane", {0, 0}, 0}, FocusRow{"empty", {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowSession, TheOnlyPaneIsFocusedWithAnEmptyPath)
{
    const auto controller = restored(windowRecord(paneRecord({tabRecord("A")})));
    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    EXPECT_TRUE(capture(*controller, ids, scratch)->focusedPanePath.isEmpty());
    EXPECT_EQ(controller->focusedPane(), controller->panes().front());
}

TEST(WindowSession, TwoRecordsOfOneDocumentInAPaneOpenOneTab)
{
    // The restore looks held texts up by scratch identifier, so they must be in the store before
    // the window is built.
    SessionStore::writeScratch({{QStringLiteral("X"), QStringLiteral("abcdef")}});
    // The second record of the same document is the saved active tab.
    const auto controller = restored(windowRecord(paneRecord(
        {tabRecord("X", std::nullopt, QStringLiteral("X"), 3), tabRecord("X", std::nullopt, QStringLiteral("X"), 500),
         tabRecord("Y")},
        1)));
    PaneViewController* pane = controller->panes().front();
    ASSERT_EQ(pane->tabs().size(), 2);
    // The saved index 1 means the second record, which was folded into the first tab. The index
    // therefore has to follow the record to tab 0 and must not be applied to the new list, where 1
    // is Y.
    EXPECT_EQ(pane->activeIndex(), 0);
    // The first record's selection wins. The second one's 500 would have been cut down to the end
    // of the text, at 6.
    ASSERT_EVENTUALLY(pane->tabs()[0].textView->selectedRange() == Range(3, 0));
    EXPECT_EQ(pane->tabs()[0].document->textStorage()->string(), QStringLiteral("abcdef"));
}

TEST(WindowSession, TheSavedActiveTabIsSelected)
{
    const auto controller = restored(windowRecord(paneRecord({tabRecord("A"), tabRecord("B"), tabRecord("C")}, 2)));
    EXPECT_EQ(controller->panes().front()->activeIndex(), 2);
    // An index past the last tab falls back to the first tab, not to the nearest one.
    const auto outOfRange = restored(windowRecord(paneRecord({tabRecord("A"), tabRecord("B")}, 7)));
    EXPECT_EQ(outOfRange->panes().front()->activeIndex(), 0);
}

TEST(WindowSession, AScratchTextThatIsNotUTF8ComesBackDirtyWithReplacements)
{
    // Writes the file by hand, because writeScratch() takes strings and could not store a broken
    // byte. A leftover file is removed first, and the folder may not exist yet.
    QFile::remove(SessionStore::scratchFilePath(QStringLiteral("BAD")));
    QDir().mkpath(QFileInfo(SessionStore::scratchFilePath(QStringLiteral("BAD"))).path());
    QFile file(SessionStore::scratchFilePath(QStringLiteral("BAD")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In UTF-8 the byte E9 starts a sequence of three, and the space after it does not continue
    // one. The lone byte becomes one replacement character and the rest is kept.
    file.write("caf\xe9 au lait");
    file.close();

    const auto controller = restored(windowRecord(paneRecord({tabRecord("BAD", std::nullopt, QStringLiteral("BAD"))})));
    ASSERT_EQ(controller->panes().front()->tabs().size(), 1);
    const Document& document = *controller->panes().front()->tabs().front().document;
    EXPECT_EQ(document.textStorage()->string(), QStringLiteral("caf\uFFFD au lait"));
    // The text has no file of its own, so it has to count as unsaved.
    EXPECT_TRUE(document.isDirty());

    // It stays held, so the next save keeps a text of it.
    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    EXPECT_TRUE(capture(*controller, ids, scratch)->layout.pane()->tabs[0].scratchID);
}

TEST(WindowSession, ADocumentShownInTwoWindowsComesBackAsOne)
{
    SessionStore::writeScratch({{QStringLiteral("S"), QStringLiteral("shared text")}});
    // Shared by both restores: the second record finds the document that the first one made under
    // identifier S.
    WindowSession::RestoredDocuments documents;
    const auto first = restored(windowRecord(paneRecord({tabRecord("S", std::nullopt, QStringLiteral("S"))})), documents);
    const auto second = restored(windowRecord(paneRecord({tabRecord("S", std::nullopt, QStringLiteral("S"))})), documents);
    Document* one = first->panes().front()->tabs().front().document.get();
    EXPECT_EQ(one, second->panes().front()->tabs().front().document.get());
    // Typed into the document of the first window and read from the text view of the second, which
    // shows that both views follow one text.
    type(*one, QStringLiteral("!"));
    EXPECT_EQ(second->panes().front()->tabs().front().textView->string(), QStringLiteral("shared text!"));
}

TEST(WindowSession, AFileTabComesBackWithItsUnsavedTextAndItsMarks)
{
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("a.txt"), "on disk\n");
    const QString gone = folder.filePath(QStringLiteral("gone.txt"));
    // Held texts for A and G alone. A then has both a file and a text, G has a text but no file,
    // and the other two records have no held text.
    SessionStore::writeScratch({{QStringLiteral("A"), QStringLiteral("edited\n")}, {QStringLiteral("G"), QStringLiteral("kept")}});
    const auto controller = restored(windowRecord(paneRecord({
        tabRecord("A", path, QStringLiteral("A")),
        tabRecord("G", gone, QStringLiteral("G")),
        tabRecord("U", folder.filePath(QStringLiteral("unreadable.txt"))), // missing, no text: dropped
        tabRecord("C", path),                                               // same file, another record
    })));
    const QList<PaneViewController::Tab>& tabs = controller->panes().front()->tabs();
    // U is gone, so the tab at index 2 is C.
    ASSERT_EQ(tabs.size(), 3);
    // The held text takes precedence over the file's content.
    EXPECT_EQ(tabs[0].document->textStorage()->string(), QStringLiteral("edited\n"));
    EXPECT_TRUE(tabs[0].document->isDirty());
    EXPECT_FALSE(tabs[0].document->isMissingOnDisk());
    EXPECT_EQ(tabs[1].document->textStorage()->string(), QStringLiteral("kept"));
    EXPECT_TRUE(tabs[1].document->isDirty());
    EXPECT_TRUE(tabs[1].document->isMissingOnDisk());
    // C has the same path as A but another identifier, so it gets its own document, read from the
    // disk.
    EXPECT_EQ(tabs[2].document->textStorage()->string(), QStringLiteral("on disk\n"));
    EXPECT_FALSE(tabs[2].document->isDirty());
}

TEST(WindowSession, AHeldTextOfAFileChangedSinceItsCaptureComesBackAsChangedOnDisk)
{
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("a.txt"), "on disk\n");
    // Declared outside the block below because they must outlive the first controller, just as a
    // session outlives the run that saved it.
    std::optional<Record::Window> window;
    SessionStore::ScratchTexts scratch;
    {
        MorwickWindowController controller(false);
        PaneViewController* pane = controller.panes().front();
        const std::shared_ptr<Document> document = Document::contentsOf(path);
        pane->open(document, nullptr, true, OpenPolicy::insertAfterActive);
        // Makes the document differ from its file, so the capture holds its text along with the
        // stamp of the version it was based on.
        type(*document, QStringLiteral("mine"));
        WindowSession::DocumentIDs ids;
        window = capture(controller, ids, scratch);
    }
    ASSERT_TRUE(window && window->layout.pane());
    const std::optional<DiskStamp> captured = window->layout.pane()->tabs.front().diskStamp;
    ASSERT_TRUE(captured);
    // Holds as long as nobody has written to the file since it was read.
    EXPECT_EQ(captured, DiskStamp::forFile(path));
    SessionStore::writeScratch(scratch);

    // Between runs, another program changes the file.
    writeFile(folder, QStringLiteral("a.txt"), "changed by another program\n");
    const auto controller = restored(*window);
    const std::shared_ptr<Document> document = controller->panes().front()->tabs().front().document;
    // The text of the earlier session, without the new content of the file.
    EXPECT_EQ(document->textStorage()->string(), QStringLiteral("on disk\nmine"));
    EXPECT_TRUE(document->isDirty());
    // The stamp of the captured version: the next poll or save sees a
    // change on disk instead of overwriting it.
    EXPECT_EQ(document->diskStamp(), captured);
    EXPECT_NE(document->diskStamp(), DiskStamp::forFile(path));
}

TEST(WindowSession, AnImageTabComesBackAsAPreviewWhileItsFileExists)
{
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("dot.png"));
    // A real image on disk, as this tab has no held text to fall back on.
    QImage(4, 4, QImage::Format_ARGB32).save(image);
    const auto shown = restored(windowRecord(paneRecord({tabRecord("I", image)})));
    ASSERT_EQ(shown->panes().front()->tabs().size(), 1);
    EXPECT_EQ(shown->panes().front()->tabs().front().document->assetKind(), AssetFile::Kind::image);

    QFile::remove(image);
    const auto dropped = restored(windowRecord(paneRecord({tabRecord("I", image)})));
    // The pane itself stays and is merely empty.
    EXPECT_TRUE(dropped->panes().front()->tabs().isEmpty());
}

TEST(WindowSession, ASelectionPastTheEndIsHeldWithinTheText)
{
    SessionStore::writeScratch({{QStringLiteral("T"), QString(120, QLatin1Char('x'))}});
    // Starts 380 characters past the end of the text, so nothing of its length of 4 can remain:
    // the result is an empty range at 120.
    Record::Tab tab = tabRecord("T", std::nullopt, QStringLiteral("T"), 500);
    tab.selectionLength = 4;
    const auto controller = restored(windowRecord(paneRecord({tab})));
    const PaneViewController::Tab& restoredTab = controller->panes().front()->tabs().front();
    ASSERT_EVENTUALLY(restoredTab.textView->selectedRange() == Range(120, 0));
}

TEST(WindowSession, TheScrollOffsetComesBack)
{
    QString lines;
    // Enough lines to make the text much taller than the window. In a short text the offset could
    // not reach 310.
    for (int i = 0; i < 400; ++i)
        lines += QStringLiteral("line %1\n").arg(i);
    SessionStore::writeScratch({{QStringLiteral("L"), lines}});
    Record::Tab tab = tabRecord("L", std::nullopt, QStringLiteral("L"));
    tab.scrollY = 310;
    const auto controller = restored(windowRecord(paneRecord({tab})));
    const PaneViewController::Tab& restoredTab = controller->panes().front()->tabs().front();
    ASSERT_EVENTUALLY(restoredTab.scrollView->visibleOrigin().y() == 310);
}

TEST(WindowSession, TheFrameComesBackOnScreenInQtsCoordinates)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Record::Window record = windowRecord(paneRecord({}));
    const auto kept = restored(record);
    // The record's y was the screen's height less 520, and Qt counts from the top, so the
    // conversion gives 20 again.
    EXPECT_EQ(kept->window()->geometry(), QRect(20, 20, 700, 500));

    // Far outside the screen. Such a window is centred in the available area, so the user can
    // reach it.
    record.frame = {50000, 50000, 700, 500};
    const auto moved = restored(record);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(moved->window()->geometry().center(), area.center());
    EXPECT_LE(moved->window()->width(), std::max(700, screen.width()));
}

TEST(WindowSession, AFolderThatStillExistsComesBack)
{
    QTemporaryDir folder;
    Record::Window record = windowRecord(paneRecord({}));
    record.folderPath = folder.path();
    const auto controller = restored(record);
    EXPECT_EQ(controller->sidebar()->rootFolder(), QDir::cleanPath(folder.path()));

    // Reuses the record with a folder that was never made. The window still comes back, with no
    // root folder.
    record.folderPath = folder.filePath(QStringLiteral("missing"));
    const auto without = restored(record);
    EXPECT_EQ(without->sidebar()->rootFolder(), std::nullopt);
}

// ---- Restored splits are the window's own split views

struct RestoredSplitRow {
    const char* name;
    // The child indices from the root split down to the split under test.
    QList<int> path;
    // The expected direction of the split under test. It also decides which axis the drag below
    // uses.
    bool sideBySide;
};

std::ostream& operator<<(std::ostream& out, const RestoredSplitRow& row) { return out << row.name; }

class RestoredSplit : public testing::TestWithParam<RestoredSplitRow> {};

// A pane beside a stack of two: every split level is restored.
TEST_P(RestoredSplit, IsAPaneSplitViewWithThe120PointDividerLimitAndThePaneDividerColour)
{
    const auto controller = restored(windowRecord(splitRecord(
        true, {0.5, 0.5},
        {paneRecord({tabRecord("A")}),
         splitRecord(false, {0.5, 0.5}, {paneRecord({tabRecord("B")}), paneRecord({tabRecord("C")})})})));
    // Painting and mouse handling below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    QWidget* view = rootOf(*controller);
    // Checks the parents on the way down too. An empty path skips the loop and leaves the root
    // split under test.
    for (const int index : GetParam().path) {
        auto* parent = qobject_cast<PaneSplitView*>(view);
        ASSERT_TRUE(parent);
        view = parent->widget(index);
    }
    auto* split = qobject_cast<PaneSplitView*>(view);
    ASSERT_TRUE(split) << "a restored split is a " << view->metaObject()->className();
    EXPECT_EQ(split->isVertical(), GetParam().sideBySide);
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->dividerThickness(), 1);
    EXPECT_FALSE(split->childrenCollapsible());
    // QSplitter's handle 0 is always hidden, so the one between the two children has index 1.
    auto* handle = qobject_cast<PaneSplitHandle*>(split->handle(1));
    ASSERT_TRUE(handle);
    // The restored halves settle one event-loop turn after the rebuild.
    ASSERT_EVENTUALLY(std::abs(split->sizes().at(0) - split->sizes().at(1)) <= 2 && split->sizes().at(0) > 150);

    // The divider paints the pane-divider colour (translucent, so compared
    // as it lands on white) down its middle.
    const QColor divider = Theme::paneDividerPair().chosen(Theme::increasesContrast()).current();
    QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    // The same colour painted on white by the same means, so that blending and rounding match the
    // drawn line.
    QPainter(&expected).fillRect(QRect(0, 0, 1, 1), divider);
    // The painted line is the handle's contents; the rest of the handle is
    // a grab margin outside its mask.
    const QRect line = handle->contentsRect();
    QImage drawn(line.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    // Renders only the line's part of the handle, moved to the image's origin, so the corners of
    // the image are the corners of the line.
    handle->render(&drawn, QPoint(), QRegion(line), {});
    EXPECT_EQ(drawn.pixelColor(0, 0).rgb(), expected.pixelColor(0, 0).rgb());
    // The opposite corner as well, so a line painted for part of its length would fail.
    EXPECT_EQ(drawn.pixelColor(line.width() - 1, line.height() - 1).rgb(), expected.pixelColor(0, 0).rgb());

    // Dragged far past either child's outer edge, the divider stops 120
    // points from it.
    const int extent = GetParam().sideBySide ? split->width() : split->height();
    const QPoint centre = handle->rect().center();
    const QPoint far = GetParam().sideBySide ? QPoint(5000, 0) : QPoint(0, 5000);
    // The move event is built by hand to name the left button as held, since a QSplitterHandle
    // ignores moves without it. The press and the move start from the same point, so the divider
    // is asked to travel exactly the far distance; sign -1 goes left or up.
    const auto drag = [&](int sign) {
        QTest::mousePress(handle, Qt::LeftButton, {}, centre);
        QMouseEvent move(QEvent::MouseMove, QPointF(centre), handle->mapToGlobal(QPointF(centre + sign * far)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, centre);
    };
    // The divider's position is where the first child ends.
    drag(-1);
    EXPECT_EQ(split->sizes().at(0), PaneSplitView::minimumPaneLength);
    drag(1);
    // Measured from the far edge: with an extent of 700 the first child ends at 580.
    EXPECT_EQ(split->sizes().at(0), extent - PaneSplitView::minimumPaneLength);
}

// The inner row takes child 1 of the root, so the stacked split is tested at its own, smaller
// size.
INSTANTIATE_TEST_SUITE_P(WindowSession, RestoredSplit,
                         testing::Values(RestoredSplitRow{"side_by_side_root", {}, true},
                                         RestoredSplitRow{"stacked_inner", {1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// ---- The sidebar comes back shown or hidden, at its width

TEST(WindowSession, AHiddenSidebarStaysHiddenAlsoWithAFolder)
{
    QTemporaryDir folder;
    Record::Window record = windowRecord(paneRecord({}));
    record.folderPath = folder.path();
    // The folder alone must not bring the sidebar up: the record's visibility decides, while the
    // root folder is set all the same.
    record.isSidebarVisible = false;
    record.sidebarWidth = 300;
    const auto controller = restored(record);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    EXPECT_EQ(controller->sidebar()->rootFolder(), QDir::cleanPath(folder.path()));
    EXPECT_FALSE(controller->sidebarPresenter().isSidebarShown());
    EXPECT_TRUE(controller->sidebar()->frame()->isHidden());
    EXPECT_FALSE(controller->statusBar()->isSidebarVisible());
    // A hidden sidebar reports no arranged width, although the record asked for 300.
    EXPECT_EQ(controller->sidebarPresenter().sidebarArrangedWidth(), std::nullopt);
}

} // namespace

namespace morwick {
// Stands in the enum's own namespace, where argument-dependent lookup finds it, so a failing case
// prints the side as a word.
static void PrintTo(AppSettings::SidebarSide side, std::ostream* out)
{
    *out << (side == AppSettings::SidebarSide::left ? "left" : "right");
}
} // namespace morwick

namespace {

class RestoredSidebar : public testing::TestWithParam<AppSettings::SidebarSide> {};

TEST_P(RestoredSidebar, ComesBackShownAtItsWidthBesideTheSplitsProportions)
{
    // Set before the window is built, so the restore already lays out the sidebar on the tested
    // side.
    AppSettings::setSidebarSide(GetParam());
    Record::Window record = windowRecord(
        splitRecord(true, {600.0 / 900, 300.0 / 900}, {paneRecord({tabRecord("A")}), paneRecord({tabRecord("B")})}));
    record.isSidebarVisible = true;
    record.sidebarWidth = 300;
    const auto controller = restored(record);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    auto* split = qobject_cast<QSplitter*>(rootOf(*controller));
    ASSERT_TRUE(split);
    // Measures the split's own width, so the proportions have to hold in the space the sidebar
    // leaves over.
    const auto twoToOne = [split] {
        const QList<int> sizes = split->sizes();
        return sizes.size() == 2 && sizes[1] > 0
            && std::abs(sizes[0] - std::lround(2.0 / 3 * (split->width() - split->handleWidth()))) <= 1;
    };
    // Waits for both at once: the sidebar's width changes the width of the split, so one could be
    // right for a moment before the other has settled.
    ASSERT_EVENTUALLY(twoToOne() && controller->sidebarPresenter().sidebarArrangedWidth() == 300.0);
    EXPECT_TRUE(controller->sidebarPresenter().isSidebarShown());
    morwick::test::runQueuedEvents(3); // later layout passes keep the width
    EXPECT_EQ(controller->sidebarPresenter().sidebarArrangedWidth(), 300.0);
    EXPECT_EQ(controller->sidebar()->frame()->width(), 300);
    // On the right the sidebar starts 300 before the far edge of the split view that holds it.
    const int sidebarX = GetParam() == AppSettings::SidebarSide::left ? 0 : controller->sidebarSplitView()->width() - 300;
    EXPECT_EQ(controller->sidebar()->frame()->x(), sidebarX);

    // And back into a record: shown, 300 wide, the split still two to one.
    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<Record::Window> captured = capture(*controller, ids, scratch);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(captured->isSidebarVisible);
    EXPECT_EQ(captured->sidebarWidth, 300);
    const Record::Split* layout = captured->layout.split();
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->ratios.size(), 2);
    EXPECT_NEAR(layout->ratios[0], 2.0 / 3, 0.01);

    // A second round gives the same record.
    const auto again = restored(*captured);
    ASSERT_EVENTUALLY(again->sidebarPresenter().sidebarArrangedWidth() == 300.0);
    // New identifiers for the second round, so nothing is carried over from the first capture but
    // the record itself.
    WindowSession::DocumentIDs moreIDs;
    const std::optional<Record::Window> second = capture(*again, moreIDs, scratch);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isSidebarVisible);
    EXPECT_EQ(second->sidebarWidth, 300);
}

INSTANTIATE_TEST_SUITE_P(WindowSession, RestoredSidebar,
                         testing::Values(AppSettings::SidebarSide::left, AppSettings::SidebarSide::right),
                         [](const testing::TestParamInfo<AppSettings::SidebarSide>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names.
                             return info.param == AppSettings::SidebarSide::left ? "Left" : "Right";
                         });

TEST(WindowSession, AHiddenSidebarRoundTripsAsHidden)
{
    Record::Window record = windowRecord(paneRecord({tabRecord("A")}));
    record.isSidebarVisible = false;
    const auto controller = restored(record);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<Record::Window> captured = capture(*controller, ids, scratch);
    ASSERT_TRUE(captured);
    EXPECT_FALSE(captured->isSidebarVisible);
    // A hidden sidebar has no width to measure, so the capture writes the minimum instead of the
    // 200 that windowRecord() had put in.
    EXPECT_EQ(captured->sidebarWidth, SidebarPresenter::sidebarMinimumThickness());

    // Restores from the captured record, so what the capture wrote for a hidden sidebar is proved
    // to be usable.
    const auto again = restored(*captured);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again->window()));
    EXPECT_FALSE(again->sidebarPresenter().isSidebarShown());
}

TEST(WindowSession, ASidebarWidthBelowTheMinimumComesBackAtTheMinimum)
{
    Record::Window record = windowRecord(paneRecord({}));
    record.isSidebarVisible = true;
    // Too narrow on purpose. The arranged width is in whole pixels, so the minimum is rounded
    // before the comparison.
    record.sidebarWidth = 10;
    const auto controller = restored(record);
    EXPECT_EVENTUALLY(controller->sidebarPresenter().sidebarArrangedWidth()
                      == std::round(SidebarPresenter::sidebarMinimumThickness()));
}

} // namespace

namespace {

TEST(WindowSessionPreview, OnlyTheActiveTabsPreviewComesBackAndItIsCaptured)
{
    QTemporaryDir folder;
    const QString first = writeFile(folder, QStringLiteral("first.md"), "# First\n");
    const QString second = writeFile(folder, QStringLiteral("second.md"), "# Second\n");
    Record::Tab inactive = tabRecord(QStringLiteral("A"), first);
    // Both tabs ask for a preview, so the result depends only on which of them is active.
    inactive.isPreviewing = true;
    Record::Tab active = tabRecord(QStringLiteral("B"), second);
    active.isPreviewing = true;
    const auto controller = restored(windowRecord(paneRecord({inactive, active}, 1)));
    // The tabs' view state is applied on the next turn of the event loop.
    QCoreApplication::processEvents();
    PaneViewController* pane = controller->panes().front();
    ASSERT_EQ(pane->tabs().size(), 2);
    EXPECT_FALSE(pane->tabs().at(0).isPreviewing);
    EXPECT_TRUE(pane->tabs().at(1).isPreviewing);
    EXPECT_TRUE(pane->isPreviewingActiveTab());

    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<Record::Window> window = capture(*controller, ids, scratch);
    ASSERT_TRUE(window && window->layout.pane());
    // The record now says false for the first tab: the capture takes the state the window really
    // has, not the one it was restored from.
    EXPECT_FALSE(window->layout.pane()->tabs.at(0).isPreviewing);
    EXPECT_TRUE(window->layout.pane()->tabs.at(1).isPreviewing);
}

TEST(WindowSessionPreview, ATabThatCannotPreviewOpensInItsEditor)
{
    QTemporaryDir folder;
    // A plain text file, which has no preview, with a record that asks for one anyway.
    Record::Tab tab = tabRecord(QStringLiteral("A"), writeFile(folder, QStringLiteral("notes.txt"), "text\n"));
    tab.isPreviewing = true;
    const auto controller = restored(windowRecord(paneRecord({tab})));
    // Lets the queued view state arrive first. Otherwise the check would pass simply because
    // nothing had been applied yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->panes().front()->isPreviewingActiveTab());
}

// ---- Trees with empty splits

// Every pane of the window is in its view tree and on screen.
bool everyPaneOnScreen(const MorwickWindowController& controller)
{
    for (PaneViewController* pane : controller.panes()) {
        // isVisibleTo() asks about the widgets between the pane and the window. A view that is not
        // in the window's tree, or sits under a hidden parent, fails here.
        if (!pane->isViewLoaded() || !pane->view()->isVisibleTo(controller.window()))
            return false;
    }
    // A window without panes does not count as good, since the loop has then checked nothing.
    return !controller.panes().isEmpty();
}

struct EmptyTreeRow {
    const char* name;
    Record::Layout layout;
};

std::ostream& operator<<(std::ostream& out, const EmptyTreeRow& row) { return out << row.name; }

class EmptyTree : public testing::TestWithParam<EmptyTreeRow> {};

// A record that reaches the window with splits holding no pane still gives
// it a pane on screen, where tabs opened later land.
TEST_P(EmptyTree, ComesBackAsOnePaneOnScreen)
{
    const auto controller = restored(windowRecord(GetParam().layout));
    ASSERT_EQ(controller->panes().size(), 1);
    EXPECT_TRUE(everyPaneOnScreen(*controller));
    // The pane's view is the root itself, so no empty split is left around it.
    EXPECT_EQ(rootOf(*controller), controller->panes().front()->view());

    // An untitled document with a text, opened as a tab found later would be. The capture below
    // proves that the replacement pane is part of the window's tree and that its text is held.
    controller->panes().front()->open(Document::restoringFrom(std::nullopt, QStringLiteral("found beside")), nullptr,
                                      false, OpenPolicy::insertAfterActive);
    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<Record::Window> captured = capture(*controller, ids, scratch);
    ASSERT_TRUE(captured);
    EXPECT_EQ(scratch.values(), QStringList{QStringLiteral("found beside")});
}

// The second row nests empty splits two levels deep on one side, so removing just the direct
// children without panes would not be enough.
INSTANTIATE_TEST_SUITE_P(WindowSession, EmptyTree,
                         testing::Values(EmptyTreeRow{"an_empty_split", splitRecord(true, {}, {})},
                                         EmptyTreeRow{"splits_of_empty_splits",
                                                      splitRecord(true, {0.5, 0.5},
                                                                  {splitRecord(false, {}, {}),
                                                                   splitRecord(false, {1}, {splitRecord(true, {}, {})})})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowSession, AnEmptySplitBesidePanesBuildsNoViewAndItsSplitClosesUp)
{
    SessionStore::writeScratch({{QStringLiteral("A"), QStringLiteral("alpha")}});
    const auto controller = restored(windowRecord(
        splitRecord(true, {0.5, 0.5}, {splitRecord(false, {}, {}), paneRecord({tabRecord("A", std::nullopt, QStringLiteral("A"))})}),
        {1}));
    ASSERT_EQ(controller->panes().size(), 1);
    // With the empty child left out, one child remains, and a split of one is replaced by that
    // child.
    EXPECT_EQ(rootOf(*controller), controller->panes().front()->view());
    EXPECT_TRUE(everyPaneOnScreen(*controller));
    EXPECT_EQ(controller->panes().front()->tabs().front().document->textStorage()->string(), QStringLiteral("alpha"));
}

// A split in the window that cannot be captured leaves out only itself: the
// panes beside it, their texts and the focus are kept.
TEST(WindowSession, ASplitThatCannotBeCapturedLeavesOutOnlyItself)
{
    // Both panes start without tabs, so the texts opened below are the only ones the capture can
    // hold. The focus is on the second pane.
    const auto controller = restored(windowRecord(
        splitRecord(true, {0.5, 0.5}, {paneRecord({}), paneRecord({})}), {1}));
    ASSERT_EQ(controller->panes().size(), 2);
    const QStringList texts{QStringLiteral("left"), QStringLiteral("right")};
    for (int i = 0; i < 2; ++i) {
        auto document = std::make_shared<Document>();
        type(*document, texts[i]);
        controller->panes()[i]->open(document, nullptr, false, OpenPolicy::insertAfterActive);
    }
    auto* root = qobject_cast<PaneSplitView*>(rootOf(*controller));
    ASSERT_TRUE(root);
    // Goes between the two panes, which makes the right one the third widget. The splitter takes
    // ownership of the new view.
    root->insertWidget(1, new PaneSplitView(false)); // holds no pane

    WindowSession::DocumentIDs ids;
    SessionStore::ScratchTexts scratch;
    const std::optional<Record::Window> captured = capture(*controller, ids, scratch);
    ASSERT_TRUE(captured);
    const Record::Split* split = captured->layout.split();
    ASSERT_TRUE(split);
    EXPECT_EQ(split->children.size(), 2u);
    // The ratios must match the children in number, so the share of the left-out split has to go
    // as well.
    EXPECT_EQ(split->ratios.size(), 2);
    // Counted among the captured children. The widget's own index, 2, would point past the end of
    // the record.
    EXPECT_EQ(captured->focusedPanePath, QList<qint64>{1});
    QStringList held = scratch.values();
    // The texts are keyed by generated identifiers, so their order is not predictable. Sorted,
    // they match the list above, which is in alphabetical order.
    held.sort();
    EXPECT_EQ(held, texts);
}

} // namespace

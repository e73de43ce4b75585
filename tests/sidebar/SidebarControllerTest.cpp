/*
 * Drives a real sidebar over temporary folders with synthetic clicks and keys, and checks the
 * rows, the selection, the files it asks to open and the names left on disk. A test usually makes
 * its files first and then calls setRoot, after which rows are looked up by path through the
 * model. Requests to open a file land in the fixture's `opened` list. Alerts are caught by a
 * Prompter script that refers to a local list, so the script is cleared before the test ends. The
 * later tests use a file name that is not UTF-8 and read folders as raw bytes.
 */
#include "sidebar/SidebarViewController.h"

#include "core/AppSettings.h"
#include "core/ChromeMetrics.h"
#include "core/Defaults.h"
#include "core/Theme.h"
#include "platform/NativePath.h"
#include "platform/Prompter.h"
#include "sidebar/FileCellView.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarModeButton.h"
#include "sidebar/ShownSidebarFixture.h"
#include "sidebar/SidebarTestSupport.h"
#include "support/ByteNamedFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morwick;
using morwick::test::bumpStamp;
using morwick::test::touch;

namespace {

using morwick::test::Opened;

// A shown sidebar over a temporary folder, opening into a list.
class SidebarControllerTest : public morwick::test::ShownSidebarFixture {
protected:
    void folder(const QString& relative) const { QDir(dir.path()).mkpath(relative); }
    FileTreeModel* model() const { return sidebar->treeModel(); }
    // Looked up anew at each use, so a test holds no index across a reload or a rename. A path
    // without a loaded row gives an invalid index, which several tests rely on.
    QModelIndex row(const QString& relative) const { return model()->indexOfPath(path(relative)); }
    SidebarOutlineView* outline() const { return sidebar->outlineView(); }
    void selectRow(const QString& relative) const { sidebar->tree().select(row(relative)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(outline(), key, modifiers);
    }
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates,
    // so the click goes there and not to the outline itself. The row must already be laid out: its
    // rectangle decides where the click lands.
    void click(const QString& relative, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        const QRect rect = outline()->visualRect(row(relative));
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
};

} // namespace

TEST_F(SidebarControllerTest, AFreshSidebarInvitesToChooseAVaultAndHidesItsChrome)
{
    EXPECT_TRUE(sidebar->emptyStates().emptyStack()->isVisible());
    EXPECT_EQ(sidebar->emptyStates().emptyLabel()->text(), QStringLiteral("No folder open"));
    EXPECT_EQ(sidebar->emptyStates().chooseVaultButton()->text(), QStringLiteral("Choose Vault…"));
    EXPECT_EQ(sidebar->emptyStates().openFolderButton()->text(), QStringLiteral("Open a folder instead"));
    // The casts give the braced list one element type, which the loop needs to deduce it from
    // three different widget classes.
    for (QWidget* chrome : {static_cast<QWidget*>(sidebar->modeStrip().filesButton()), static_cast<QWidget*>(sidebar->vaultButton().headerButton()),
                            static_cast<QWidget*>(sidebar->vaultButton().footer())})
        EXPECT_FALSE(chrome->isVisible());
    EXPECT_FALSE(outline()->isVisible());

    // Without a folder there is nothing to search, so the request is dropped and the mode stays at
    // files.
    sidebar->setMode(SidebarViewController::Mode::search);
    EXPECT_EQ(sidebar->mode(), SidebarViewController::Mode::files);
}

struct SidebarEmptyCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing. It gets a folder
    // that exists already and may fill it, leave it or remove it.
    void (*make)(const QString& folder);
    const char* symbol;
    const char* label;
    const char* hint;
};

class SidebarEmptyStateTest : public SidebarControllerTest, public ::testing::WithParamInterface<SidebarEmptyCase> {};

TEST_P(SidebarEmptyStateTest, AFolderWithoutRowsSaysWhy)
{
    const QString root = path(QStringLiteral("root"));
    QDir().mkpath(root);
    // Must come between mkpath and setRoot: the sidebar has to meet the folder in its prepared
    // state when it first lists it.
    GetParam().make(root);
    sidebar->setRoot(root);
    EXPECT_TRUE(sidebar->emptyStates().folderEmptyStack()->isVisible());
    EXPECT_FALSE(outline()->isVisible());
    EXPECT_EQ(sidebar->emptyStates().folderEmptyIcon()->symbolName(), QString::fromUtf8(GetParam().symbol));
    EXPECT_TRUE(sidebar->emptyStates().folderEmptyIcon()->hasImage());
    EXPECT_EQ(sidebar->emptyStates().folderEmptyLabel()->text(), QString::fromUtf8(GetParam().label));
    EXPECT_EQ(sidebar->emptyStates().folderEmptyHint()->text(), QString::fromUtf8(GetParam().hint));
    EXPECT_TRUE(sidebar->modeStrip().filesButton()->isVisible());
    EXPECT_TRUE(sidebar->vaultButton().headerButton()->isVisible());
    EXPECT_EQ(sidebar->vaultButton().headerButton()->folderName(), QStringLiteral("root"));

    // The explanation belongs to the files mode. Switching to search must hide it although the
    // folder still has no rows, and exactly one of the two buttons checked here is active.
    sidebar->setMode(SidebarViewController::Mode::search);
    EXPECT_FALSE(sidebar->emptyStates().folderEmptyStack()->isVisible());
    EXPECT_TRUE(sidebar->searchContainer()->isVisible());
    EXPECT_TRUE(sidebar->modeStrip().searchButton()->isActive());
    EXPECT_FALSE(sidebar->modeStrip().filesButton()->isActive());
}

// The three rows part cases that all end without rows in the tree. "unreadable" removes the
// folder, because listing a missing folder fails for any user, while permission bits do not stop
// root. "filtered" holds one dot file, so the folder has content and the words must say that it is
// not listed, not that the folder is empty.
INSTANTIATE_TEST_SUITE_P(
    Reasons, SidebarEmptyStateTest,
    ::testing::Values(
        SidebarEmptyCase{"empty", [](const QString&) {}, "folder", "This folder is empty", "File ▸ New File puts the first one in it."},
        SidebarEmptyCase{"unreadable", [](const QString& folder) { QDir(folder).removeRecursively(); }, "lock",
                  "Can’t read this folder", "Morwick doesn’t have permission to list what’s in it."},
        SidebarEmptyCase{"filtered", [](const QString& folder) { touch(folder + QStringLiteral("/.hidden")); }, "eye.slash",
                  "Nothing to show here",
                  "It holds only files the tree doesn’t list — archives, executables, packages, and hidden files."}),
    [](const ::testing::TestParamInfo<SidebarEmptyCase>& info) { return std::string(info.param.name); });

// The tree's rows are pad(26) high at every interface size.
class TreeRowHeightTest : public SidebarControllerTest, public ::testing::WithParamInterface<double> {};

TEST_P(TreeRowHeightTest, IsPad26)
{
    // Set before the root, so the rows are laid out at this scale from the start.
    AppSettings::setInterfaceScale(GetParam());
    file(QStringLiteral("a.txt"));
    folder(QStringLiteral("sub"));
    sidebar->setRoot(dir.path());
    ASSERT_TRUE(row(QStringLiteral("a.txt")).isValid());
    // The model has the row at once, but the outline may lay it out later, so its rectangle is
    // waited for before it is measured.
    ASSERT_EVENTUALLY(outline()->visualRect(row(QStringLiteral("a.txt"))).isValid());
    const int expected = int(Chrome::pad(26));
    EXPECT_EQ(outline()->visualRect(row(QStringLiteral("a.txt"))).height(), expected);
    EXPECT_EQ(outline()->visualRect(row(QStringLiteral("sub"))).height(), expected);
    // The difference is positive and exactly one row: the folder stands directly above the file,
    // although "a.txt" comes before "sub" by letter, and there is no gap between rows.
    EXPECT_EQ(outline()->visualRect(row(QStringLiteral("a.txt"))).top()
                  - outline()->visualRect(row(QStringLiteral("sub"))).top(),
              expected);
}

INSTANTIATE_TEST_SUITE_P(Scales, TreeRowHeightTest, ::testing::Values(0.85, 1.0, 1.3),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // googletest allows only letters, digits and underscores in a test
                             // name, so the factor is turned into a whole number: 1.3 becomes
                             // scale_130.
                             return "scale_" + std::to_string(int(info.param * 100));
                         });

// Where a widget lies across the sidebar: its left and right edges.
std::pair<int, int> across(QWidget* widget, QWidget* view)
{
    // mapTo works only towards an ancestor, so `view` must contain the widget at some depth.
    const QPoint left = widget->mapTo(view, QPoint(0, 0));
    return {left.x(), left.x() + widget->width()};
}

// The empty states' words keep pad(12) clear on both sides, also after the
// sidebar was made narrower or wider once shown, and show whole.
TEST_F(SidebarControllerTest, EmptyStatesKeepTheirMarginsAtEveryWidth)
{
    QWidget* view = sidebar->view();
    // Takes the stack that must be showing and the words in it. The parts are measured after each
    // change of width, so a layout that was right just for the first width fails.
    const auto check = [&](QWidget* stack, const QList<QWidget*>& parts) {
        // From 180 the sidebar grows to 260 and then shrinks to 150, so wrapped lines have to be
        // joined and broken again. The last width is the narrowest.
        for (const int width : {180, 260, 150}) {
            view->resize(width, 500);
            ASSERT_EVENTUALLY(view->width() == width);
            ASSERT_TRUE(stack->isVisible());
            // Laid out for this width.
            ASSERT_EVENTUALLY(std::all_of(parts.begin(), parts.end(), [](QWidget* part) {
                // A wrapped label gets its height from its width, so the height may settle a step
                // after the width. Measuring before that would compare against the previous width.
                return part->height() >= part->heightForWidth(part->width());
            }));
            const int margin = int(Chrome::pad(12));
            for (QWidget* part : parts) {
                const auto [left, right] = across(part, view);
                EXPECT_GE(left, margin) << "width " << width << ", " << part->metaObject()->className();
                EXPECT_LE(right, width - margin) << "width " << width << ", " << part->metaObject()->className();
                if (auto* label = qobject_cast<QLabel*>(part)) {
                    // Height alone would not show that the text is whole: a label without wrapping
                    // can be as high as its one line and still be cut off at the side.
                    EXPECT_TRUE(label->wordWrap()) << label->text().toStdString();
                    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
                }
            }
        }
    };
    // Checked before setRoot, which replaces this stack with the one for an empty folder. check
    // insists that its stack is visible, so the two calls cannot change places.
    check(sidebar->emptyStates().emptyStack(), {sidebar->emptyStates().emptyLabel()});
    const QString root = path(QStringLiteral("root"));
    QDir().mkpath(root);
    sidebar->setRoot(root);
    check(sidebar->emptyStates().folderEmptyStack(),
          {sidebar->emptyStates().folderEmptyLabel(), sidebar->emptyStates().folderEmptyHint()});
}

TEST_F(SidebarControllerTest, TheHeaderTooltipTellsVaultFromPlainFolder)
{
    // Handed over before there is a folder, so the header has nothing to describe and keeps its
    // general tooltip.
    sidebar->showFolderProvenance(true, QStringLiteral("~/x"));
    EXPECT_EQ(sidebar->vaultButton().headerButton()->toolTip(), QStringLiteral("Switch vault")); // no folder yet
    folder(QStringLiteral("notes"));
    sidebar->setRoot(path(QStringLiteral("notes")));
    sidebar->showFolderProvenance(false, std::nullopt);
    // Just the start is compared, because the text goes on after the bracket. With no path handed
    // over, the folder's own name stands in the first line.
    EXPECT_TRUE(sidebar->vaultButton().headerButton()->toolTip().startsWith(QStringLiteral("Folder, not a vault — notes\nSwitch vault (")));
    sidebar->showFolderProvenance(true, QStringLiteral("~/Vaults/Work"));
    EXPECT_TRUE(sidebar->vaultButton().headerButton()->toolTip().startsWith(QStringLiteral("Vault — ~/Vaults/Work\n")));
}

// What a window hands the sidebar before its view is first built is in the
// view once it is: a window builds it only when the sidebar is first shown.
TEST(SidebarFrame, TheViewBuiltLateShowsWhatItWasHandedBefore)
{
    QTemporaryDir dir;
    const QString notes = QDir::cleanPath(dir.filePath(QStringLiteral("notes")));
    QDir().mkpath(notes);
    SidebarViewController sidebar;
    // frame() gives the outer widget without building the view. Its layout stays empty, and the
    // header button stays null, until view() is called further down.
    QWidget* frame = sidebar.frame();
    // Made without a parent. The sidebar has to hold both labels until their containers exist and
    // then put them in, which the parent checks after view() confirm.
    auto* terminals = new QLabel(QStringLiteral("terminals"));
    auto* search = new QLabel(QStringLiteral("search"));
    sidebar.setTerminalsList(terminals);
    sidebar.setSearchPanel(search);
    sidebar.setRoot(notes);
    sidebar.showFolderProvenance(true, QStringLiteral("~/Vaults/Notes"));
    sidebar.setWindowButtonInset(40);
    EXPECT_EQ(frame->layout()->count(), 0);
    EXPECT_EQ(sidebar.vaultButton().headerButton(), nullptr);

    // The call that builds the view. The setters above were called without one, so the controller
    // must keep their values and apply them here.
    QWidget* view = sidebar.view();
    EXPECT_EQ(view->parentWidget(), frame);
    EXPECT_EQ(terminals->parentWidget(), sidebar.terminalsContainer());
    EXPECT_EQ(search->parentWidget(), sidebar.searchContainer());
    EXPECT_TRUE(sidebar.vaultButton().headerButton()->toolTip().startsWith(QStringLiteral("Vault — ~/Vaults/Notes\n")));
    EXPECT_EQ(sidebar.vaultButton().headerButton()->accessibleName(), QStringLiteral("notes"));
    frame->resize(300, 500);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // The frame was sized after the view was put into it, so equal rectangles show that its layout
    // stretches the view over the whole area.
    EXPECT_EQ(view->geometry(), frame->rect());
    EXPECT_GE(sidebar.modeStrip().filesButton()->mapTo(view, QPoint(0, 0)).x(), 40);
}

// What was handed to a view never built goes with the controller.
TEST(SidebarFrame, WhatWasHandedToAViewNeverBuiltGoesWithTheController)
{
    // QPointer turns null when its object is destroyed, so it can still be asked after the
    // controller is gone. The label has no parent widget, which leaves the controller to delete
    // it.
    QPointer<QLabel> terminals = new QLabel;
    {
        SidebarViewController sidebar;
        // Makes the frame but not the view, so the label never reaches a container that would
        // delete it as a child.
        sidebar.frame();
        sidebar.setTerminalsList(terminals);
    }
    EXPECT_TRUE(terminals.isNull());
}

struct HiddenCase {
    const char* root;
    const char* path;
    bool hidden;
};

class HiddenInTreeTest : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenInTreeTest, ADotComponentBelowTheRootHidesAPath)
{
    SidebarViewController sidebar;
    // The test creates none of the paths in the table, so the answer must not need them to exist.
    sidebar.setRoot(QString::fromUtf8(GetParam().root));
    EXPECT_EQ(sidebar.tree().isHiddenInTree(QString::fromUtf8(GetParam().path)), GetParam().hidden);
}

// The dot may stand in the file name or in a folder on the way, as in .git/config.
// "/home/ann/project2" begins with the letters of the root "/home/ann/proj" but is not below it,
// so a bare prefix comparison would answer wrongly. The root "/" already ends in a separator, so
// adding another before comparing would miss "/.env".
INSTANTIATE_TEST_SUITE_P(Table, HiddenInTreeTest,
                         ::testing::Values(HiddenCase{"/home/ann/proj", "/home/ann/proj/.env", true},
                                           HiddenCase{"/home/ann/proj", "/home/ann/proj/.git/config", true},
                                           HiddenCase{"/home/ann/proj", "/home/ann/proj/src/a.txt", false},
                                           HiddenCase{"/home/ann/proj", "/home/ann/project2/.env", false},
                                           HiddenCase{"/", "/.env", true}, HiddenCase{"/", "/etc/.profile", true},
                                           HiddenCase{"/", "/etc/hosts", false}));

TEST_F(SidebarControllerTest, AClickOpensInPlaceAndCtrlClickInANewTab)
{
    file(QStringLiteral("a.txt"));
    file(QStringLiteral("b.txt"));
    sidebar->setRoot(dir.path());
    click(QStringLiteral("a.txt"));
    // Control would add a row to the selection in a view with extended selection. Here it must
    // change nothing but where the file opens.
    click(QStringLiteral("b.txt"), Qt::ControlModifier);
    EXPECT_EQ(opened, (std::vector<Opened>{{path(QStringLiteral("a.txt")), false}, {path(QStringLiteral("b.txt")), true}}));
    // The Ctrl-click selected its row alone.
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("b.txt")));
}

TEST_F(SidebarControllerTest, ReturnOpensAFileAndTogglesAFolder)
{
    file(QStringLiteral("src/main.c"));
    file(QStringLiteral("a.txt"));
    sidebar->setRoot(dir.path());
    selectRow(QStringLiteral("a.txt"));
    press(Qt::Key_Return);
    // Enter on the number pad brings KeypadModifier along, so Control has to be picked out of the
    // modifiers and not compared with the whole set.
    press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(opened, (std::vector<Opened>{{path(QStringLiteral("a.txt")), false}, {path(QStringLiteral("a.txt")), true}}));

    selectRow(QStringLiteral("src"));
    press(Qt::Key_Return);
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral("src"))));
    // Return expanded the folder just above and a click now collapses it: both go through the same
    // toggle from the user's side. The count of opened files stays at the two from before.
    click(QStringLiteral("src"));
    EXPECT_FALSE(outline()->isExpanded(row(QStringLiteral("src"))));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(SidebarControllerTest, ArrowsExpandEnterAndLeaveFolders)
{
    file(QStringLiteral("src/main.c"));
    folder(QStringLiteral("zempty"));
    file(QStringLiteral("top.txt"));
    sidebar->setRoot(dir.path());
    selectRow(QStringLiteral("src"));
    // Right has two meanings on a folder: the first press expands it and leaves the selection, the
    // second moves to its first child.
    press(Qt::Key_Right);
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral("src"))));
    press(Qt::Key_Right);
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("src/main.c")));
    press(Qt::Key_Right); // a file: nothing
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("src/main.c")));
    // Left mirrors this. On a file it selects the folder around it, on an expanded folder it
    // collapses it, and on a collapsed folder at the top there is nowhere to go.
    press(Qt::Key_Left);
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("src")));
    press(Qt::Key_Left);
    EXPECT_FALSE(outline()->isExpanded(row(QStringLiteral("src"))));
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("src")));
    press(Qt::Key_Left); // top level: nothing
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("src")));

    selectRow(QStringLiteral("zempty"));
    // The first press expands the empty folder. The second looks for a first child, finds none and
    // must not clear the selection.
    press(Qt::Key_Right);
    press(Qt::Key_Right); // expanded and empty: the selection stays
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("zempty")));
}

TEST_F(SidebarControllerTest, FocusingTheTreeSelectsItsFirstRow)
{
    // With no folder there is no row to select, and the false tells the caller so.
    EXPECT_FALSE(sidebar->focusFileTree());
    file(QStringLiteral("a.txt"));
    sidebar->setRoot(dir.path());
    EXPECT_TRUE(sidebar->focusFileTree());
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("a.txt")));
}

TEST_F(SidebarControllerTest, TheActiveFileIsMarkedOnceItsFolderIsExpanded)
{
    file(QStringLiteral("src/main.c"));
    sidebar->setRoot(dir.path());
    // The folder is collapsed, so the file has no row to mark yet. The path must be remembered,
    // since expanding the folder is all that happens before the mark appears.
    sidebar->highlightActiveFile(path(QStringLiteral("src/main.c")));
    EXPECT_FALSE(outline()->activeItem().isValid());
    outline()->expand(row(QStringLiteral("src")));
    EXPECT_EQ(QModelIndex(outline()->activeItem()), row(QStringLiteral("src/main.c")));
    sidebar->highlightActiveFile(std::nullopt);
    EXPECT_FALSE(outline()->activeItem().isValid());
}

TEST_F(SidebarControllerTest, RevealingAFileUnderADotFolderTurnsHiddenFilesOn)
{
    const QString ci = file(QStringLiteral(".github/workflows/ci.yml"));
    file(QStringLiteral("a.txt"));
    sidebar->setRoot(dir.path());
    // If hidden files were already shown, the check after revealFile would prove nothing.
    ASSERT_FALSE(AppSettings::showHiddenFiles());
    // The file lies two folders deep below a dot folder, so revealing it takes three things in
    // order: hidden files turned on, both folders expanded from the top down, and the new row
    // selected.
    EXPECT_TRUE(sidebar->revealFile(ci));
    EXPECT_TRUE(AppSettings::showHiddenFiles());
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral(".github"))));
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral(".github/workflows"))));
    EXPECT_EQ(sidebar->selectedNode()->path(), ci);
}

TEST_F(SidebarControllerTest, RevealingAFolderOrAFileOutsideFailsAndKeepsTheSelection)
{
    file(QStringLiteral("src/main.c"));
    file(QStringLiteral("a.txt"));
    // The root is src itself, so a.txt lies beside it and src has no row of its own. Both requests
    // must fail without touching the selection made before them.
    sidebar->setRoot(path(QStringLiteral("src")));
    selectRow(QStringLiteral("src/main.c"));
    EXPECT_FALSE(sidebar->revealFile(path(QStringLiteral("a.txt"))));
    EXPECT_FALSE(sidebar->revealFile(path(QStringLiteral("src"))));
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("src/main.c")));
}

// ---- The context menu's enable table

struct MenuCase {
    const char* name;
    const char* clicked;  // the right-clicked row, "" for empty space
    const char* selected; // the selected row, "" for none
    const char* pinTitle;
    bool pinEnabled;
    bool targetEnabled; // Rename, Move to Trash, Copy Path, Copy Relative Path
};

class ContextMenuTest : public SidebarControllerTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenuTest, ItemsAreEnabledByWhatTheyActOn)
{
    file(QStringLiteral("notes.txt"));
    file(QStringLiteral("pinned.txt"));
    file(QStringLiteral("src/main.c"));
    PinStore::add(path(QStringLiteral("pinned.txt")));
    sidebar->setRoot(dir.path());
    // An item without a handler stays disabled whatever is clicked. Empty handlers are set for all
    // nine, so that what the menu acts on alone decides the states below.
    for (const char* action : {"contextNewFile", "contextNewFolder", "contextRename", "contextMoveToTrash", "contextTogglePin",
                               "contextRevealInFileManager", "contextNewTerminalHere", "contextCopyPath", "contextCopyRelativePath"})
        sidebar->contextMenu().setContextHandler(QString::fromLatin1(action), [] {});
    // Looks at the first character, which is the terminating zero for "", so an empty entry leaves
    // the selection or the clicked row unset.
    if (*GetParam().selected)
        selectRow(QString::fromUtf8(GetParam().selected));
    if (*GetParam().clicked)
        outline()->setTestClickedIndex(row(QString::fromUtf8(GetParam().clicked)));
    // Works out titles and states from the selection and the clicked row, so it must run after
    // both are set.
    sidebar->contextMenu().menuNeedsUpdate();

    const auto item = [this](const char* action) { return sidebar->contextMenu().contextAction(QString::fromLatin1(action)); };
    EXPECT_EQ(item("contextTogglePin")->text(), QString::fromUtf8(GetParam().pinTitle));
    EXPECT_EQ(item("contextTogglePin")->isEnabled(), GetParam().pinEnabled);
    for (const char* action : {"contextRename", "contextMoveToTrash", "contextCopyPath", "contextCopyRelativePath"})
        EXPECT_EQ(item(action)->isEnabled(), GetParam().targetEnabled) << action;
    // Enabled in each row of the table, also over empty space: these can act on a folder and need
    // no chosen row.
    for (const char* action : {"contextNewFile", "contextNewFolder", "contextRevealInFileManager", "contextNewTerminalHere"})
        EXPECT_TRUE(item(action)->isEnabled()) << action;
}

INSTANTIATE_TEST_SUITE_P(Table, ContextMenuTest,
                         ::testing::Values(MenuCase{"unpinned_file", "notes.txt", "", "Pin File", true, true},
                                           MenuCase{"pinned_file", "pinned.txt", "", "Unpin File", true, true},
                                           MenuCase{"folder", "src", "", "Pin File", false, true},
                                           MenuCase{"empty_space", "", "", "Pin File", false, false},
                                           MenuCase{"empty_space_with_selection", "", "pinned.txt", "Unpin File", true, true},
                                           MenuCase{"clicked_over_selection", "notes.txt", "pinned.txt", "Pin File", true, true}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(SidebarControllerTest, AnItemWithoutAHandlerStaysDisabled)
{
    file(QStringLiteral("notes.txt"));
    sidebar->setRoot(dir.path());
    // The same clicked file has Rename enabled in the table above, so the empty handler is the one
    // thing that turns it off here.
    sidebar->contextMenu().setContextHandler(QStringLiteral("contextRename"), {});
    outline()->setTestClickedIndex(row(QStringLiteral("notes.txt")));
    sidebar->contextMenu().menuNeedsUpdate();
    EXPECT_FALSE(sidebar->contextMenu().contextAction(QStringLiteral("contextRename"))->isEnabled());
}

// ---- Changes on disk

TEST_F(SidebarControllerTest, ASurveyShowsAFileMadeOutsideAndKeepsTheExpansion)
{
    file(QStringLiteral("src/main.c"));
    sidebar->setRoot(dir.path());
    outline()->expand(row(QStringLiteral("src")));
    selectRow(QStringLiteral("src/main.c"));

    file(QStringLiteral("src/added.c"));
    bumpStamp(path(QStringLiteral("src")));
    // The survey runs in three steps: foldersToSurvey names the folders to look at,
    // FileNode::survey reads them, and apply merges the findings into the tree. Merging must keep
    // existing rows, or the expansion and the selection set up above would be lost.
    sidebar->apply(FileNode::survey(sidebar->foldersToSurvey()));
    ASSERT_TRUE(row(QStringLiteral("src/added.c")).isValid());
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral("src"))));
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral("src/main.c")));

    // While a row is being named nothing is surveyed or merged.
    ASSERT_TRUE(sidebar->beginRenaming(sidebar->selectedNode(), false));
    EXPECT_TRUE(sidebar->renaming().isNamingARow());
    EXPECT_TRUE(sidebar->foldersToSurvey().empty());
}

TEST_F(SidebarControllerTest, ThePinnedListFallsBackToTheTreeWhenNoFolderAndNoPinsAreLeft)
{
    const QString pin = file(QStringLiteral("notes.txt"));
    PinStore::add(pin);
    // Accepted without a folder because there is a pin to show, unlike the search mode, which
    // needs a folder.
    sidebar->setMode(SidebarViewController::Mode::pinned);
    EXPECT_TRUE(sidebar->pinnedContainer()->isVisible());
    EXPECT_FALSE(sidebar->emptyStates().emptyStack()->isVisible());
    // No call to the sidebar follows, so it has to hear of the change from the store. With the
    // last pin gone and no folder open, it goes back to the files mode and its invitation.
    PinStore::remove(pin);
    EXPECT_EQ(sidebar->mode(), SidebarViewController::Mode::files);
    EXPECT_TRUE(sidebar->emptyStates().emptyStack()->isVisible());
}

TEST_F(SidebarControllerTest, TheButtonGutterKeepsTheFirstModeButtonClearWhileThereIsRoom)
{
    folder(QStringLiteral("root"));
    sidebar->setRoot(path(QStringLiteral("root")));
    sidebar->setWindowButtonInset(70);
    ASSERT_EVENTUALLY(sidebar->modeStrip().filesButton()->mapTo(sidebar->view(), QPoint(0, 0)).x() >= 70);
    // Once the gutter no longer fits beside the buttons, one of them has to yield. The checks
    // below want the gutter to shrink and the first button to keep its full pad(22).
    sidebar->view()->resize(int(Chrome::pad(140)), 500);
    ASSERT_EVENTUALLY(sidebar->view()->width() <= int(Chrome::pad(140)) + 1);
    // Too narrow: the gutter gives way and the buttons stay whole.
    EXPECT_LT(sidebar->modeStrip().filesButton()->mapTo(sidebar->view(), QPoint(0, 0)).x(), 70);
    EXPECT_EQ(sidebar->modeStrip().filesButton()->width(), int(Chrome::pad(22)));
}

// The mode buttons are walked by Tab in the order they show, left to right.
TEST_F(SidebarControllerTest, TabWalksTheModeButtonsAsTheyShow)
{
    folder(QStringLiteral("root"));
    sidebar->setRoot(path(QStringLiteral("root")));
    QList<SidebarModeButton*> shown{sidebar->modeStrip().filesButton(), sidebar->modeStrip().searchButton(), sidebar->modeStrip().pinnedButton(),
                                    sidebar->modeStrip().terminalsButton()};
    // Sorted by where the buttons really lie, so the expected order comes from the screen and not
    // from the order of the list above.
    std::sort(shown.begin(), shown.end(), [this](QWidget* a, QWidget* b) {
        return a->mapTo(sidebar->view(), QPoint(0, 0)).x() < b->mapTo(sidebar->view(), QPoint(0, 0)).x();
    });
    ASSERT_EQ(shown.first(), sidebar->modeStrip().filesButton());
    QList<QWidget*> walked{shown.first()};
    // The focus chain is a ring. The walk ends when all buttons are found or when it is back at
    // the first, so a button missing from the chain gives a failed comparison and not an endless
    // loop.
    for (QWidget* next = shown.first()->nextInFocusChain(); walked.size() < shown.size() && next != shown.first();
         next = next->nextInFocusChain()) {
        // Other widgets may stand between the buttons in the chain, and a button that Tab skips
        // does not count as walked.
        if (qobject_cast<SidebarModeButton*>(next) && next->focusPolicy() & Qt::TabFocus)
            walked << next;
    }
    EXPECT_EQ(walked, (QList<QWidget*>{shown.begin(), shown.end()}));
}

TEST_F(SidebarControllerTest, RowsAreDraggedOutAsFileAddressesExceptTheOneBeingNamed)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    sidebar->setRoot(dir.path());
    FileNode* naming = model()->node(row(QStringLiteral("b.txt")));
    ASSERT_TRUE(sidebar->beginRenaming(naming, false));
    // mimeData hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(model()->mimeData({row(QStringLiteral("a.txt"))}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(a)});
    // The row being named is barred twice: it has no drag flag, and asking for its data directly
    // gives null. The path under its name may change as soon as the edit ends.
    EXPECT_FALSE(model()->flags(row(QStringLiteral("b.txt"))).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_EQ(model()->mimeData({row(QStringLiteral("b.txt"))}), nullptr);
    EXPECT_EQ(b, naming->path());
}

// ---- Creating and renaming in place

TEST_F(SidebarControllerTest, AHiddenNameTurnsHiddenFilesOnOnceAndSelectsTheRenamedRow)
{
    file(QStringLiteral("draft.txt"));
    sidebar->setRoot(dir.path());
    int posts = 0;
    QObject context;
    // `context` bounds the connection: it is declared after `posts` and so destroyed before it,
    // which ends the connection while the captured counter still exists.
    QObject::connect(&AppSettings::shared(), &AppSettings::showHiddenFilesChanged, &context, [&posts] { ++posts; });

    ASSERT_TRUE(sidebar->beginRenaming(model()->node(row(QStringLiteral("draft.txt"))), false));
    QLineEdit* field = outline()->viewport()->findChild<FileCellView*>()->label();
    // Selects the whole name, so the typing replaces all of it whatever part was selected when the
    // field opened.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral(".draft.txt"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral(".draft.txt"))));
    EXPECT_TRUE(AppSettings::showHiddenFiles());
    // The rename, the setting and the selection of the new row work together here: the row can be
    // selected only once hidden files are shown, and the setting must announce itself a single
    // time.
    EXPECT_EQ(posts, 1);
    ASSERT_NE(sidebar->selectedNode(), nullptr);
    EXPECT_EQ(sidebar->selectedNode()->path(), path(QStringLiteral(".draft.txt")));
    // The false given to beginRenaming means that the file is not opened after the naming; with
    // true, as in the reload test below, it is.
    EXPECT_TRUE(opened.empty());
}

TEST_F(SidebarControllerTest, ANewFileWhoseRowCannotBeNamedOpensAtOnce)
{
    sidebar->setRoot(dir.path());
    // In a hidden view no row can take the naming field. The new file then keeps its first name
    // and is opened without waiting for a naming to end.
    sidebar->view()->hide();
    sidebar->itemCommands().contextNewFile();
    EXPECT_FALSE(sidebar->renaming().isNamingARow());
    EXPECT_EQ(opened, (std::vector<Opened>{{path(QStringLiteral("untitled")), true}}));
    sidebar->itemCommands().contextNewFolder();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("untitled folder"))).isDir());
    // Still the one entry from the file: a new folder is made under its first name but never asked
    // to open.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SidebarControllerTest, ReloadingTheTreeSettlesTheNamingWithTheTypedText)
{
    file(QStringLiteral("a.txt"));
    sidebar->setRoot(dir.path());
    ASSERT_TRUE(sidebar->beginRenaming(model()->node(row(QStringLiteral("a.txt"))), true));
    QLineEdit* field = outline()->viewport()->findChild<FileCellView*>()->label();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("b.txt"));
    // Reloading replaces the rows, and with them the field. The typed name must be taken over
    // first, as Return would do, so b.txt is on disk, has a row and is opened in a new tab.
    sidebar->tree().reloadTreeFromDisk();
    EXPECT_FALSE(sidebar->renaming().isNamingARow());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("b.txt"))));
    EXPECT_TRUE(row(QStringLiteral("b.txt")).isValid());
    EXPECT_EQ(opened, (std::vector<Opened>{{path(QStringLiteral("b.txt")), true}}));
}

// ---- Links and names that are not UTF-8

TEST_F(SidebarControllerTest, ClickingLinkRowsExpandsOrSaysWhyAndOpensNothing)
{
    std::vector<std::shared_ptr<Prompter::Pending>> alerts;
    // Collects the alerts instead of showing them. The script holds a reference to `alerts`, so it
    // is cleared at the end of the test before that list goes away.
    Prompter::setScript([&alerts](const std::shared_ptr<Prompter::Pending>& pending) { alerts.push_back(pending); });
    file(QStringLiteral("b/x.txt"));
    // The targets are relative to the temporary folder: "sub" leads to a real folder, "self" to
    // the folder that holds the link, and "gone" to nothing.
    for (const auto& [target, name] : {std::pair{"b", "sub"}, std::pair{".", "self"}, std::pair{"missing", "gone"}})
        ASSERT_EQ(::symlink(target, QFile::encodeName(path(QString::fromUtf8(name))).constData()), 0);
    sidebar->setRoot(dir.path());
    // Kept to compare by address at the end: a click on a link, above all on the one back to the
    // root, must not load a new tree.
    const FileNode* root = sidebar->rootNode().get();

    click(QStringLiteral("sub"));
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral("sub"))));
    EXPECT_TRUE(row(QStringLiteral("sub/x.txt")).isValid());
    click(QStringLiteral("self"));
    // Listing the rows of "self" would show the root inside itself without end, so it stays
    // without children. That is no error to the user, and no alert is raised.
    EXPECT_EQ(model()->rowCount(row(QStringLiteral("self"))), 0);
    EXPECT_TRUE(alerts.empty());
    click(QStringLiteral("gone"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->alert().messageText, QStringLiteral("“gone” can’t be opened because it is a broken link."));
    // Answered before going on, so the alert does not stay pending.
    alerts[0]->answerButton(QStringLiteral("OK"));

    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sidebar->rootNode().get(), root);
    EXPECT_EQ(sidebar->rootFolder(), std::optional<QString>(QDir::cleanPath(dir.path())));
    Prompter::setScript({});
}

TEST_F(SidebarControllerTest, TheTitleOfABrokenLinkIsDimmed)
{
    file(QStringLiteral("a.txt"));
    ASSERT_EQ(::symlink("missing", QFile::encodeName(path(QStringLiteral("gone"))).constData()), 0);
    sidebar->setRoot(dir.path());
    const FileNode& plain = *model()->node(row(QStringLiteral("a.txt")));
    const FileNode& broken = *model()->node(row(QStringLiteral("gone")));
    // The ordinary row must have exactly the label colour. The broken link is then compared with
    // that row, so the test does not fix which dimmer colour is used.
    EXPECT_EQ(FileCellView::titleColor(plain), Theme::labelColor().current());
    EXPECT_NE(FileCellView::titleColor(broken), FileCellView::titleColor(plain));
}

// A file named with a byte that is not UTF-8, in a sidebar over its folder.
class ByteNamedRowTest : public SidebarControllerTest {
protected:
    void SetUp() override
    {
        // The base makes the sidebar that the lines below use, so it has to run first.
        SidebarControllerTest::SetUp();
        folder(QStringLiteral("into"));
        // 0xE9 begins a three-byte sequence in UTF-8, and the "." after it cannot continue one, so
        // the name is not valid UTF-8. The name is built as bytes, since a QString literal could
        // not hold it.
        bytes = QFile::encodeName(QDir::cleanPath(dir.path())) + "/caf\xe9.txt";
        touch(NativePath::decode(bytes));
        sidebar->setRoot(dir.path());
        // Cuts the folder and the slash after it from the decoded path, because row() puts the
        // folder in front again.
        node = model()->node(row(NativePath::decode(bytes).mid(QDir::cleanPath(dir.path()).size() + 1)));
        ASSERT_NE(node, nullptr);
    }
    // Removes the contents by their bytes while the temporary folder object still exists; TearDown
    // runs before the fixture's members are destroyed.
    void TearDown() override { morwick::test::removeContents(NativePath::encode(QDir::cleanPath(dir.path()))); }
    // The names in a folder as the file system holds them.
    QList<QByteArray> namesIn(const QString& relative) const
    {
        QList<QByteArray> names;
        // readdir gives the names undecoded, so a byte that changed on the way to the disk shows
        // up in the comparison.
        DIR* listing = ::opendir(QFile::encodeName(path(relative)).constData());
        // If the folder cannot be opened, the loop ends at once and the list is empty, just as for
        // an empty folder.
        while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
            // Leaves out "." and "..", and with them any hidden file.
            if (entry->d_name[0] != '.')
                names << QByteArray(entry->d_name);
        }
        if (listing)
            ::closedir(listing);
        // readdir promises no order. Sorting by byte puts "cafe.txt" before "caf\xe9.txt", since
        // 0x65 is less than 0xE9.
        std::sort(names.begin(), names.end());
        return names;
    }
    QByteArray bytes;
    // Points into the sidebar's tree without owning anything, so it must not be used once a
    // rename, reload or removal may have replaced the row.
    FileNode* node = nullptr;
};

TEST_F(ByteNamedRowTest, RenamingMovingAndCopyingUseTheBytes)
{
    FileNode* into = model()->node(row(QStringLiteral("into")));
    // The copy in "into" is the file moved back further down. The original is renamed to cafe.txt
    // in between, so the byte name is free again in the root when the copy returns.
    sidebar->drops().copyItem(node->path(), into);
    EXPECT_EQ(namesIn(QStringLiteral("into")), QList<QByteArray>{"caf\xe9.txt"});

    EXPECT_EQ(sidebar->renaming().rename(node, QStringLiteral("cafe.txt")), path(QStringLiteral("cafe.txt")));
    EXPECT_EQ(namesIn(QStringLiteral(".")), (QList<QByteArray>{"cafe.txt", "into"}));

    // A row named with bytes moves by them too.
    sidebar->tree().reloadTreeFromDisk();
    // The tree has just been reloaded, so the folder is expanded first to give the copied file a
    // row and a node.
    outline()->expand(row(QStringLiteral("into")));
    FileNode* copied = model()->node(model()->indexOfPath(NativePath::decode(QByteArray(QFile::encodeName(path(QStringLiteral("into"))) + "/caf\xe9.txt"))));
    ASSERT_NE(copied, nullptr);
    // move takes a shared pointer, so the node stays alive while its row leaves one folder and
    // appears in another.
    sidebar->drops().move(copied->shared_from_this(), sidebar->rootNode().get());
    EXPECT_EQ(namesIn(QStringLiteral(".")), (QList<QByteArray>{"cafe.txt", "caf\xe9.txt", "into"}));
}

TEST_F(ByteNamedRowTest, ANameLeftAsShownInTheFieldRenamesNothing)
{
    ASSERT_TRUE(sidebar->beginRenaming(node, false));
    QLineEdit* field = outline()->viewport()->findChild<FileCellView*>()->label();
    // The field cannot show the byte and puts U+FFFD in its place. Return with the text untouched
    // must not write that character into the name on disk.
    EXPECT_EQ(field->text(), QStringLiteral("caf\uFFFD.txt"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(namesIn(QStringLiteral(".")), (QList<QByteArray>{"caf\xe9.txt", "into"}));
}

// An edit of the field, which shows the name with U+FFFD for its byte.
struct FieldEdit {
    const char* name;
    // Runs with the field open and the name as shown in it. The test presses Return afterwards, so
    // a row must not do so itself.
    void (*keys)(QLineEdit* field);
    QByteArray renamed;
};

// googletest uses this to print a parameter, so a failure shows the row's name and not the bytes
// of the struct.
void PrintTo(const FieldEdit& row, std::ostream* out)
{
    *out << row.name;
}

class ByteNamedFieldEditTest : public ByteNamedRowTest, public ::testing::WithParamInterface<FieldEdit> {};

TEST_P(ByteNamedFieldEditTest, WhatTheTypingLeftAsItWasKeepsItsBytes)
{
    ASSERT_TRUE(sidebar->beginRenaming(node, false));
    QLineEdit* field = outline()->viewport()->findChild<FileCellView*>()->label();
    GetParam().keys(field);
    QTest::keyClick(field, Qt::Key_Return);
    // Sorted like the list from namesIn, because the new name falls on either side of "into":
    // "caf\xe9.md" before it, "my caf\xe9.txt" after it.
    QList<QByteArray> expected{GetParam().renamed, "into"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(QStringLiteral(".")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ByteNamedFieldEditTest,
    ::testing::Values(FieldEdit{"TheExtension",
                                [](QLineEdit* field) {
                                    QTest::keyClick(field, Qt::Key_End);
                                    for (int i = 0; i < 3; ++i)
                                        QTest::keyClick(field, Qt::Key_Backspace);
                                    QTest::keyClicks(field, "md");
                                },
                                "caf\xe9.md"},
                      FieldEdit{"AWordBefore",
                                [](QLineEdit* field) {
                                    QTest::keyClick(field, Qt::Key_Home);
                                    // The typing shifts the unreadable letter from place 3 to
                                    // place 6, so its byte has to be found by what stayed the same
                                    // around it and not by a fixed position.
                                    QTest::keyClicks(field, "my ");
                                },
                                "my caf\xe9.txt"},
                      FieldEdit{"AWordAfterTheStem",
                                [](QLineEdit* field) {
                                    QTest::keyClick(field, Qt::Key_End);
                                    // Four steps left from the end pass ".txt", which puts the
                                    // cursor directly after the unreadable letter.
                                    for (int i = 0; i < 4; ++i)
                                        QTest::keyClick(field, Qt::Key_Left);
                                    QTest::keyClicks(field, " 2");
                                },
                                "caf\xe9 2.txt"},
                      FieldEdit{"TheLetterShownAsUnreadable",
                                [](QLineEdit* field) {
                                    QTest::keyClick(field, Qt::Key_Home);
                                    // Three steps right pass "caf". Delete then takes the shown
                                    // U+FFFD, and with it the one byte it stands for, so the
                                    // result is plain "cafe.txt".
                                    for (int i = 0; i < 3; ++i)
                                        QTest::keyClick(field, Qt::Key_Right);
                                    QTest::keyClick(field, Qt::Key_Delete);
                                    QTest::keyClicks(field, "e");
                                },
                                "cafe.txt"},
                      // The rename trims blanks: the name stays.
                      FieldEdit{"BlanksAround",
                                [](QLineEdit* field) {
                                    // The typed name differs from the shown one until the blanks
                                    // are trimmed; after that, the byte name must count as
                                    // unchanged.
                                    QTest::keyClick(field, Qt::Key_Home);
                                    QTest::keyClick(field, Qt::Key_Space);
                                    QTest::keyClick(field, Qt::Key_End);
                                    QTest::keyClick(field, Qt::Key_Space);
                                },
                                "caf\xe9.txt"},
                      FieldEdit{"EverythingRetyped",
                                [](QLineEdit* field) {
                                    // Nothing of the old name is left in the field, so no byte may
                                    // be carried over.
                                    field->selectAll();
                                    QTest::keyClicks(field, "new.txt");
                                },
                                "new.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ByteNamedRowTest, TrashingMovesTheBytesIntoTheTrash)
{
    std::vector<std::shared_ptr<Prompter::Pending>> alerts;
    Prompter::setScript([&alerts](const std::shared_ptr<Prompter::Pending>& pending) { alerts.push_back(pending); });
    // A copy: the row's node goes with the row.
    const QString trashed = node->path();
    // Called with a path, this moves the file without asking, so an alert here can only be bad
    // news.
    sidebar->itemCommands().moveToTrash(trashed);
    Prompter::setScript({});
    // googletest evaluates the streamed part only on failure, when the list has an entry, so
    // alerts[0] is not read from an empty list.
    ASSERT_TRUE(alerts.empty()) << alerts[0]->alert().messageText.toStdString();
    EXPECT_EQ(namesIn(QStringLiteral(".")), QList<QByteArray>{"into"});
    EXPECT_EQ(model()->rowCount(), 1);
    // The trash of the test's own data folder holds it, with a record of
    // where it came from.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    struct stat info {};
    // lstat takes the path as bytes and reports on the entry itself, so the file must lie in the
    // trash under its exact old name.
    EXPECT_EQ(::lstat(QByteArray(QFile::encodeName(trash) + "/files/caf\xe9.txt").constData(), &info), 0);
    QByteArray record(4096, '\0');
    const int file = ::open(QByteArray(QFile::encodeName(trash) + "/info/caf\xe9.txt.trashinfo").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    // read returns -1 on failure, which the lower bound of 0 turns into an empty record, so the
    // check below fails instead of truncate getting a negative length.
    record.truncate(std::max<ssize_t>(0, ::read(file, record.data(), size_t(record.size()))));
    ::close(file);
    // The slashes are left as they are and the odd byte is written as %E9, so the line ends in
    // "/caf%E9.txt". This is how the place of origin survives in a text file.
    EXPECT_TRUE(record.contains(QByteArray("Path=" + bytes.toPercentEncoding("/") + "\n"))) << record.toStdString();
}

TEST_F(ByteNamedRowTest, PinningListsTheFileByItsBytes)
{
    const QString pinned = node->path();
    // The pin command acts on the selection here, since no row was right-clicked.
    sidebar->tree().select(model()->index(node));
    sidebar->itemCommands().contextTogglePin();
    const QList<PinnedFile> pins = PinStore::pins(std::optional<QString>(QDir::cleanPath(dir.path())));
    ASSERT_EQ(pins.size(), 1);
    // Encoding the stored path must give back the exact bytes, which a path holding U+FFFD in
    // place of the byte would not.
    EXPECT_EQ(NativePath::encode(pins[0].path), bytes);
    EXPECT_EQ(pinned, pins[0].path);
}

TEST_F(SidebarControllerTest, TrashingALinkAsksAboutTheLinkAlone)
{
    std::vector<std::shared_ptr<Prompter::Pending>> alerts;
    Prompter::setScript([&alerts](const std::shared_ptr<Prompter::Pending>& pending) { alerts.push_back(pending); });
    file(QStringLiteral("b/x.txt"));
    ASSERT_EQ(::symlink("b", QFile::encodeName(path(QStringLiteral("sub"))).constData()), 0);
    sidebar->setRoot(dir.path());
    selectRow(QStringLiteral("sub"));
    // The menu command asks first, unlike moveToTrash with a path. The question must name the link
    // "sub" and not its target "b".
    sidebar->contextMoveToTrash();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->alert().messageText, QStringLiteral("Move “sub” to the Trash?"));
    // Cancel ends the question without moving anything, and the script with its reference to the
    // local list is cleared straight after.
    alerts[0]->answerButton(QStringLiteral("Cancel"));
    Prompter::setScript({});
}

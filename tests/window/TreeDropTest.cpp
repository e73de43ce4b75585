/*
 * Sends hand-made drag events to the file tree of a real window and checks the answer, the
 * highlight, the files on disk and the state that hangs on their paths. A typical test writes
 * files, calls openTree(), expands folders, builds the drag's data, asks hover() for the tree's
 * decision and drop() for the outcome. That order matters: a row must exist and be laid out before
 * rowData() and over() can use it. Refused drops are followed through to the alert, and accepted
 * ones to rows, pins, tabs and open documents. The last test sends the same kind of events to an
 * editor instead.
 */
#include "editor/EditorTextView.h"
#include "sidebar/PinStore.h"
#include "sidebar/SidebarOutlineView.h"
#include "sidebar/SidebarViewController.h"
#include "window/DocumentSaver.h"
#include "window/TabBarView.h"
#include "SidebarWindowFixture.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace morwick::test {
namespace {

// Drags over the file tree of a real window, as the window system delivers
// them: an enter, a move, then the drop, at a row or below the rows.
class TreeDrop : public SidebarWindowFixture {
protected:
    SidebarOutlineView* outline() const { return sidebar()->outlineView(); }

    // The fixed size gives the rows a known viewport and leaves free space below them for
    // over(QString()). Pending events are then handled, so that positions are not read from a
    // stale layout.
    void openTree()
    {
        controller->documentOpener().applyFolder(folder.path());
        controller->window()->resize(900, 700);
        QCoreApplication::processEvents();
    }
    void expand(const QString& name)
    {
        // A failing ASSERT leaves only this helper, not the test that called it: the failure is
        // recorded and the test goes on.
        ASSERT_TRUE(row(name).isValid()) << name.toStdString();
        outline()->expand(row(name));
    }

    // The middle of a row; an empty name is the empty space below the rows.
    QPoint over(const QString& name) const
    {
        if (name.isEmpty()) {
            // The point lies 4 pixels above the viewport's bottom edge. The check on indexAt()
            // guards against a tree so long that its rows reach down there, where the point would
            // mean a row and no longer the free space.
            const QPoint below(20, outline()->viewport()->height() - 4);
            EXPECT_FALSE(outline()->indexAt(below).isValid());
            return below;
        }
        // The rectangle is in viewport coordinates, as the events need, since they are sent to the
        // viewport. It is empty for a row that is not laid out, such as one under a collapsed
        // folder, so parents have to be expanded first.
        const QRect rect = outline()->visualRect(row(name));
        EXPECT_FALSE(rect.isEmpty()) << name.toStdString();
        return rect.center();
    }

    // What a drag of a tree row carries (as this tree's drag).
    std::unique_ptr<QMimeData> rowData(const QString& name) const
    {
        // The caller owns the data. Drag events keep just a pointer to it, so it must live until
        // hover() or drop() has returned.
        return std::unique_ptr<QMimeData>(outline()->dragData({row(name)}));
    }
    // What another program's drag of files carries.
    static std::unique_ptr<QMimeData> fileData(const QStringList& paths)
    {
        // Only the addresses are set, in the order of the paths, so the tree has nothing else to
        // tell where the drag comes from.
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& each : paths)
            urls << QUrl::fromLocalFile(each);
        data->setUrls(urls);
        return data;
    }

    // The two fields come from different places and may seem to disagree. For a plain drag of a
    // tree row onto a free folder the event is accepted while offering copy alone, yet action is
    // Qt::MoveAction, because it is what validateDrop() returned.
    struct Hover {
        bool accepted;
        Qt::DropAction action;
    };
    Hover hover(const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys = Qt::NoModifier,
                Qt::DropActions offered = Qt::CopyAction)
    {
        // sendEvent() delivers at once and does not take ownership, so the events can live on the
        // stack and the highlight is up to date on return. No leave event follows, which is why a
        // test can still read dropHighlight() afterwards.
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(outline()->viewport(), &enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(outline()->viewport(), &move);
        // The event can only report an action the drag offers (a tree's drag
        // offers copy alone, to other programs too), so the tree's own
        // decision is read back.
        return {move.isAccepted(), sidebar()->drops().validateDrop(move, outline()->indexAt(at))};
    }
    bool drop(const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys = Qt::NoModifier,
              Qt::DropActions offered = Qt::CopyAction)
    {
        // Hovering first gives the drop the enter and move that precede it in a real drag. The
        // answer is ignored on purpose: the drop is sent even after a refusal, which is how the
        // tests reach the alert. The result is the drop event's own acceptance.
        hover(data, at, keys, offered);
        QDropEvent event(QPointF(at), offered, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(outline()->viewport(), &event);
        return event.isAccepted();
    }

    // The message of the alert the window shows next.
    QString nextAlert()
    {
        // Without a prompt a marker text is returned, so the caller's comparison fails with a
        // readable value and no null pointer is followed. A prompt that is found gets answered, so
        // it does not count as open in hasAlert() later.
        const std::shared_ptr<Prompter::Pending> alert = nextPrompt();
        if (!alert)
            return QStringLiteral("(no alert)");
        EXPECT_EQ(alert->window(), controller->window());
        const QString message = alert->alert().messageText;
        alert->answerButton(QStringLiteral("OK"));
        return message;
    }
    bool hasAlert() const
    {
        return std::any_of(prompts.begin(), prompts.end(), [](const auto& pending) { return !pending->isAnswered(); });
    }

    QStringList entries(const QString& name) const
    {
        // Hidden entries are listed too, so a leftover dot file would show up, and sorting by name
        // lets a test compare the whole list. A folder that does not exist also gives an empty
        // list.
        return QDir(path(name)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

using Highlight = SidebarOutlineView::DropHighlight;

TEST_F(TreeDrop, AFolderIsNeverMovedIntoItselfOrBelowItself)
{
    write(QStringLiteral("a/b/inner.txt"), "inner");
    write(QStringLiteral("a/x.txt"), "x");
    openTree();
    expand(QStringLiteral("a"));
    const auto data = rowData(QStringLiteral("a"));

    // The three targets are a folder below the dragged one, the dragged folder itself and a file
    // directly inside it. Each would put a somewhere within a.
    for (const QString& onto : {QStringLiteral("a/b"), QStringLiteral("a"), QStringLiteral("a/x.txt")}) {
        const Hover answer = hover(*data, over(onto));
        EXPECT_FALSE(answer.accepted) << onto.toStdString();
        EXPECT_EQ(outline()->dropHighlight(), Highlight::none) << onto.toStdString();
    }

    // Even a drop that arrives anyway moves nothing and says why.
    EXPECT_FALSE(drop(*data, over(QStringLiteral("a/b"))));
    EXPECT_EQ(nextAlert(), QStringLiteral("A folder can’t be moved into itself."));
    // Comparing full listings shows both that nothing left a and that nothing arrived in a/b, such
    // as a nested a/b/a.
    EXPECT_EQ(entries(QStringLiteral("a")), QStringList({QStringLiteral("b"), QStringLiteral("x.txt")}));
    EXPECT_EQ(entries(QStringLiteral("a/b")), QStringList({QStringLiteral("inner.txt")}));
    EXPECT_TRUE(row(QStringLiteral("a")).isValid());
}

TEST_F(TreeDrop, AMoveOntoATakenNameIsRefusedAndReplacesNothing)
{
    // Same name, different contents: if either file were replaced by the other, one of the two
    // reads at the end would return the wrong word.
    write(QStringLiteral("notes.md"), "mine");
    write(QStringLiteral("sub/notes.md"), "theirs");
    openTree();
    const auto data = rowData(QStringLiteral("notes.md"));

    EXPECT_FALSE(hover(*data, over(QStringLiteral("sub"))).accepted);
    EXPECT_EQ(outline()->dropHighlight(), Highlight::none);
    EXPECT_FALSE(drop(*data, over(QStringLiteral("sub"))));
    EXPECT_EQ(nextAlert(), QStringLiteral("“notes.md” already exists in this folder."));
    EXPECT_EQ(read(path(QStringLiteral("notes.md"))), QByteArray("mine"));
    EXPECT_EQ(read(path(QStringLiteral("sub/notes.md"))), QByteArray("theirs"));
    EXPECT_TRUE(row(QStringLiteral("notes.md")).isValid());
}

TEST_F(TreeDrop, ARowDroppedBesideItselfIsRefusedWithoutAHighlight)
{
    // Both files lie directly in the opened folder, so a move of a.txt to where b.txt is would
    // leave it where it was.
    write(QStringLiteral("a.txt"), "a");
    write(QStringLiteral("b.txt"), "b");
    openTree();
    EXPECT_FALSE(hover(*rowData(QStringLiteral("a.txt")), over(QStringLiteral("b.txt"))).accepted);
    EXPECT_EQ(outline()->dropHighlight(), Highlight::none);
}

TEST_F(TreeDrop, SeveralFilesFromAnotherProgramWithOneTakenNameAreRefusedWhole)
{
    // A second temporary folder plays the part of a place outside the tree. It is removed with its
    // files when the test ends.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString fresh = elsewhere.filePath(QStringLiteral("fresh.txt"));
    const QString same = elsewhere.filePath(QStringLiteral("same.txt"));
    for (const QString& each : {fresh, same}) {
        // The file object ends with each round of the loop, which closes the file and writes out
        // its content before a drop has to read it.
        QFile file(each);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("outside");
    }
    write(QStringLiteral("sub/same.txt"), "inside");
    openTree();

    // The free name comes first. Copying one by one would already have placed fresh.txt in sub
    // before meeting same.txt, and the listing below would show it.
    const auto both = fileData({fresh, same});
    EXPECT_FALSE(hover(*both, over(QStringLiteral("sub"))).accepted);
    EXPECT_FALSE(drop(*both, over(QStringLiteral("sub"))));
    EXPECT_EQ(nextAlert(), QStringLiteral("“same.txt” already exists in this folder."));
    EXPECT_EQ(entries(QStringLiteral("sub")), QStringList({QStringLiteral("same.txt")}));
    EXPECT_EQ(read(path(QStringLiteral("sub/same.txt"))), QByteArray("inside"));

    // Alone, the free one is copied in, highlighted on its folder's row, and
    // its row is selected; the original stays.
    const auto one = fileData({fresh});
    const Hover answer = hover(*one, over(QStringLiteral("sub")));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, Qt::CopyAction);
    EXPECT_EQ(outline()->dropHighlight(), Highlight::row);
    // The highlight marks the row of the receiving folder. The conversion gives a plain index that
    // can be compared with what row() returns.
    EXPECT_EQ(QModelIndex(outline()->dropRow()), row(QStringLiteral("sub")));
    EXPECT_TRUE(drop(*one, over(QStringLiteral("sub"))));
    // The drop itself ends the drag, so the highlight goes without a leave event.
    EXPECT_EQ(outline()->dropHighlight(), Highlight::none);
    EXPECT_EQ(read(path(QStringLiteral("sub/fresh.txt"))), QByteArray("outside"));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    // With nothing selected the left side is an empty string, which makes the check fail without
    // following a null pointer.
    EXPECT_EQ(sidebar()->selectedNode() ? sidebar()->selectedNode()->path() : QString(), path(QStringLiteral("sub/fresh.txt")));
    EXPECT_FALSE(hasAlert());
}

TEST_F(TreeDrop, DropsWithoutFileAddressesAreRefused)
{
    write(QStringLiteral("sub/keep.txt"), "keep");
    openTree();
    // Two ways to lack a file address: no URL at all, and a URL that is not a local file because
    // its scheme is https. The data can sit on the stack since the events only borrow it.
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(hover(text, over(QStringLiteral("sub"))).accepted);
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/page.txt"))});
    EXPECT_FALSE(hover(web, over(QStringLiteral("sub"))).accepted);
    EXPECT_FALSE(drop(web, over(QStringLiteral("sub"))));
    EXPECT_EQ(entries(QStringLiteral("sub")), QStringList({QStringLiteral("keep.txt")}));
}

TEST_F(TreeDrop, APinnedFileMovedKeepsItsPinAndItsRowIsSelected)
{
    const QString notes = write(QStringLiteral("notes.md"), "notes\n");
    write(QStringLiteral("archive/old.txt"), "old");
    openTree();
    // The pin and the open document both refer to the file by its old path, so the move has to
    // carry each of them along.
    PinStore::add(notes);
    const auto document = controller->documentOpener().open(notes, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_NE(document, nullptr);

    // The temporary data lives until the end of the whole statement, which covers the call because
    // events are delivered at once. The drop below builds its own.
    const Hover answer = hover(*rowData(QStringLiteral("notes.md")), over(QStringLiteral("archive")));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, Qt::MoveAction);
    EXPECT_TRUE(drop(*rowData(QStringLiteral("notes.md")), over(QStringLiteral("archive"))));

    const QString moved = path(QStringLiteral("archive/notes.md"));
    EXPECT_EQ(read(moved), QByteArray("notes\n"));
    EXPECT_FALSE(QFileInfo::exists(notes));
    EXPECT_TRUE(PinStore::isPinned(moved));
    EXPECT_FALSE(PinStore::isPinned(notes));
    EXPECT_FALSE(row(QStringLiteral("notes.md")).isValid());
    // The test never expanded archive, so the move must have opened it to show the new row.
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral("archive"))));
    EXPECT_EQ(sidebar()->selectedNode() ? sidebar()->selectedNode()->path() : QString(), moved);
    // The open document and its tab follow; the tree marks its new row.
    EXPECT_EQ(document->filePath(), moved);
    // The tool tip holds the tab's path. If there were no tabs, value(0) would give a default item
    // and the check would fail instead of reading past the end.
    EXPECT_EQ(pane()->tabBar()->items().value(0).toolTip, std::optional<QString>(moved));
    EXPECT_TRUE(pane()->tabBar()->items().value(0).isPinned);
    EXPECT_EQ(QModelIndex(outline()->activeItem()), row(QStringLiteral("archive/notes.md")));
    EXPECT_FALSE(hasAlert());
}

TEST_F(TreeDrop, ADirtyDocumentInAnotherWindowFollowsItsFoldersMoveAndSavesToTheNewPlace)
{
    const QString notes = write(QStringLiteral("src/deep/notes.md"), "one\n");
    write(QStringLiteral("archive/keep.txt"), "keep");
    openTree();
    expand(QStringLiteral("src"));
    expand(QStringLiteral("src/deep"));
    MorwickWindowController other(false);
    const auto document = openInSecondWindow(other, notes);
    ASSERT_NE(document, nullptr);
    // From here the document holds both lines while the disk has just "one\n". The read after the
    // save can therefore tell a saved document from a file that was merely moved.
    type(*document, QStringLiteral("two\n"));

    // The folder that moves is two levels above the open file. Its part of the path changes and
    // the rest stays: src/deep/notes.md becomes archive/src/deep/notes.md.
    EXPECT_TRUE(drop(*rowData(QStringLiteral("src")), over(QStringLiteral("archive"))));

    const QString moved = path(QStringLiteral("archive/src/deep/notes.md"));
    EXPECT_EQ(document->filePath(), moved);
    // The move neither writes the unsaved text nor drops it, so the document still has to be
    // saved.
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(other.panes().value(0)->tabBar()->items().value(0).toolTip, std::optional<QString>(moved));
    // The moved folder keeps its expansion, down to the folder below it.
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral("archive/src"))));
    EXPECT_TRUE(outline()->isExpanded(row(QStringLiteral("archive/src/deep"))));
    // The other window's tree no longer shows the folder at its old place.
    EXPECT_FALSE(other.sidebar()->treeModel()->indexOfPath(path(QStringLiteral("src"))).isValid());

    other.documentSaver().saveDocument();
    // The save may finish after the call returns, so the file is read only once the document is no
    // longer dirty.
    ASSERT_EVENTUALLY(!document->isDirty());
    EXPECT_EQ(read(moved), QByteArray("one\ntwo\n"));
    // Checked after the save, this also shows that saving did not create the old folder again.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("src"))));
    EXPECT_EQ(read(path(QStringLiteral("archive/keep.txt"))), QByteArray("keep"));
}

TEST_F(TreeDrop, BelowTheRowsTheWholeTreeIsTheTarget)
{
    write(QStringLiteral("archive/notes.md"), "notes");
    openTree();
    expand(QStringLiteral("archive"));
    const auto data = rowData(QStringLiteral("archive/notes.md"));
    // The free space stands for the opened folder itself, so the file goes up one level, from
    // archive/notes.md to notes.md.
    EXPECT_TRUE(hover(*data, over(QString())).accepted);
    EXPECT_EQ(outline()->dropHighlight(), Highlight::wholeTree);
    EXPECT_TRUE(drop(*data, over(QString())));
    EXPECT_EQ(read(path(QStringLiteral("notes.md"))), QByteArray("notes"));
    EXPECT_TRUE(entries(QStringLiteral("archive")).isEmpty());
    EXPECT_TRUE(row(QStringLiteral("notes.md")).isValid());
}

TEST_F(TreeDrop, ADragFromAnotherWindowsTreeCopies)
{
    write(QStringLiteral("notes.md"), "notes");
    write(QStringLiteral("archive/old.txt"), "old");
    openTree();
    MorwickWindowController other(false);
    other.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.window()));
    other.documentOpener().applyFolder(folder.path());
    // The index belongs to the other window's model, although both trees show the same folder and
    // file. That difference alone turns the move into a copy: the same drag from this window's own
    // tree answers Qt::MoveAction.
    const QModelIndex theirs = other.sidebar()->treeModel()->indexOfPath(path(QStringLiteral("notes.md")));
    const std::unique_ptr<QMimeData> data(other.sidebar()->outlineView()->dragData({theirs}));

    const Hover answer = hover(*data, over(QStringLiteral("archive")));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, Qt::CopyAction);
    EXPECT_TRUE(drop(*data, over(QStringLiteral("archive"))));
    EXPECT_EQ(read(path(QStringLiteral("archive/notes.md"))), QByteArray("notes"));
    EXPECT_EQ(read(path(QStringLiteral("notes.md"))), QByteArray("notes"));
}

// The drop target is drawn while the drag is over it and gone after. With
// MORWICK_TREE_DROP_PICTURE set to a path the picture is written there.
TEST_F(TreeDrop, TheDropTargetIsDrawnOnlyWhileTheDragIsOverIt)
{
    write(QStringLiteral("notes.md"), "notes");
    write(QStringLiteral("archive/old.txt"), "old");
    openTree();
    controller->sidebar()->frame()->resize(260, 500);
    const QRect archive = outline()->visualRect(row(QStringLiteral("archive")));
    // The row's height, but the viewport's full width, so that anything drawn beside the indented
    // item is compared too. It is measured after the resize, on which the geometry depends.
    const QRect band(0, archive.top(), outline()->viewport()->width(), archive.height());
    // This picture is the reference for two checks: the band must differ from it during the drag
    // and equal it again, pixel for pixel, after the leave.
    const QImage before = outline()->viewport()->grab(band).toImage();

    const auto data = rowData(QStringLiteral("notes.md"));
    ASSERT_TRUE(hover(*data, over(QStringLiteral("archive"))).accepted);
    const QImage highlighted = outline()->viewport()->grab(band).toImage();
    EXPECT_NE(highlighted, before);
    if (const QString picture = qEnvironmentVariable("MORWICK_TREE_DROP_PICTURE"); !picture.isEmpty()) {
        EXPECT_TRUE(outline()->viewport()->grab().save(picture));
    }

    // hover() stops after the move, so the end of the drag has to be sent by hand.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(outline()->viewport(), &leave);
    EXPECT_EQ(outline()->dropHighlight(), Highlight::none);
    EXPECT_EQ(outline()->viewport()->grab(band).toImage(), before);

    // Below the rows, the frame of the whole tree.
    const QRect edge(0, 0, 3, outline()->viewport()->height());
    // Expanding comes before the reference picture. Done later, the new row could change the strip
    // by itself and pass for the frame. It also gives old.txt a row to drag.
    expand(QStringLiteral("archive"));
    const QImage plainEdge = outline()->viewport()->grab(edge).toImage();
    ASSERT_TRUE(hover(*rowData(QStringLiteral("archive/old.txt")), over(QString())).accepted);
    EXPECT_NE(outline()->viewport()->grab(edge).toImage(), plainEdge);
}

// The keys held during a drag of the tree's own row: the copy key copies,
// anything else moves.
struct KeysCase {
    // Becomes the end of the test's name, where only letters, digits and underscores are allowed,
    // hence ctrl_alt.
    const char* name;
    Qt::KeyboardModifiers keys;
    // The tree's expected decision, which also settles whether the original must still be there
    // after the drop.
    Qt::DropAction action;
};

// TreeDrop is an ordinary fixture, so the parameter comes in through the separate interface class.
class TreeDropKeys : public TreeDrop, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(TreeDropKeys, TheCopyKeyCopiesTheRowInsteadOfMovingIt)
{
    write(QStringLiteral("notes.md"), "notes");
    write(QStringLiteral("archive/old.txt"), "old");
    openTree();
    const KeysCase& keys = GetParam();
    const auto data = rowData(QStringLiteral("notes.md"));
    const Hover answer = hover(*data, over(QStringLiteral("archive")), keys.keys);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, keys.action);
    EXPECT_TRUE(drop(*data, over(QStringLiteral("archive")), keys.keys));
    EXPECT_EQ(read(path(QStringLiteral("archive/notes.md"))), QByteArray("notes"));
    // The original must exist exactly when the case copies. With alt both sides are true, with
    // shift both are false.
    EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("notes.md"))), keys.action == Qt::CopyAction);
    EXPECT_EQ(row(QStringLiteral("notes.md")).isValid(), keys.action == Qt::CopyAction);
}

// Ctrl and Alt copy, alone or together, while Shift moves just as no key does.
INSTANTIATE_TEST_SUITE_P(Keys, TreeDropKeys,
    ::testing::Values(KeysCase{"none", Qt::NoModifier, Qt::MoveAction},
                      KeysCase{"ctrl_alt", Qt::ControlModifier | Qt::AltModifier, Qt::CopyAction},
                      KeysCase{"alt", Qt::AltModifier, Qt::CopyAction},
                      KeysCase{"ctrl", Qt::ControlModifier, Qt::CopyAction},
                      KeysCase{"shift", Qt::ShiftModifier, Qt::MoveAction}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick::test

namespace morwick::test {
namespace {

// A file dropped on an editor opens in its pane, whether the drag comes
// from the file tree or from another program; the editor's text stays as
// it was, with no file address typed into it.
TEST_F(TreeDrop, AFileDroppedOnAnEditorOpensInItsPane)
{
    const QString notes = write(QStringLiteral("notes.txt"), "notes\n");
    const QString other = write(QStringLiteral("other.txt"), "other\n");
    const QString first = write(QStringLiteral("first.txt"), "first\n");
    openTree();
    const std::shared_ptr<Document> shown =
        controller->documentOpener().open(first, std::nullopt, true, OpenPolicy::insertAfterActive);
    ASSERT_NE(shown, nullptr);
    EditorTextView* editor = pane()->activeTab()->textView;
    ASSERT_NE(editor, nullptr);
    // Later counts are relative to this one, so they do not depend on how many tabs the window
    // starts with.
    const int tabsBefore = int(pane()->tabs().size());

    // hover() and drop() aim at the tree, so the editor gets its own sequence. The editor is
    // captured once: the second drop goes to the first file's editor too, even though the tab of
    // notes.txt is active by then.
    const auto dropOnEditor = [editor](const QMimeData& data) {
        const QPoint at(40, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &drop);
        EXPECT_TRUE(drop.isAccepted());
    };
    dropOnEditor(*rowData(QStringLiteral("notes.txt")));
    EXPECT_EQ(shown->textStorage()->string(), QStringLiteral("first\n"));
    ASSERT_EQ(int(pane()->tabs().size()), tabsBefore + 1);
    EXPECT_EQ(pane()->activeTab()->document->filePath(), std::optional<QString>(notes));

    dropOnEditor(*fileData({other}));
    EXPECT_EQ(shown->textStorage()->string(), QStringLiteral("first\n"));
    ASSERT_EQ(int(pane()->tabs().size()), tabsBefore + 2);
    EXPECT_EQ(pane()->activeTab()->document->filePath(), std::optional<QString>(other));
}

} // namespace
} // namespace morwick::test

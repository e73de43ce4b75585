// Extra carets follow every edit of the text, whoever makes it: the view's
// own commands, another view of the document, an undo, a reload, a
// whole-buffer replacement.
#include "EditorViewFixture.h"
#include "platform/commands/ActionName.h"

#include "core/TextFormat.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace morwick::test {
namespace {

class CaretsFollowEdits : public EditorViewTest {
protected:
    void SetUp() override
    {
        EditorViewTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("main.c"));
    }

    void TearDown() override
    {
        secondScroll.reset();
        EditorViewTest::TearDown();
    }

    // The document of a file on disk, with a second view of it.
    void openWithSecondView(const QString& marked)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(parseMarked(marked).text.toUtf8());
        file.close();
        openFile(path, marked);
        second = EditorTextView::make(*document);
        ASSERT_NE(second, nullptr);
        secondScroll.reset(EditorTextView::makeScrollView(second));
        secondScroll->resize(400, 300);
    }

public:
    using EditorViewTest::document;
    using EditorViewTest::marked;
    using EditorViewTest::nextTurn;

    QTemporaryDir folder;
    QString path;
    EditorTextView* second = nullptr;
    std::unique_ptr<EditorScrollView> secondScroll;
};

struct FollowRow {
    const char* name;
    QString before;
    std::function<void(CaretsFollowEdits&)> edit;
    QString after;
    QString typed; // after typing X
};

class CaretsFollowEditsTable : public CaretsFollowEdits, public testing::WithParamInterface<FollowRow> {};

TEST_P(CaretsFollowEditsTable, CaretsLandWhereTheEditPutsThemAndTypingInsertsAtEach)
{
    const FollowRow& row = GetParam();
    openWithSecondView(row.before);
    ASSERT_EQ(view->carets().size(), 2);
    row.edit(*this);
    nextTurn();
    EXPECT_EQ(marked(), row.after);
    type(QStringLiteral("X"));
    EXPECT_EQ(marked(), row.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaretsFollowEditsTable,
    testing::Values(
        // Trim on save, then its undo: the undo is the document's, not a view's.
        FollowRow{"undo_of_a_trim", QStringLiteral("x  \nbar();|\nbaz();|\n"),
                  [](CaretsFollowEdits& t) {
                      t.document->save(t.path, Document::CaretLines::trimmed);
                      t.nextTurn();
                      ASSERT_EQ(t.marked(), QStringLiteral("x\nbar();|\nbaz();|\n"));
                      t.document->undoManager()->undo();
                  },
                  QStringLiteral("x  \nbar();|\nbaz();|\n"), QStringLiteral("x  \nbar();X|\nbaz();X|\n")},
        // An edit in the other pane and its undo there.
        FollowRow{"undo_through_the_other_pane", QStringLiteral("one\ntwo|\nthree|\n"),
                  [](CaretsFollowEdits& t) {
                      t.second->setSelectedRange(Range(0, 0));
                      t.second->insertText(QStringLiteral(">> "));
                      t.nextTurn();
                      ASSERT_EQ(t.marked(), QStringLiteral(">> one\ntwo|\nthree|\n"));
                      t.second->doCommand(ActionName::undo);
                  },
                  QStringLiteral("one\ntwo|\nthree|\n"), QStringLiteral("one\ntwoX|\nthreeX|\n")},
        // A reload keeps every caret at its offset, within the new text.
        FollowRow{"reload", QStringLiteral("ab|c\nde|f\n"),
                  [](CaretsFollowEdits& t) {
                      t.document->reload(Document::DiskSnapshot{QStringLiteral("abc\ndef\nghi\n"), std::nullopt,
                                                                t.document->format()});
                  },
                  QStringLiteral("ab|c\nde|f\nghi\n"), QStringLiteral("abX|c\ndeX|f\nghi\n")},
        // A whole-buffer replacement made outside the view.
        FollowRow{"outside_apply_replacements", QStringLiteral("todo a|\ntodo b|\n"),
                  [](CaretsFollowEdits& t) {
                      t.document->applyReplacements({{Range(0, 4), QStringLiteral("done")}, {Range(7, 4), QStringLiteral("done")}},
                                                    QStringLiteral("Toggle Task"));
                  },
                  QStringLiteral("done a|\ndone b|\n"), QStringLiteral("done aX|\ndone bX|\n")},
        // Text removed around a caret: it lands at the removal's start, and
        // carets that meet merge.
        FollowRow{"removal_around_carets_merges_them", QStringLiteral("ab|cd|ef"),
                  [](CaretsFollowEdits& t) {
                      t.document->applyReplacements({{Range(1, 4), QString()}}, QStringLiteral("Replace All in Folder"));
                  },
                  QStringLiteral("a|f"), QStringLiteral("aX|f")}),
    [](const testing::TestParamInfo<FollowRow>& info) { return std::string(info.param.name); });

TEST_F(CaretsFollowEdits, KeystrokeAtManyCaretsIsOneChangeAndOneUndoStep)
{
    openWithSecondView(QStringLiteral("a|b\nc|d\ne|f"));
    const quint64 edits = document->textStorage()->editCount();
    type(QStringLiteral("X"));
    EXPECT_EQ(document->textStorage()->editCount(), edits + 1);
    EXPECT_EQ(marked(), QStringLiteral("aX|b\ncX|d\neX|f"));
    // The other view's caret followed every piece of the change.
    second->setSelectedRange(Range(4, 0));
    type(QStringLiteral("Y"));
    EXPECT_EQ(second->selectedRange(), Range(5, 0));
    undo();
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("ab\ncd\nef"));
    EXPECT_EQ(view->carets().size(), 1);
}

} // namespace
} // namespace morwick::test

#include "TextViewFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <functional>

using namespace morwick;
using namespace morwick::test;

namespace {

// A view that notes when the storage tells it of an edit, before and after
// the layouts have it.
class HearingView final : public TextView {
public:
    HearingView(LayoutManager* layoutManager, QString name, std::function<void(const QString&)> note)
        : TextView(layoutManager), m_name(std::move(name)), m_note(std::move(note))
    {
    }
    void textStorageWillLayOutEdit(const TextChange& change) override
    {
        m_note(m_name + QStringLiteral(" before layout"));
        TextView::textStorageWillLayOutEdit(change);
    }
    void textStorageDidProcessEditing(const TextChange& change) override
    {
        m_note(m_name);
        TextView::textStorageDidProcessEditing(change);
    }

private:
    QString m_name;
    std::function<void(const QString&)> m_note;
};

// One text, two views of it at different widths, each with its own layout;
// every listener of the storage notes when it hears an edit.
class TwoViewsEdit;

struct EditRow {
    const char* name;
    // The text with the carets of the first view, then of the second.
    QString first;
    QString second;
    // Made before the edit (and not heard): what the edit needs.
    std::function<void(TwoViewsEdit&)> prepare;
    std::function<void(TwoViewsEdit&)> edit;
    QString firstAfter;
    QString secondAfter;
};

class TwoViewsEdit : public ::testing::TestWithParam<EditRow> {
public:
    void SetUp() override
    {
        first = makeView(QStringLiteral("view 1"), 1, 150);
        second = makeView(QStringLiteral("view 2"), 2, 260);
        doc.heard = [this](EditMask) { note(QStringLiteral("document")); };
    }

    std::unique_ptr<HearingView> makeView(const QString& name, int number, int width)
    {
        auto* layout = new LayoutManager;
        doc.storage.addListener(layout);
        // A layout says it followed the edit once per piece: it is noted once.
        QObject::connect(layout, &LayoutManager::layoutInvalidated, layout,
                         [this, number] { note(QStringLiteral("layout %1").arg(number)); });
        auto view = std::make_unique<HearingView>(layout, name, [this](const QString& who) { note(who); });
        layout->setParent(view.get());
        view->setDelegate(&doc);
        view->resize(width, 200);
        return view;
    }

    void note(const QString& who)
    {
        if (heard.isEmpty() || heard.last() != who)
            heard.append(who);
    }

    // Both views' carets (every one) on the text of `marks1`, the same as `marks2`'s.
    void setCarets(const QString& marks1, const QString& marks2)
    {
        const Marked one = parseMarked(marks1);
        const Marked two = parseMarked(marks2);
        ASSERT_EQ(one.text, two.text);
        doc.storage.setString(one.text);
        first->setCarets(CaretSet::fromRanges(one.ranges, doc.storage.length()));
        second->setCarets(CaretSet::fromRanges(two.ranges, doc.storage.length()));
    }

    // The view's layout is the one a layout made afresh for the text at the
    // same width gives: rows, caret places and height.
    static void expectFreshLayout(TextView& view)
    {
        SCOPED_TRACE(view.objectName().toStdString());
        LayoutManager* layout = view.layoutManager();
        TextStorage* storage = view.textStorage();
        LayoutManager fresh;
        fresh.setLineFragmentPadding(layout->lineFragmentPadding());
        fresh.setWrapWidth(layout->wrapWidth());
        storage->addListener(&fresh);
        const QRectF everything(0, 0, 10000, 1e7);
        layout->ensureLayoutForRect(everything);
        fresh.ensureLayoutForRect(everything);
        EXPECT_EQ(layout->documentHeight(), fresh.documentHeight());
        for (int p = 0; p <= storage->length(); ++p) {
            EXPECT_EQ(layout->caretRect(p), fresh.caretRect(p)) << "at " << p;
            Range kept;
            Range made;
            layout->lineFragmentRect(std::min(p, std::max(0, storage->length() - 1)), &kept);
            fresh.lineFragmentRect(std::min(p, std::max(0, storage->length() - 1)), &made);
            EXPECT_EQ(kept, made) << "row at " << p;
        }
        storage->removeListener(&fresh);
    }

    SharedText doc;
    std::unique_ptr<HearingView> first;
    std::unique_ptr<HearingView> second;
    QStringList heard;
};

// The text with every caret and selection of the view marked.
QString everyCaret(const TextView& view)
{
    return printMarked(view.string(), view.carets().ranges());
}

void press(TextView& view, Qt::Key key)
{
    QTest::keyClick(&view, key);
    nextTurn();
}

} // namespace

TEST_P(TwoViewsEdit, BothViewsFollowTheEditAndEveryListenerHearsItOnceInOrder)
{
    const EditRow& row = GetParam();
    setCarets(row.first, row.second);
    if (row.prepare)
        row.prepare(*this);
    heard.clear();
    const quint64 edits = doc.storage.editCount();

    row.edit(*this);

    EXPECT_EQ(everyCaret(*first).toStdString(), row.firstAfter.toStdString());
    EXPECT_EQ(everyCaret(*second).toStdString(), row.secondAfter.toStdString());
    // One announcement: the document, each view before the layouts, each
    // layout in the order attached, then each view.
    EXPECT_EQ(heard.join(QStringLiteral(", ")).toStdString(),
              "document, view 1 before layout, view 2 before layout, layout 1, layout 2, view 1, view 2");
    EXPECT_GT(doc.storage.editCount(), edits);
    first->setObjectName(QStringLiteral("first view"));
    second->setObjectName(QStringLiteral("second view"));
    expectFreshLayout(*first);
    expectFreshLayout(*second);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, TwoViewsEdit,
    ::testing::Values(
        // The other view's caret after the typing moves with the text; one
        // before it stays.
        EditRow{"typing", QStringLiteral("ab|c"), QStringLiteral("|abc|"), nullptr,
                [](TwoViewsEdit& t) { type(*t.first, QStringLiteral("X")); }, QStringLiteral("abX|c"),
                QStringLiteral("|abXc|")},
        // A caret inside the deleted text lands where it was; a selection
        // after it moves whole.
        EditRow{"deleting_across_lines", QStringLiteral("the first line, long enough to wrap in the narrow v[iew\nsec]ond\nthird"),
                QStringLiteral("the first line, long enough to wrap in the narrow view\ns|econd\nth[ir]d"), nullptr,
                [](TwoViewsEdit& t) { press(*t.first, Qt::Key_Backspace); },
                QStringLiteral("the first line, long enough to wrap in the narrow v|ond\nthird"),
                QStringLiteral("the first line, long enough to wrap in the narrow v|ond\nth[ir]d")},
        // One change of three pieces, made in one pass: every caret of both
        // views is carried through all of them (a caret where text is
        // inserted stays before it).
        EditRow{"change_set_of_three_pieces", QStringLiteral("a|b\nc|d\ne|f"), QStringLiteral("ab|\n|cd\nef|"), nullptr,
                [](TwoViewsEdit& t) {
                    t.first->replaceTexts({{Range(1, 0), QStringLiteral("X")},
                                           {Range(4, 0), QStringLiteral("X")},
                                           {Range(7, 0), QStringLiteral("X")}},
                                          QStringLiteral("Typing"));
                },
                QStringLiteral("a|Xb\nc|Xd\ne|Xf"), QStringLiteral("aXb|\n|cXd\neXf|")},
        // Edits between beginEditing and endEditing are heard once, as one
        // piece from the first edit to the last: a caret inside it lands at
        // its start.
        EditRow{"batch_is_one_edit", QStringLiteral("ab|cd"), QStringLiteral("abc|d"), nullptr,
                [](TwoViewsEdit& t) {
                    t.doc.storage.beginEditing();
                    t.doc.storage.replaceCharacters(Range(1, 0), QStringLiteral("("));
                    t.doc.storage.replaceCharacters(Range(4, 0), QStringLiteral(")"));
                    t.doc.storage.endEditing();
                },
                QStringLiteral("a|(bc)d"), QStringLiteral("a(bc)|d")},
        // Undo goes through the view that typed (one keystroke: one edit);
        // the other view's caret moves back with the text.
        EditRow{"undo", QStringLiteral("a line long enough to wrap in the narrow view\nsec|ond\nthird"),
                QStringLiteral("a line long enough to wrap in the narrow view\nsecond\nthird|"),
                [](TwoViewsEdit& t) { type(*t.first, QStringLiteral("x")); },
                [](TwoViewsEdit& t) {
                    t.doc.undo.undo();
                    nextTurn();
                },
                QStringLiteral("a line long enough to wrap in the narrow view\nsec|ond\nthird"),
                QStringLiteral("a line long enough to wrap in the narrow view\nsecond\nthird|")},
        // Redo selects the text it brings back in the view that typed it.
        EditRow{"redo", QStringLiteral("one|\ntwo"), QStringLiteral("one\n|two"),
                [](TwoViewsEdit& t) {
                    type(*t.first, QStringLiteral("!"));
                    t.doc.undo.undo();
                    nextTurn();
                },
                [](TwoViewsEdit& t) {
                    t.doc.undo.redo();
                    nextTurn();
                },
                QStringLiteral("one[!]\ntwo"), QStringLiteral("one!\n|two")},
        // A new text replaces the whole: carets inside it land at its start,
        // one at its end stays at the end.
        EditRow{"set_string", QStringLiteral("ab|c"), QStringLiteral("abc|"), nullptr,
                [](TwoViewsEdit& t) { t.doc.storage.setString(QStringLiteral("a new\ntext")); },
                QStringLiteral("|a new\ntext"), QStringLiteral("a new\ntext|")}),
    [](const testing::TestParamInfo<EditRow>& info) { return std::string(info.param.name); });

/*
 * Checks that an edit or caret move sets the view's carets once and signals the change once,
 * whatever the number of carets. Each row gives a marked text, an optional preparation, the edit
 * and the marked result. The test builds a counting view, brings it to the starting state, clears
 * the count, and then runs the edit. Setup therefore has to be finished before the counting
 * starts.
 */
#include "TextViewFixture.h"
#include "platform/commands/ActionName.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <functional>
#include <ostream>

using namespace morwick;
using namespace morwick::test;

namespace {

// A view that counts what goes through the caret funnel.
class CaretCountingView final : public TextView {
public:
    using TextView::TextView;
    using TextView::setCarets;
    // Counts a call and passes it on unchanged. The using declaration above keeps the base's other
    // overloads visible, which this override would hide; a call to one of them is counted if it
    // ends up here.
    void setCarets(const CaretSet& carets, const CaretUpdate& placement) override
    {
        ++sets;
        TextView::setCarets(carets, placement);
    }
    int sets = 0;
};

// In the marked texts "|" is a caret and "[...]" a selection. The name becomes part of the test's
// name, so it is limited to letters, digits and underscores.
struct CaretsRow {
    const char* name;
    QString before;
    std::function<void(TextView&)> prepare; // before counting, may be empty
    std::function<void(TextView&)> edit;
    QString after;
};

void PrintTo(const CaretsRow& row, std::ostream* os)
{
    *os << row.name;
}

class EditCarets : public testing::TestWithParam<CaretsRow> {};

// The carets an edit of the view's own places are set once, through the
// funnel, and announced once, however far the edit carried them first.
TEST_P(EditCarets, AnEditSetsAndAnnouncesItsCaretsOnce)
{
    const CaretsRow& row = GetParam();
    // Declared before the view, so it is destroyed after it: the view uses it as its delegate.
    SharedText doc;
    auto* layout = new LayoutManager;
    doc.storage.addListener(layout);
    CaretCountingView view(layout);
    // The view owns the layout from here on, so nothing deletes it by hand.
    layout->setParent(&view);
    view.setDelegate(&doc);
    view.resize(400, 300);
    setMarked(view, row.before);
    // Rows with nothing to prepare pass {}, and calling an empty std::function would throw.
    if (row.prepare) {
        row.prepare(view);
        // Lets work queued by the preparation run now, so that it isn't counted with the edit. The
        // second pass takes up what the first one queued.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    int announced = 0;
    // Declared after the counter, so the connection ends before the counter goes out of scope.
    QObject context;
    QObject::connect(&view, &TextView::selectionChanged, &context, [&] { ++announced; });
    // Drops the sets made by setMarked and the preparation.
    view.sets = 0;

    row.edit(view);

    EXPECT_EQ(printMarked(view.string(), view.carets().ranges()), row.after);
    EXPECT_EQ(view.sets, 1);
    EXPECT_EQ(announced, 1);
}

// The results show how an edit at one caret shifts the later ones: typing at 0, 1 and 2 in "ac"
// leaves the carets at 1, 3 and 5.
INSTANTIATE_TEST_SUITE_P(
    TextView, EditCarets,
    testing::Values(
        CaretsRow{"typing_a_letter", QStringLiteral("ab|"), {},
                  [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("c")); }, QStringLiteral("abc|")},
        CaretsRow{"backspace", QStringLiteral("ab|c"), {}, [](TextView& v) { key(v, Qt::Key_Backspace); },
                  QStringLiteral("a|c")},
        CaretsRow{"typing_at_three_carets", QStringLiteral("|a|c|"), {},
                  [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("x")); }, QStringLiteral("x|ax|cx|")},
        CaretsRow{"backspace_at_two_carets", QStringLiteral("ab|cd|"), {},
                  [](TextView& v) { key(v, Qt::Key_Backspace); }, QStringLiteral("a|c|")},
        CaretsRow{"moving_down_at_two_carets", QStringLiteral("a|b\nc|d\nef"), {},
                  [](TextView& v) { v.doCommand(QStringLiteral("moveDown:")); }, QStringLiteral("ab\nc|d\ne|f")},
        CaretsRow{"committing_a_composition_at_three_carets", QStringLiteral("|a|b|"),
                  [](TextView& v) {
                      QInputMethodEvent composing(QStringLiteral("ka"), {});
                      QCoreApplication::sendEvent(&v, &composing);
                  },
                  [](TextView& v) {
                      // An event with a commit string and no preedit text ends the composition;
                      // the string replaces "ka" at all three carets.
                      QInputMethodEvent commit;
                      commit.setCommitString(QStringLiteral("\u304B"));
                      QCoreApplication::sendEvent(&v, &commit);
                  },
                  QStringLiteral("\u304B|a\u304B|b\u304B|")},
        CaretsRow{"typing_over_a_selection", QStringLiteral("a[bc]d"), {},
                  [](TextView& v) { QTest::keyClicks(&v, QStringLiteral("x")); }, QStringLiteral("ax|d")},
        CaretsRow{"paste", QStringLiteral("a|d"), {},
                  [](TextView& v) {
                      QGuiApplication::clipboard()->setText(QStringLiteral("bc"));
                      v.doCommand(ActionName::paste);
                  },
                  QStringLiteral("abc|d")},
        // The edit carries the caret along, then selects elsewhere.
        CaretsRow{"an_edit_that_selects_away_from_the_carried_caret", QStringLiteral("abc|"), {},
                  [](TextView& v) {
                      // Replacing "a" with two characters would carry the caret from 3 to 4, but
                      // the last argument asks for the first two characters to be selected.
                      // Setting both would count two.
                      v.replaceText(Range(0, 1), QStringLiteral("XY"), QStringLiteral("Edit"), Range(0, 2));
                  },
                  QStringLiteral("[XY]bc")},
        CaretsRow{"deleting_two_selections_leaves_one_caret", QStringLiteral("[a]b[c]d"), {},
                  [](TextView& v) { v.doCommand(ActionName::delete_); }, QStringLiteral("|bd")},
        CaretsRow{"undo_selects_what_it_restores", QStringLiteral("a[bc]"),
                  [](TextView& v) { key(v, Qt::Key_Backspace); }, [](TextView& v) { v.doCommand(ActionName::undo); },
                  QStringLiteral("a[bc]")}),
    [](const testing::TestParamInfo<CaretsRow>& info) { return std::string(info.param.name); });

} // namespace

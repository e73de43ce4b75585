#include "TextViewFixture.h"

#include "platform/commands/ActionName.h"
#include "textview/StandardCommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include <string>

using namespace morwick;
using namespace morwick::test;

namespace command_table_test {

struct CaretsCase {
    QString selector;
    bool selecting = false;
};

void PrintTo(const CaretsCase& c, std::ostream* os)
{
    *os << c.selector.toStdString() << (c.selecting ? " selecting" : "");
}

std::vector<CaretsCase> eachCaretCommands()
{
    std::vector<CaretsCase> cases;
    QStringList names = StandardCommands::names();
    names.sort();
    for (const QString& name : std::as_const(names)) {
        if (StandardCommands::carets(name) != StandardCommands::Carets::each)
            continue;
        cases.push_back(CaretsCase{name, false});
        cases.push_back(CaretsCase{name, true});
    }
    return cases;
}

class EachCaretCommand : public testing::TestWithParam<CaretsCase> {};

// A command the table says acts at each caret does the same at two carets
// standing at the same place in two copies of a text: the text stays two
// copies, and the carets stay at the same place in each (or become one
// where the command takes both to the same place, as the document's ends
// and a page away do).
TEST_P(EachCaretCommand, DoesTheSameAtEveryCaret)
{
    const CaretsCase& c = GetParam();
    SharedText doc;
    auto view = doc.makeView();
    const QString half = QStringLiteral("one two three\none two three\none two three\n");
    const int half0 = int(half.size());
    view->textStorage()->setString(half + half);
    // In the middle line of each copy: a caret in "two", or "two" selected.
    const int at = 14 + 4;
    const CaretSet::Caret first = c.selecting ? CaretSet::Caret{at, at + 3} : CaretSet::Caret{at + 1, at + 1};
    view->setCarets(CaretSet({first, CaretSet::Caret{first.anchor + half0, first.head + half0}}, 2 * half0));
    QApplication::clipboard()->setText(QStringLiteral("xy"));

    view->doCommand(c.selector);

    const QString text = view->string();
    ASSERT_EQ(text.size() % 2, 0) << text.toStdString();
    const int size = int(text.size()) / 2;
    EXPECT_EQ(text.left(size), text.mid(size)) << text.toStdString();
    const QList<CaretSet::Caret>& carets = view->carets().carets();
    if (carets.size() == 1) {
        EXPECT_TRUE(c.selector.contains(QLatin1String("Document")) || c.selector.startsWith(QLatin1String("page")));
        return;
    }
    ASSERT_EQ(carets.size(), 2);
    EXPECT_EQ(carets[1].anchor, carets[0].anchor + size);
    EXPECT_EQ(carets[1].head, carets[0].head + size);
}

INSTANTIATE_TEST_SUITE_P(Table, EachCaretCommand, testing::ValuesIn(eachCaretCommands()),
                         [](const testing::TestParamInfo<CaretsCase>& info) {
                             QString name = info.param.selector;
                             name.remove(u':');
                             return name.toStdString() + (info.param.selecting ? "_selecting" : "");
                         });

TEST(CommandTable, NamesEveryCommandOnceWithHowItTreatsCarets)
{
    const QStringList names = StandardCommands::names();
    EXPECT_GT(names.size(), 40);
    for (const QString& name : names)
        EXPECT_TRUE(StandardCommands::carets(name).has_value()) << name.toStdString();
    EXPECT_EQ(StandardCommands::carets(ActionName::undo), StandardCommands::Carets::once);
    EXPECT_EQ(StandardCommands::carets(ActionName::copy), StandardCommands::Carets::selections);
    EXPECT_FALSE(StandardCommands::carets(QStringLiteral("noSuchCommand:")));
}

} // namespace command_table_test

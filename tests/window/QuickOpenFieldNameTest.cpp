// Quick open's field is named by what it goes to: a reader opening Go to
// Line hears "Go to line…", not the files' placeholder.

#include "quickopen/GoToQuery.h"
#include "window/QuickOpenController.h"

#include <gtest/gtest.h>

namespace morwick {
namespace {

// One row of the table. `name` becomes the end of the test's name, so it has to be unique and made
// of letters, digits and underscores; `text` stands in the field and `fieldName` is the name
// expected for it.
struct FieldNameCase {
    const char* name;
    const char* text;
    const char* fieldName;
};

class QuickOpenFieldName : public ::testing::TestWithParam<FieldNameCase> {};

TEST_P(QuickOpenFieldName, NamesWhatTheFieldGoesTo)
{
    EXPECT_EQ(QuickOpenController::fieldName(GoToQuery::parse(QString::fromUtf8(GetParam().text))),
              QString::fromUtf8(GetParam().fieldName));
}

// The first character decides: ":" alone already names the line, before a number follows.
// "notes:12" starts with a file's name and stays with files although it carries a line, as does
// the empty text.
INSTANTIATE_TEST_SUITE_P(QuickOpen, QuickOpenFieldName,
                         ::testing::Values(FieldNameCase{"files", "", "Go to file…"},
                                           FieldNameCase{"a_file", "notes", "Go to file…"},
                                           FieldNameCase{"a_line", ":", "Go to line…"},
                                           FieldNameCase{"a_numbered_line", ":12", "Go to line…"},
                                           FieldNameCase{"a_symbol", "@", "Go to symbol…"},
                                           FieldNameCase{"a_text", "#", "Go to text…"},
                                           FieldNameCase{"a_bookmark", "*", "Go to bookmark…"},
                                           FieldNameCase{"a_line_of_a_file", "notes:12", "Go to file…"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick

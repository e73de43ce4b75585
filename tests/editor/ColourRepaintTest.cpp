#include "editor/ColourRepaint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace morwick;

namespace {

// Runs written as a picture of the text: a letter is a character coloured
// with that letter's colour, a dot one without colour; neighbouring equal
// letters are one run.
std::vector<RunList::Run> runsOf(const std::string& picture)
{
    std::vector<RunList::Run> runs;
    for (int i = 0; i < int(picture.size()); ++i) {
        const char c = picture[size_t(i)];
        if (c == '.')
            continue;
        if (!runs.empty() && runs.back().end == i && runs.back().color == QRgb(c))
            runs.back().end = i + 1;
        else
            runs.push_back(RunList::Run{i, i + 1, QRgb(c)});
    }
    return runs;
}

struct Case {
    const char* what;
    std::string onScreen; // the runs on screen, moved with the edits since
    std::string fresh;    // the runs of the new pass
    Range expected;       // length 0: nothing to paint
};

class ColourRepaintSpan : public testing::TestWithParam<Case> {};

TEST_P(ColourRepaintSpan, CoversWhatDiffersAndNothingItNeedNot)
{
    const Case& c = GetParam();
    const Range span = ColourRepaint::span(runsOf(c.onScreen), runsOf(c.fresh));
    if (c.expected.len == 0)
        EXPECT_EQ(span.len, 0) << c.what;
    else
        EXPECT_EQ(span, c.expected) << c.what;
}

const Case cases[] = {
    {"the same pass again", "aa..bb", "aa..bb", Range(0, 0)},
    {"a letter typed onto the last word", "aa..bb.", "aa..bbb", Range(4, 3)},
    {"a space typed before everything moved every run with it", ".aa..bb", ".aa..bb", Range(0, 0)},
    {"a comment opened at the start colours all after it", "..aa..bb", "cccccccc", Range(0, 8)},
    {"a run grown by an edit inside it changes colour", "aa.bbb.cc", "aa.ddd.cc", Range(3, 3)},
    {"new colours for the same text", "aa..bb", "xx..yy", Range(0, 6)},
    {"a pass that reads further than the last", "aa....", "aa..bb", Range(4, 2)},
    {"every colour gone", "aa..bb", "......", Range(0, 6)},
    {"two changes far apart span what lies between", "aa.bb..cc.dd", "aa.xx..cc.yy", Range(3, 9)},
    {"a pass that reads less than the last clears the rest", "aa..bbbb", "aa......", Range(4, 4)},
    {"a run split in two", "aaaaaa", "aa..aa", Range(0, 6)},
    {"a run only on screen, between equal ones", "aa.bb.cc", "aa....cc", Range(3, 2)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ColourRepaintSpan, testing::ValuesIn(cases));

} // namespace

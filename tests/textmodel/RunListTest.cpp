#include "textmodel/RunList.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace morwick;

namespace {

// The colour of every character (0: none), as the runs give it.
std::vector<QRgb> colours(const RunList& list, int length)
{
    std::vector<QRgb> all(size_t(length), 0);
    std::vector<RunList::Run> runs;
    list.collect(Range(0, length), runs);
    for (const RunList::Run& run : runs) {
        for (int i = std::max(0, run.start); i < std::min(length, run.end); ++i)
            all[size_t(i)] = run.color;
    }
    return all;
}

// A character's colour and the run it belongs to (0: none).
struct Cell {
    QRgb colour = 0;
    int run = 0;
    bool operator==(const Cell&) const = default;
};

// Random colourings, removals, text edits and replacements of spans with
// many runs (more than a block holds), checked after each step against a
// plain array of one cell per character that the same steps are applied to.
TEST(RunList, EveryStepAgreesWithAColourPerCharacter)
{
    std::mt19937 random(7);
    const auto below = [&random](int bound) { return int(random() % unsigned(std::max(bound, 1))); };
    int length = 6000;
    std::vector<Cell> model(static_cast<size_t>(length), Cell{});
    int runs = 0;
    // A run cut in two by a change of [loc, end) is two runs from then on.
    const auto cut = [&](int loc, int end) {
        if (loc <= 0 || end >= length || model[size_t(loc - 1)].run == 0
            || model[size_t(loc - 1)].run != model[size_t(end)].run)
            return;
        const int old = model[size_t(end)].run;
        const int fresh = ++runs;
        for (int i = end; i < length && model[size_t(i)].run == old; ++i)
            model[size_t(i)].run = fresh;
    };
    const auto paint = [&](int loc, int end, QRgb colour) {
        if (end <= loc)
            return;
        cut(loc, end);
        const Cell cell{colour, colour ? ++runs : 0};
        std::fill(model.begin() + loc, model.begin() + end, cell);
    };
    RunList list;
    int maxRuns = 0;
    for (int step = 0; step < 600; ++step) {
        const int loc = below(length);
        const int len = below(std::min(length - loc, step % 50 == 0 ? length : 200) + 1);
        switch (below(4)) {
        case 0: {
            const QRgb colour = QRgb(1 + below(5));
            list.add(Range(loc, len), colour);
            paint(loc, loc + len, colour);
            break;
        }
        case 1:
            list.remove(Range(loc, len));
            paint(loc, loc + len, 0);
            break;
        case 2: {
            // Inserted text joins a run only when the run goes on across
            // the whole of what it replaces.
            const int inserted = below(2 * len + 3);
            const int after = len > 0 ? loc + len - 1 : loc;
            Cell joined;
            if (loc > 0 && after < length && model[size_t(loc - 1)].run != 0
                && model[size_t(loc - 1)].run == model[size_t(after)].run)
                joined = model[size_t(loc - 1)];
            list.edit(loc, len, inserted);
            model.erase(model.begin() + loc, model.begin() + loc + len);
            model.insert(model.begin() + loc, size_t(inserted), joined);
            length += inserted - len;
            break;
        }
        default: {
            // A span replaced by runs of one or two characters, some apart.
            std::vector<RunList::Run> made;
            paint(loc, loc + len, 0);
            for (int at = loc + below(3); at < loc + len;) {
                const int end = std::min(loc + len, at + 1 + below(2));
                const QRgb colour = QRgb(1 + below(5));
                made.push_back(RunList::Run{at, end, colour});
                paint(at, end, colour);
                at = end + below(2);
            }
            list.replace(Range(loc, len), made);
            break;
        }
        }
        std::vector<QRgb> expected;
        for (const Cell& cell : model)
            expected.push_back(cell.colour);
        ASSERT_EQ(colours(list, length), expected) << "step " << step;
        maxRuns = std::max(maxRuns, list.runCount());
    }
    // More runs at once than one block holds.
    EXPECT_GT(maxRuns, 1024);
    EXPECT_GT(length, 1000);
}

} // namespace

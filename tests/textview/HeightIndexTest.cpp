/*
 * Checks the index that turns paragraph numbers into vertical positions and back by comparing it
 * with a plain list of heights that is summed from the start for each question. The random test
 * makes every edit on both and then asks both the same questions through one shared comparison.
 * Other tests check that stretches of equal heights are held without a list for each paragraph,
 * and what an empty or wholly hidden text answers.
 */
#include "textview/HeightIndex.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <numeric>
#include <vector>

using namespace morwick;

namespace {

// The answers a plain list of heights gives, summed one by one.
struct FlatHeights {
    std::vector<float> heights;

    // An index equal to the count gives the total height, and a larger one gives the same.
    double top(int index) const
    {
        double y = 0;
        for (int i = 0; i < std::min(index, int(heights.size())); ++i)
            y += double(heights[size_t(i)]);
        return y;
    }

    // Finds the first paragraph with a height whose bottom is below y. With heights 17, 0, 17, y =
    // 17 gives 2: the first ends exactly there and the hidden one is passed over. A negative y
    // gives the first visible paragraph, a y past the end the last visible one, and 0 is the
    // answer when none is visible.
    int indexAt(double y) const
    {
        double top = 0;
        int last = -1;
        for (size_t i = 0; i < heights.size(); ++i) {
            if (heights[i] > 0) {
                last = int(i);
                if (top + double(heights[i]) > y)
                    return last;
            }
            top += double(heights[i]);
        }
        return std::max(last, 0);
    }
};

void expectSame(const HeightIndex& index, const FlatHeights& flat, bool closely = true)
{
    // A failed ASSERT leaves this function but not its caller, which has to look for failures
    // itself.
    ASSERT_EQ(index.count(), int(flat.heights.size()));
    const double total = std::accumulate(flat.heights.begin(), flat.heights.end(), 0.0);
    EXPECT_DOUBLE_EQ(index.total(), total);
    const int n = index.count();
    // In short lists some of these fall outside and are skipped. The index n has a top, the total,
    // but no height.
    for (int i : {0, 1, n / 3, n / 2, n - 2, n - 1, n}) {
        if (i < 0 || i > n)
            continue;
        if (i < n) {
            EXPECT_EQ(index.height(i), flat.heights[size_t(i)]) << "height " << i;
        }
        EXPECT_DOUBLE_EQ(index.top(i), flat.top(i)) << "top " << i;
    }
    for (double y : {-0.5, 0.0, 16.9, 17.0, total / 3, total / 2 + 0.5, total - 1, total, total + 40}) {
        if (n > 0) {
            EXPECT_EQ(index.indexAt(y), flat.indexAt(y)) << "y " << y;
        }
    }
    // At, just above and just below paragraph tops spread through the list.
    for (int k = 1; closely && n > 0 && k < 6; ++k) {
        // Widened before the multiplication, so that the product cannot overflow an int.
        const double top = flat.top(int(qint64(n) * k / 6));
        for (double y : {top - 0.5, top, top + 0.5})
            EXPECT_EQ(index.indexAt(y), flat.indexAt(y)) << "y " << y;
    }
}

TEST(HeightIndex, EqualHeightsKeepNoListPerParagraph)
{
    HeightIndex index;
    index.append(17.f, 1'250'000);
    EXPECT_EQ(index.count(), 1'250'000);
    EXPECT_EQ(index.detailedBlockCount(), 0);
    EXPECT_DOUBLE_EQ(index.total(), 17.0 * 1'250'000);
    EXPECT_EQ(index.indexAt(17.0 * 1'000'000 + 3), 1'000'000);
    EXPECT_DOUBLE_EQ(index.top(654'321), 17.0 * 654'321);

    // One paragraph of another height gives its block, and only its block, a list.
    index.setHeight(500'000, 34.f);
    EXPECT_EQ(index.detailedBlockCount(), 1);
    EXPECT_DOUBLE_EQ(index.top(500'001), 17.0 * 500'001 + 17.0);
    // Paragraph 500'000 now reaches down to 17 * 500'002, so this y is still inside it; with equal
    // heights it would be in the next one.
    EXPECT_EQ(index.indexAt(17.0 * 500'001 + 1), 500'000);
    // Back to the common height, the block gives its list up at its next edit.
    index.setHeight(500'000, 17.f);
    index.replace(500'000, 1, {17.f, 17.f});
    EXPECT_EQ(index.detailedBlockCount(), 0);
    EXPECT_EQ(index.count(), 1'250'001);
}

TEST(HeightIndex, TypingInsideEqualHeightsKeepsTheBlockEqual)
{
    HeightIndex index;
    index.append(17.f, 5000);
    index.replace(2500, 1, {17.f});
    // One paragraph becomes three, which makes 5002.
    index.replace(2500, 1, {17.f, 17.f, 17.f});
    EXPECT_EQ(index.detailedBlockCount(), 0);
    FlatHeights flat{std::vector<float>(5002, 17.f)};
    expectSame(index, flat);
}

// Every operation, on random heights with long equal stretches, hidden
// paragraphs (no height) and wrapped ones, answers as the plain list does.
TEST(HeightIndex, AnswersAsAPlainListThroughRandomEdits)
{
    QRandomGenerator random(22);
    const auto someHeight = [&] {
        // Seven in ten have the common height, two are hidden and one is 17 to 68 high. These are
        // all whole multiples of 17, so their sums are exact in a double and the tops can be
        // probed right at the edge.
        const int pick = int(random.bounded(10));
        return pick < 7 ? 17.f : pick < 9 ? 0.f : 17.f * float(1 + random.bounded(4));
    };
    HeightIndex index;
    FlatHeights flat;
    for (int run = 0; run < 40; ++run) {
        const float h = someHeight();
        const int count = int(random.bounded(1, 3000));
        index.append(h, count);
        flat.heights.insert(flat.heights.end(), size_t(count), h);
    }
    expectSame(index, flat);
    for (int step = 0; step < 400; ++step) {
        const int n = int(flat.heights.size());
        const int kind = int(random.bounded(3));
        if (kind == 0 && n > 0) {
            const int i = int(random.bounded(n));
            const float h = someHeight();
            index.setHeight(i, h);
            flat.heights[size_t(i)] = h;
        } else {
            const int first = int(random.bounded(n + 1));
            const int big = step % 50 == 0 ? 6000 : 3;
            const int oldCount = int(random.bounded(std::min(n - first, big) + 1));
            // One height is drawn for the whole vector; half the time the last entry is drawn
            // anew, so that equal and mixed insertions both occur.
            std::vector<float> heights(size_t(random.bounded(big + 1)), someHeight());
            if (!heights.empty() && random.bounded(2))
                heights.back() = someHeight();
            index.replace(first, oldCount, heights);
            flat.heights.erase(flat.heights.begin() + first, flat.heights.begin() + first + oldCount);
            flat.heights.insert(flat.heights.begin() + first, heights.begin(), heights.end());
        }
        expectSame(index, flat, step % 10 == 0);
        // Stops at the first step that differs, since later steps would build on the same
        // difference.
        if (HasFailure())
            return;
    }
    // Made again from the list: the same answers.
    HeightIndex again;
    again.reset(flat.heights);
    expectSame(again, flat);
}

TEST(HeightIndex, EmptyAndAllHidden)
{
    HeightIndex index;
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(index.indexAt(10), 0);
    EXPECT_DOUBLE_EQ(index.total(), 0);
    index.append(0.f, 3000);
    EXPECT_EQ(index.indexAt(10), 0);
    // Inserts without removing: one visible paragraph ahead of 3000 hidden ones, so every y now
    // leads to paragraph 0.
    index.replace(0, 0, {17.f});
    FlatHeights flat{std::vector<float>(3001, 0.f)};
    flat.heights[0] = 17.f;
    expectSame(index, flat);
}

} // namespace

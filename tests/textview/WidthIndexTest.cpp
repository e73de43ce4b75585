// The widths of measured lines keep their places through edits and give the
// widest of those still in the text: checked against a plain list of every
// paragraph's width under random edits, measurements and forgetting.
#include "textview/WidthIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace morwick;

namespace {

// The slow way: one width per paragraph, 0 when not measured.
struct PlainWidths {
    std::vector<float> widths;

    void replace(int first, int oldCount, int newCount)
    {
        widths.erase(widths.begin() + first, widths.begin() + first + oldCount);
        widths.insert(widths.begin() + first, size_t(newCount), 0.0f);
    }
    float widest() const { return widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end()); }
};

struct Random {
    std::uint32_t seed;
    std::uint32_t below(std::uint32_t bound)
    {
        seed = seed * 1664525u + 1013904223u;
        return bound == 0 ? 0 : (seed >> 8) % bound;
    }
};

void expectSame(const WidthIndex& index, const PlainWidths& plain, int step)
{
    ASSERT_EQ(index.count(), int(plain.widths.size())) << "step " << step;
    ASSERT_EQ(index.widest(), plain.widest()) << "step " << step;
    int measured = 0;
    for (size_t i = 0; i < plain.widths.size(); ++i) {
        ASSERT_EQ(index.width(int(i)), plain.widths[i]) << "paragraph " << i << " at step " << step;
        measured += plain.widths[i] > 0 ? 1 : 0;
    }
    ASSERT_EQ(index.measuredCount(), measured) << "step " << step;
}

TEST(WidthIndex, RandomEditsAndMeasurementsGiveWhatAPlainListGives)
{
    for (std::uint32_t seed : {1u, 7u, 2024u}) {
        Random random{seed};
        WidthIndex index;
        PlainWidths plain;
        const int start = 3000 + int(random.below(3000));
        index.reset(start);
        plain.widths.assign(size_t(start), 0.0f);
        for (int step = 0; step < 3000; ++step) {
            const int count = int(plain.widths.size());
            switch (random.below(6)) {
            case 0:
            case 1:
            case 2: {
                // Measuring, often the widest line again narrower or wider.
                if (count == 0)
                    break;
                const int at = int(random.below(std::uint32_t(count)));
                const float width = float(random.below(4)) == 0 ? 0.0f : float(random.below(5000)) / 4;
                index.set(at, width);
                plain.widths[size_t(at)] = width;
                break;
            }
            case 3: {
                // Typing inside a line, or breaking it.
                const int at = int(random.below(std::uint32_t(count + 1)));
                const int removed = std::min(count - at, int(random.below(2)) + (at < count ? 1 : 0));
                const int added = int(random.below(3));
                index.replace(at, removed, added);
                plain.replace(at, removed, added);
                break;
            }
            case 4: {
                // Deleting or pasting thousands of lines, across blocks.
                const int at = int(random.below(std::uint32_t(count + 1)));
                const int removed = int(random.below(std::uint32_t(count - at + 1)));
                const int added = int(random.below(2)) == 0 ? 0 : int(random.below(4000));
                index.replace(at, removed, added);
                plain.replace(at, removed, added);
                break;
            }
            case 5: {
                // Forgetting a run of lines (a fold changed them).
                const int at = int(random.below(std::uint32_t(count + 1)));
                const int run = int(random.below(std::uint32_t(std::min(count - at, 50) + 1)));
                index.replace(at, run, run);
                plain.replace(at, run, run);
                break;
            }
            }
            if (step % 97 == 0 || step > 2990)
                expectSame(index, plain, step);
            else
                ASSERT_EQ(index.widest(), plain.widest()) << "step " << step;
        }
    }
}

TEST(WidthIndex, TheWidestGoesWithItsLineAndComesBackWhenMeasuredAgain)
{
    WidthIndex index;
    index.reset(5000);
    index.set(10, 300);
    index.set(4000, 900);
    EXPECT_EQ(index.widest(), 900);
    // Lines inserted before it move it; its width goes with it.
    index.replace(0, 0, 2500);
    EXPECT_EQ(index.width(6500), 900);
    EXPECT_EQ(index.widest(), 900);
    // An edit of that line leaves it unmeasured until it is laid out again.
    index.replace(6500, 1, 1);
    EXPECT_EQ(index.widest(), 300);
    index.set(6500, 880);
    EXPECT_EQ(index.widest(), 880);
    // Everything deleted: nothing measured is left.
    index.replace(0, index.count(), 1);
    EXPECT_EQ(index.count(), 1);
    EXPECT_EQ(index.widest(), 0);
    EXPECT_EQ(index.measuredCount(), 0);
}

} // namespace

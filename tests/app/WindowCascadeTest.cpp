/*
 * Checks where a new window goes relative to the key window: 24 points right and down, keeping its
 * size, or to the area's top left corner when that step would leave the area.
 */
#include "app/WindowCascade.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace morwick;

namespace {

struct CascadeCase {
    const char* name;
    QRect key;
    QRect expected;
};

class Cascade : public testing::TestWithParam<CascadeCase> {};

// A screen area of 1280 × 776 below a 24-point panel.
const QRect area(0, 24, 1280, 776);

TEST_P(Cascade, StepsDownAndRightAndStaysOnScreen)
{
    EXPECT_EQ(WindowCascade::nextFrame(GetParam().key, area), GetParam().expected);
}

// The area ends at x 1280 and y 800. From x 456 the right edge lands on 456 + 24 + 800 = 1280 and
// just fits; from 470 it would be 1294, so the window starts over.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cascade,
    testing::Values(CascadeCase{"OneStepFromTheKeyWindow", {100, 100, 800, 500}, {124, 124, 800, 500}},
                    CascadeCase{"PastTheRightEdgeStartsAtTheTopLeft", {470, 100, 800, 500}, {0, 24, 800, 500}},
                    CascadeCase{"PastTheBottomStartsAtTheTopLeft", {100, 290, 800, 500}, {0, 24, 800, 500}},
                    CascadeCase{"JustFittingStays", {456, 276, 800, 500}, {480, 300, 800, 500}},
                    CascadeCase{"LargerThanTheAreaGoesToItsTopLeft", {300, 300, 2000, 1000}, {0, 24, 2000, 1000}},
                    CascadeCase{"AtTheTopLeftAlreadyStepsOn", {0, 24, 2000, 1000}, {24, 48, 2000, 1000}},
                    CascadeCase{"AboveTheAreaComesDownIntoIt", {-100, -100, 300, 200}, {0, 24, 300, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

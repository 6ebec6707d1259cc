/*
 * Feeds the screen's layout calculations plain numbers and flags and compares what comes back,
 * without building a window or a view. Apart from the notch check, the tests are tables: each row
 * is compared as a whole result, so one changed field fails it.
 */
#include "web/ViewControllerLayout.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(ViewControllerLayoutTest, NotchScreensByPixelMode) {
    // Sizes are matched as width by height of an upright screen, so 1125 by 2436 counts and the
    // same pair turned round does not.
    EXPECT_TRUE(isNotchScreenMode(1125, 2436));
    EXPECT_TRUE(isNotchScreenMode(828, 1792));
    EXPECT_TRUE(isNotchScreenMode(1284, 2778));
    EXPECT_FALSE(isNotchScreenMode(750, 1334));
    EXPECT_FALSE(isNotchScreenMode(2436, 1125));
}

TEST(ViewControllerLayoutTest, BottomHeightsAtSetUp) {
    struct Case {
        const char* name;
        BottomInputs in;
        BottomHeights out;
    };
    // A set height of 0 falls back to 49. The strip adds 20, the notch 34 upright or 20 wide, so
    // the wide notch row is 49 + 20 + 20 = 89. Under a half-transparent bar the strip adds
    // nothing.
    const Case cases[] = {
        {"tab bar, default height", {true, 0, false, 1, false, true}, {49, 0, 49}},
        {"tab bar, copyright under transparent bar", {true, 0, true, 0.5, false, true}, {49, 0, 49}},
        {"tab bar, copyright under opaque bar", {true, 60, true, 1, false, true}, {80, 20, 80}},
        {"tab bar, notch, tall", {true, 49, false, 1, true, true}, {83, 34, 83}},
        {"tab bar, notch, wide", {true, 49, true, 1, true, false}, {89, 40, 89}},
        {"no tab bar, copyright", {false, 0, true, 1, false, true}, {0, 20, 20}},
        {"no tab bar, copyright, notch", {false, 0, true, 1, true, true}, {0, 54, 54}},
        {"no tab bar, nothing", {false, 0, false, 0, false, true}, {0, 0, 0}},
        {"no tab bar, notch", {false, 0, false, 0, true, true}, {0, 34, 34}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bottomHeightsAtSetUp(c.in), c.out) << c.name;
}

TEST(ViewControllerLayoutTest, BottomHeightsAfterRotation) {
    struct Case {
        const char* name;
        BottomInputs in;
        BottomHeights out;
    };
    // Turning the screen changes the notch share from 34 to 20, so with the strip it is 40 wide
    // and 54 upright. A hidden or half-transparent tab bar keeps its own 49 while the third number
    // drops to 0.
    const Case cases[] = {
        {"no tab bar, copyright, notch, landscape", {false, 0, true, 1, true, false}, {0, 40, 40}},
        {"no tab bar, notch, landscape", {false, 0, false, 0, true, false}, {0, 20, 20}},
        {"no tab bar, copyright, notch, portrait", {false, 0, true, 1, true, true}, {0, 54, 54}},
        {"tab bar shown", {true, 0, false, 1, false, true, false}, {49, 0, 49}},
        {"tab bar hidden", {true, 0, false, 1, false, true, true}, {49, 0, 0}},
        {"tab bar translucent", {true, 0, false, 0.5, false, true, false}, {49, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bottomHeightsAfterRotation(c.in), c.out) << c.name;
}

TEST(ViewControllerLayoutTest, BarByOrientation) {
    using O = StatusBarOrientation;
    struct Case {
        const char* name;
        RotationInputs in;
        BarLayout out;
    };
    // Upright, a hidden status bar takes 20 off 64 and leaves 44. Lying down, 64 - 20 and 88 - 44
    // both give 44, or 0 without a bar.
    const Case cases[] = {
        {"upside down", {O::PortraitUpsideDown, false, false, false, 20, 64}, {true, {}, {}, {}}},
        {"landscape", {O::LandscapeLeft, false, false, false, 20, 64}, {false, 0, 44, {}}},
        {"landscape, notch", {O::LandscapeRight, true, false, false, 44, 88}, {false, 0, 44, 25}},
        {"landscape, bar not in use", {O::LandscapeRight, false, true, false, 20, 64}, {false, 0, 0, {}}},
        {"portrait, notch", {O::Portrait, true, false, false, 44, 88}, {false, 44, 88, 0}},
        {"portrait, notch, no bar", {O::Portrait, true, true, false, 44, 88}, {false, 44, 44, {}}},
        {"portrait, notch, no bar, status bar hidden",
         {O::Portrait, true, true, true, 44, 88},
         {false, 44, 0, {}}},
        {"portrait", {O::Portrait, false, false, false, 20, 64}, {false, 20, 64, {}}},
        {"portrait, status bar hidden", {O::Portrait, false, false, true, 20, 64}, {false, 20, 44, {}}},
        {"portrait, no bar", {O::Portrait, false, true, false, 20, 64}, {false, 20, 20, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barLayoutForOrientation(c.in), c.out) << c.name;
}

TEST(ViewControllerLayoutTest, BarByStatusBar) {
    struct Case {
        bool wide, hidden, notch, barInUse;
        BarLayout out;
    };
    // With a bar, the upright height is the top offset plus 44: 24 + 44 = 68 on a notch screen
    // whose status bar is hidden. The wide row gives 0 even with a bar.
    const Case cases[] = {
        {true, true, false, true, {false, {}, 0, {}}},    {false, true, true, true, {false, 24, 68, {}}},
        {false, true, false, true, {false, 0, 44, {}}},   {false, true, false, false, {false, {}, 0, {}}},
        {false, false, true, true, {false, 44, 88, {}}},  {false, false, true, false, {false, 44, 44, {}}},
        {false, false, false, true, {false, 20, 64, {}}}, {false, false, false, false, {false, {}, 20, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barLayoutForStatusBar(c.wide, c.hidden, c.notch, c.barInUse), c.out)
            << c.wide << c.hidden << c.notch << c.barInUse;
}

} // namespace
} // namespace portico

/*
 * Checks the side menu's calculations with plain numbers, without a window or a clock. They cover
 * the pose for a slider type, the backdrop's darkness, the decision when a drag is released and
 * the orientation codes.
 */
#include "app/SliderViewControllerTables.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(SliderLookTest, PoseTableBySliderType) {
    struct Case {
        long long type;
        int style;
        double scale;
        int menuStyle;
    };
    const Case cases[] = {
        {0, 0, 517.0 / 667, 0}, // scale: the main page shrinks
        {1, 0, 1.0, 0},         // slide
        {2, 1, 1.0, 1},         // overlay
        {-1, 1, 1.0, 1},
    };
    for (const auto& c : cases) {
        const auto look = SliderLook::forSliderType(c.type, 375, 667);
        EXPECT_EQ(look.style, c.style) << c.type;
        EXPECT_NEAR(look.LeftSContentScale, c.scale, 1e-6) << c.type;
        EXPECT_EQ(look.menuStyle, c.menuStyle) << c.type;
        // From here on the values are the same for every type: 247.5 is 0.66 of the 375-point
        // width, and contenViewWidth keeps only its whole part.
        EXPECT_DOUBLE_EQ(look.LeftSContentOffset, 247.5) << c.type;
        EXPECT_DOUBLE_EQ(look.LeftContentViewSContentOffset, 247.5) << c.type;
        EXPECT_EQ(look.contenViewWidth, 247) << c.type;
        EXPECT_DOUBLE_EQ(look.LeftSJudgeOffset, 80) << c.type;
    }
}

TEST(SliderLookTest, OverlayBackdropDarkensFromClosedToOpen) {
    EXPECT_DOUBLE_EQ(menuBackdropAlpha(-247.5, 247.5), 0.0);
    // Halfway open gives half of the full 0.5, so the darkening is linear in the menu's position.
    EXPECT_DOUBLE_EQ(menuBackdropAlpha(-123.75, 247.5), 0.25);
    EXPECT_DOUBLE_EQ(menuBackdropAlpha(0, 247.5), 0.5);
}

TEST(SliderPanTest, ReleaseThresholds) {
    // Released exactly at the threshold closes; one point beyond opens.
    EXPECT_EQ(mainPanRelease(80, 80, 100, true, false), PanRelease::Close);
    EXPECT_EQ(mainPanRelease(81, 80, 100, true, false), PanRelease::OpenLeft);
    // Far past the threshold, but opening the left side is not allowed, so the page closes; the
    // next two lines show the same for the right side.
    EXPECT_EQ(mainPanRelease(200, 80, 100, false, false), PanRelease::Close);
    EXPECT_EQ(mainPanRelease(-101, 80, 100, true, false), PanRelease::Close);
    EXPECT_EQ(mainPanRelease(-101, 80, 100, true, true), PanRelease::OpenRight);
    // The overlay menu dragged left: at the threshold it closes, short of it it springs back open.
    EXPECT_EQ(menuPanRelease(80, 80, true), PanRelease::Close);
    EXPECT_EQ(menuPanRelease(79, 80, true), PanRelease::OpenLeft);
    EXPECT_EQ(menuPanRelease(79, 80, false), PanRelease::Nothing);
}

TEST(SliderOrientationTest, CodesToMaskAndPreferredOrientation) {
    struct Case {
        int code;
        unsigned mask;
        int preferred;
    };
    // Bit n of the mask stands for orientation n: code 2 gives 8, which is 1 << 3, and prefers 3.
    // Codes outside 0 to 3 give 26, which is 30 without the 4, and prefer none.
    const Case cases[] = {{0, 30, 1}, {1, 2, 1}, {2, 8, 3}, {3, 16, 4}, {7, 26, 0}, {-1, 26, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(supportedOrientationMask(c.code), c.mask) << c.code;
        EXPECT_EQ(preferredOrientation(c.code), c.preferred) << c.code;
    }
}

} // namespace
} // namespace portico

/*
 * Checks the factors that turn sizes of a 375 x 667 design into sizes for a given screen, with 1
 * expected for the taller screens listed.
 */
#include "core/AutoScale.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(AutoScaleTest, ScalesOnlyOnTheFourDesignHeights) {
    struct Case {
        double width, height, w, h;
    };
    const Case cases[] = {
        {414, 736, 414.0 / 375, 736.0 / 667}, // Plus-size phone
        {375, 667, 1, 1},                     // the design itself
        {320, 568, 320.0 / 375, 568.0 / 667},
        {320, 480, 320.0 / 375, 480.0 / 667},
        {375, 812, 1, 1}, // notch phone: design sizes unchanged
        {414, 896, 1, 1},
        {768, 1024, 1, 1},
    };
    for (const auto& c : cases) {
        const auto scale = AutoScale::forScreen(c.width, c.height);
        EXPECT_DOUBLE_EQ(scale.w, c.w) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(scale.h, c.h) << c.width << "x" << c.height;
    }
    // 414 / 375 is 1.104, so 100 design units become 110.4. The tolerance absorbs the rounding of
    // the product.
    EXPECT_NEAR(AutoScale::forScreen(414, 736).w * 100, 110.4, 1e-9);
}

} // namespace
} // namespace portico

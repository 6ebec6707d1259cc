/*
 * Checks which view a hit test returns when the navigation bar itself may or may not take touches.
 * Each row builds a new 375 by 64 bar with a button over x 0 to 44 and a label over x 80 to 140,
 * then probes one point.
 */
#include "web/CustomNavBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(CustomNavBarTest, ABarThatTakesNoTouchesStillLetsItsButtonsTakeThem) {
    struct Case {
        bool canTouch;
        ui::Point point;
        const char* expected; // "bar", "button" or "" for nothing
    };
    const Case cases[] = {
        {true, {200, 30}, "bar"},  {false, {200, 30}, ""},      {false, {10, 30}, "button"},
        {true, {10, 30}, "button"}, {false, {100, 30}, ""}, // a label takes no touches
    };
    for (const auto& c : cases) {
        auto bar = std::make_shared<CustomNavBar>(ui::Rect(0, 0, 375, 64));
        bar->canTouch = c.canTouch;
        auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 20, 44, 44));
        bar->addSubview(button);
        auto label = std::make_shared<ui::Label>(ui::Rect(80, 20, 60, 44));
        label->setUserInteractionEnabled(false);
        bar->addSubview(label);
        const auto hit = bar->hitTest(c.point);
        // Comparing pointers tells the bar from its button; "other" would expose a hit on the
        // label, which no row expects.
        const std::string got = !hit ? "" : hit == bar ? "bar" : hit == button ? "button" : "other";
        EXPECT_EQ(got, c.expected) << c.canTouch << " " << c.point.x;
    }
}

} // namespace
} // namespace portico

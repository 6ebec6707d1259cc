// The floating button and its menu as the user meets them, by taps on the window: nothing in the test
// holds the menu panel, so it lives only as long as the application keeps it.
#include "LaunchFixture.h"

#include "platform/ui/Painter.h"
#include "shell/SuspersionBtn.h"
#include "shell/SuspersionShowView.h"

namespace portico::launchtest {
namespace {

using fnd::Value;

class FloatingButtonTest : public LaunchTest {
protected:
    std::shared_ptr<SliderViewController> startWithMenu() {
        const Value item = {{"floatMenuItemTitle", "刷新"},
                            {"floatMenuItemImage", "g1"},
                            {"floatMenuItemFunction", "7"},
                            {"floatMenuItemJs", ""}};
        auto slider = start(
            {{"isRemoveLaunchImg", "0"}, {"isFloatMenu", "1"}, {"floatMenuList", Value::array({item})}});
        advance(10);
        m_clicks = fnd::NotificationCenter::defaultCenter().addObserver(
            "SuspersionBtnClick", [this](const fnd::Notification& note) {
                functions.push_back(fnd::textOf(note.userInfo, "floatMenuItemFunction").value_or("?"));
            });
        return slider;
    }
    ui::ViewPtr menuLayer() {
        return ui::findView(window(), [](const ui::View& v) {
            return v.accessibilityIdentifier() == "SuspersionShowView.window";
        });
    }
    void tapCentreOf(const ui::ViewPtr& view) {
        const ui::Rect r = view->convertRectTo(view->bounds(), nullptr);
        window()->tap({r.midX(), r.midY()});
    }

    std::vector<std::string> functions;
    fnd::NotificationCenter::Observer m_clicks;
};

// An item runs once and the menu goes; the button then opens it again, and a tap outside closes it.
TEST_F(FloatingButtonTest, TheMenuClosesAfterAnItemAndOpensAgain) {
    auto slider = startWithMenu();
    auto button = slider->suBtn();
    ASSERT_TRUE(button->window());

    tapCentreOf(button);
    ASSERT_TRUE(menuLayer());
    const auto items = ui::findViews<SuspersionShowButton>(menuLayer());
    ASSERT_EQ(items.size(), 1u);
    const ui::Rect itemFrame = items[0]->convertRectTo(items[0]->bounds(), nullptr);
    tapCentreOf(items[0]);
    EXPECT_EQ(functions, std::vector<std::string>{"7"});
    advance(1);
    EXPECT_FALSE(menuLayer());
    // Where the item was, the page is again: no item runs a second time.
    window()->tap({itemFrame.midX(), itemFrame.midY()});
    EXPECT_EQ(functions.size(), 1u);

    tapCentreOf(button);
    ASSERT_TRUE(menuLayer());
    window()->tap({10, window()->bounds().height() - 10});
    advance(1);
    EXPECT_FALSE(menuLayer());
    EXPECT_EQ(functions.size(), 1u);
}

// The button shows its picture (the bundle's "float_bt", red here) over the page.
TEST_F(FloatingButtonTest, TheButtonShowsItsPicture) {
    auto slider = startWithMenu();
    auto button = slider->suBtn();
    ASSERT_TRUE(button->window());
    auto shot = ui::Painter::snapshot(*window(), 1);
    ASSERT_TRUE(shot);
    const ui::Rect r = button->convertRectTo(button->bounds(), nullptr);
    for (const ui::Point p : {ui::Point{r.midX(), r.midY()}, ui::Point{r.minX() + 3, r.minY() + 3},
                              ui::Point{r.maxX() - 3, r.maxY() - 3}})
        EXPECT_EQ(shot->pixelAt(static_cast<int>(p.x), static_cast<int>(p.y)), ui::Color::redColor())
            << p.x << "," << p.y;
}

} // namespace
} // namespace portico::launchtest

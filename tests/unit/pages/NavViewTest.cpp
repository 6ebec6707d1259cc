/*
 * The header view is checked in two ways: where its title and buttons land on differently sized
 * screens, and what a tap or an empty setter does. Positions follow from the current screen and
 * the current AutoScale, which are both global and must be set before the header is created. Taps
 * are sent straight to the buttons, and the order of the resulting calls is recorded in one list.
 */
#include "pages/NavView.h"

#include "core/AutoScale.h"
#include "unit/shell/ShellFixture.h"

namespace portico {
namespace {

class NavViewTest : public testing::ShellFixture {};

// Writes into the test's own vector by reference, so delegate calls and block calls share one
// sequence and their order can be compared. The vector must outlive the recorder.
class Recorder : public NavViewDelegate {
public:
    void leftBtnAction() override { calls.push_back("left delegate"); }
    void rightBtnAction() override { calls.push_back("right delegate"); }
    std::vector<std::string>& calls;
    explicit Recorder(std::vector<std::string>& c) : calls(c) {}
};

// Buttons sit 12 below the title's top, so a notch gives 44 + 12 = 56. On 414 × 736 vertical
// distances grow by 736 / 667 and side margins by 414 / 375: 20 becomes about 22.07 and 15 becomes
// 16.56. The button itself stays 20 × 20.
TEST_F(NavViewTest, TitleAndButtonsBelowTheStatusBarByScreen) {
    struct Case {
        const char* name;
        ui::Screen::Preset screen;
        double titleTop, buttonTop, side;
    };
    ui::Screen::Preset plus{"plus", {414, 736}, 3, false, {20, 0, 0, 0}, false};
    const Case cases[] = {
        {"375 × 667", ui::Screen::iphone8(), 20, 32, 15},
        {"notch", ui::Screen::iphonex(), 44, 56, 15},
        {"414 × 736", plus, 20 * 736.0 / 667, (20 + 12) * 736.0 / 667, 15 * 414.0 / 375},
    };
    for (const auto& c : cases) {
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(c.screen));
        const auto bounds = ui::Screen::mainScreen().bounds();
        AutoScale::setCurrent(AutoScale::forScreen(bounds.width(), bounds.height()));
        auto header = NavView::create();
        header->setFrame({0, 0, bounds.width(), 100});
        header->layoutIfNeeded();
        EXPECT_NEAR(header->titleLabel->y(), c.titleTop, 1e-9) << c.name;
        EXPECT_NEAR(header->leftButton->y(), c.buttonTop, 1e-9) << c.name;
        EXPECT_NEAR(header->leftButton->x(), c.side, 1e-9) << c.name;
        EXPECT_NEAR(bounds.width() - header->rightButton->frame().maxX(), c.side, 1e-9) << c.name;
        EXPECT_EQ(header->leftButton->frame().size, (ui::Size{20, 20})) << c.name; // not scaled
    }
}

TEST_F(NavViewTest, TapsRunTheBlockBeforeTheDelegateAndEmptySettersChangeNothing) {
    std::vector<std::string> calls;
    auto header = NavView::create();
    header->navViewBack = [&] { calls.push_back("left block"); };
    header->quitChooseBack = [&] { calls.push_back("right block"); };
    // No delegate is set yet, so this tap must run the block alone.
    header->leftButton->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // Kept in a local so that it lives through both taps whether or not the header owns its
    // delegate.
    auto recorder = std::make_shared<Recorder>(calls);
    header->delegate = recorder;
    header->leftButton->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    header->rightButton->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(calls, (std::vector<std::string>{"left block", "left block", "left delegate", "right block",
                                               "right delegate"}));

    header->setTitleColor(ui::Color::redColor());
    // An absent colour must leave the red set just before, not fall back to a default.
    header->setTitleColor(std::nullopt);
    EXPECT_EQ(header->titleLabel->textColor(), ui::Color::redColor());
    header->setLeftBtnTintColor(ui::Color::blueColor());
    header->setLeftBtnTintColor(std::nullopt);
    EXPECT_EQ(header->leftButton->tintColor(), ui::Color::blueColor());
    header->setLeftBtnImage(nullptr);
    EXPECT_FALSE(header->leftButton->currentImage());
    // Without a picture the left button must still take taps, or the way back would be lost.
    EXPECT_TRUE(header->leftButton->isUserInteractionEnabled());
}

} // namespace
} // namespace portico

/*
 * Runs the launch with its real steps and checks the start page: how long it stays, its countdown
 * and skip button, the floating menu, the exit animation and the privacy statement. start() from
 * the shared fixture brings the launch up, and advance() then moves the virtual clock through it.
 * An empty imageView means the page is gone, and count999() tells how often the main page was
 * notified, which should be once per launch.
 */
#include "LaunchFixture.h"

#include "core/AdvData.h"
#include "platform/ui/Screen.h"
#include "shell/SuspersionBtn.h"
#include "shell/SuspersionShowView.h"

namespace portico::launchtest {
namespace {

using fnd::Value;

// Uses the fixture's default, which runs the global queue's work on the draining thread, so the
// order of events is repeatable.
class StartPageTest : public LaunchTest {};

// How long the start image stays, by "startPageTime".
TEST_F(StartPageTest, StaysForItsTimeThenLeaves) {
    struct Case {
        Value time;
        double seconds;
    };
    // A missing time and "0" both mean five seconds.
    const Case cases[] = {{Value(), 5}, {"0", 5}, {"3", 3}, {"7", 7}};
    for (const auto& c : cases) {
        SetUp();
        Value settings = {{"isRemoveLaunchImg", "1"}};
        if (!c.time.is_null()) settings["startPageTime"] = c.time;
        auto slider = start(settings);
        ASSERT_TRUE(slider->imageView) << c.time;
        // The main page reporting ready early does not end it.
        slider->hiddenLunchImageWithResult([](bool) {});
        // Looks half a second before the end. For "3" that is at 2.5 s; the next advance of 2 s
        // reaches 4.5 s, just past 3 + 1 + 0.4.
        advance(c.seconds - 0.5);
        EXPECT_TRUE(slider->imageView) << c.time;
        advance(0.5 + 1 + 0.4 + 0.1); // time-up, the 1-second end, the 0.4-second exit
        EXPECT_FALSE(slider->imageView) << c.time;
        EXPECT_EQ(count999(), 1) << c.time;
        TearDown();
    }
}

TEST_F(StartPageTest, CountdownTitlesBySecond) {
    struct Case {
        Value label;
        std::string first, second, last;
    };
    // The title is the label followed by the seconds left, or the number alone when no label is
    // set.
    const Case cases[] = {{"跳过", "跳过5", "跳过4", "跳过0"}, {Value(), "5", "4", "0"}};
    for (const auto& c : cases) {
        SetUp();
        Value settings = {{"isRemoveLaunchImg", "1"}, {"isShowSkip", "1"}};
        if (!c.label.is_null()) settings["jumpCanRedeploy"] = c.label;
        auto slider = start(settings);
        auto button = slider->timeButton();
        ASSERT_TRUE(button->superview());
        EXPECT_EQ(button->currentTitle(), c.first);
        advance(1);
        EXPECT_EQ(button->currentTitle(), c.second);
        advance(4);
        EXPECT_EQ(button->currentTitle(), c.last);
        // The count is at 0 after five seconds, but the page is still up; two more seconds cover
        // the one-second end and the exit.
        advance(2);
        EXPECT_FALSE(slider->imageView);
        EXPECT_EQ(count999(), 1);
        TearDown();
    }
}

TEST_F(StartPageTest, NoCountdownWhileAnAdvertisementIsStoredOrTheGifIsOn) {
    for (const char* gif : {"0", "1"}) {
        SetUp();
        // The advertisement has to be stored before start(), because the launch decides about the
        // countdown then. Each round has just one of the two obstacles, so either is enough to
        // hide the button.
        if (std::string(gif) == "0") AdvData::store({{"ad_type", "1"}});
        auto slider = start({{"isRemoveLaunchImg", "1"}, {"isShowSkip", "1"}, {"isGifADV", gif}});
        EXPECT_FALSE(slider->timeButton()->superview()) << gif;
        TearDown();
    }
}

// A skip before the time ends removes the cover at once and still tells the main page, once.
TEST_F(StartPageTest, SkipEndsTheLaunchOnce) {
    auto slider = start({{"isRemoveLaunchImg", "1"}, {"isShowSkip", "1"}, {"isFloatMenu", "1"}});
    advance(2);
    slider->timeButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // Half a second is less than the one-second end that follows a time run out, so a skip does
    // not wait for it.
    advance(0.5);
    EXPECT_FALSE(slider->imageView);
    EXPECT_EQ(count999(), 1);
    // The last subview is drawn on top, so the floating button is in front once the cover has
    // gone.
    EXPECT_EQ(slider->view()->subviews().back(), std::static_pointer_cast<ui::View>(slider->suBtn()));
    // Runs past the original five seconds: the skipped countdown must not notify the main page a
    // second time.
    advance(10);
    EXPECT_EQ(count999(), 1);
}

// A menu list that is empty, not a list, or has rows that are not rows: the button still opens a
// panel (with the usable rows only) and the launch is not held up.
TEST_F(StartPageTest, FloatingMenuFromAListWithoutUsableRows) {
    struct Case {
        const char* name;
        Value list;
        std::size_t rows;
    };
    // Of the four mixed entries only the object counts as a row, even though its title is a number
    // instead of text.
    const Case cases[] = {
        {"empty", Value::array(), 0},
        {"not a list", "刷新", 0},
        {"rows of other types", Value::array({1, Value(), "x", Value{{"floatMenuItemTitle", 5}}}), 1},
    };
    for (const auto& c : cases) {
        SetUp();
        auto slider = start({{"isRemoveLaunchImg", "1"}, {"isFloatMenu", "1"}, {"floatMenuList", c.list}});
        slider->suBtn()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
        auto layer = ui::findView(window(), [](const ui::View& v) {
            return v.accessibilityIdentifier() == "SuspersionShowView.window";
        });
        ASSERT_TRUE(layer) << c.name;
        EXPECT_EQ(ui::findViews<SuspersionShowButton>(layer).size(), c.rows) << c.name;
        // The panel's layer keeps the panel while it shows: a tap outside closes it and lets both go.
        std::weak_ptr<ui::View> shownLayer = layer;
        auto panel = std::dynamic_pointer_cast<SuspersionShowView>(
            layer->viewController()->childViewControllers().at(0));
        ASSERT_TRUE(panel) << c.name;
        // The panel is closed and the test's own references are dropped before the clock moves on;
        // while either was held, the layer could not expire below.
        panel->hideView();
        panel.reset();
        layer.reset();
        // Five seconds of start page, one for its end and one more for the exit animation.
        advance(5 + 1 + 1);
        EXPECT_TRUE(shownLayer.expired()) << c.name;
        EXPECT_FALSE(slider->imageView) << c.name;
        EXPECT_EQ(count999(), 1) << c.name;
        TearDown();
    }
}

TEST_F(StartPageTest, ExitAnimationBySplashAnimator) {
    const double w = ui::Screen::mainScreen().bounds().width();
    const double h = ui::Screen::mainScreen().bounds().height();
    struct Case {
        Value type;
        ui::Rect frame;
        double alpha;
    };
    // Types 1 to 4 push the image a full screen left, right, up or down and keep it opaque;
    // another or a missing type fades it out in place.
    const Case cases[] = {{"1", {-w, 0, w, h}, 1}, {"2", {w, 0, w, h}, 1}, {"3", {0, -h, w, h}, 1},
                          {"4", {0, h, w, h}, 1},  {"7", {0, 0, w, h}, 0}, {Value(), {0, 0, w, h}, 0}};
    for (const auto& c : cases) {
        SetUp();
        Value settings = {{"isRemoveLaunchImg", "1"}, {"startPageTime", "2"}};
        if (!c.type.is_null()) settings["splashAnimator"] = c.type;
        auto slider = start(settings);
        // A reference of its own keeps the view readable even if the container lets go of it.
        auto image = slider->imageView;
        // A tenth of a second after the two-second time the view already reports its final frame
        // and alpha, so the test need not wait for the 0.4-second animation.
        advance(2.1);
        EXPECT_EQ(image->frame(), c.frame) << c.type;
        EXPECT_EQ(image->alpha(), c.alpha) << c.type;
        TearDown();
    }
}

TEST_F(StartPageTest, WithoutTheStartImageThePrivacyStatementComesAtOnce) {
    // "0" means that no start image is shown, and "1" in the other tests that it is. Nothing has
    // to time out here, so the statement and the notification are there without moving the clock,
    // even with is_adve on.
    auto slider = start({{"isRemoveLaunchImg", "0"}, {"isOpenPrivacyStatement", "1"}, {"is_adve", "1"}});
    EXPECT_FALSE(slider->imageView);
    EXPECT_TRUE(slider->pView);
    EXPECT_EQ(count999(), 1);
}

} // namespace
} // namespace portico::launchtest

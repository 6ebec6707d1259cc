/*
 * Checks alerts, action sheets, HUDs and toasts by presenting them and tapping their actions.
 * Alert tests build a window with a root controller, present the alert from it, and tap either by
 * title or index or, through the window, at a button's place on the screen. Tests that need real
 * frames call layoutTree() first. A registry in the testing namespace tells which alerts are up
 * and which have been shown, while HUD timing follows the fixture's clock.
 */
#include "UiTestBase.h"

#include "platform/foundation/Utf8.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace portico::ui {
namespace {

using AlertTest = UiTest;

// Covers the order of a tap: the alert leaves the screen, then the handler runs. If the handler
// ran first, root would still be presenting the alert and could not take the next controller.
TEST_F(AlertTest, ActionsRunAfterTheAlertIsGoneAndTheRegistryFollows) {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    auto alert = AlertController::create("提示", "没有开启获取设备标识符功能");
    std::vector<std::string> tapped;
    bool presentedInHandler = false;
    alert->addAction(AlertAction::create("取消", AlertActionStyle::Cancel,
                                         [&](AlertAction& a) { tapped.push_back(a.title); }));
    alert->addAction(AlertAction::create("确定", AlertActionStyle::Default, [&](AlertAction& a) {
        tapped.push_back(a.title);
        // The alert is off screen already, so the handler may present another.
        auto next = std::make_shared<ViewController>();
        root->presentViewController(next, Animated::No);
        // Noted inside the handler, because the point is what root presents at that moment; it is
        // checked after the tap.
        presentedInHandler = root->presentedViewController() == next;
    }));
    alert->addAction(AlertAction::create("再取消", AlertActionStyle::Cancel)); // a second cancel is refused
    ASSERT_EQ(alert->actions().size(), 2u);

    root->presentViewController(alert, Animated::Yes);
    ASSERT_EQ(testing::lastAlert(), alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "没有开启获取设备标识符功能");

    // An unknown title is refused without using up the alert, so the next tap still works.
    EXPECT_FALSE(alert->tapAction("不存在"));
    EXPECT_TRUE(alert->tapAction("确定"));
    EXPECT_EQ(tapped, (std::vector<std::string>{"确定"}));
    EXPECT_TRUE(presentedInHandler);
    EXPECT_TRUE(testing::presentedAlerts().empty());
    // The history keeps the alert after it has gone, and the plain controller presented by the
    // handler is not counted in it.
    EXPECT_EQ(testing::alertHistory().size(), 1u);
    // Index 0 is the cancel action and exists, so the refusal comes from the alert having been
    // answered already.
    EXPECT_FALSE(alert->tapAction(0)); // only one tap counts
}

TEST_F(AlertTest, TappingTheRenderedButtonRunsTheAction) {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto sheet = AlertController::create("", "", AlertControllerStyle::ActionSheet);
    int saved = 0, cancelled = 0;
    sheet->addAction(
        AlertAction::create("保存图片", AlertActionStyle::Default, [&](AlertAction&) { ++saved; }));
    sheet->addAction(
        AlertAction::create("取消", AlertActionStyle::Cancel, [&](AlertAction&) { ++cancelled; }));
    root->presentViewController(sheet, Animated::No);
    // Without a layout pass the buttons have no frames yet, and there would be no point to tap.
    window->layoutTree();
    auto buttons = findViews<Button>(sheet->view());
    ASSERT_EQ(buttons.size(), 2u);
    // Converting to nullptr gives window coordinates, which is what the tap needs. The tap goes
    // through the window, so it also shows that the button can be hit where it is drawn.
    for (auto& b : buttons)
        if (b->currentTitle() == "保存图片") window->tap(b->convertRectTo(b->bounds(), nullptr).center());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A page or a push decides how long an alert's text is: the alert stays on the screen, shows a
// bounded part of the text (cut at a character, never inside one) and scrolls what is taller than
// half the screen.
TEST_F(AlertTest, AVeryLongTextStaysOnScreenInAScrollingArea) {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    const double screenHeight = window->bounds().height();
    struct Case {
        const char* what;
        std::string title, message;
    };
    // 40000 characters of three bytes make 120000 bytes, so a cut at a fixed byte count could fall
    // inside a character.
    std::string chinese;
    for (int i = 0; i < 40000; ++i)
        chinese += "长";
    const std::vector<Case> cases = {
        {"a page's alert of 100 KB", "", std::string(100000, 'x')},
        {"a push of 120 KB in three-byte characters", "推送", chinese},
        {"a long title", std::string(100000, 't'), "短"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto alert = AlertController::create(c.title, c.message);
        alert->addAction(AlertAction::create("确定", AlertActionStyle::Default));
        root->presentViewController(alert, Animated::No);
        window->layoutTree();
        auto panel = findView(alert->view(), [](const View& v) { return v.accessibilityIdentifier() == "alert-panel"; });
        ASSERT_TRUE(panel);
        EXPECT_LE(panel->frame().height(), screenHeight);
        EXPECT_GE(panel->frame().y(), 0);
        // The cast gives null if the view is missing or does not scroll, and the assertion below
        // catches both.
        auto area = std::dynamic_pointer_cast<ScrollView>(
            findView(alert->view(), [](const View& v) { return v.accessibilityIdentifier() == "alert-text-area"; }));
        ASSERT_TRUE(area);
        // Content taller than its frame is what makes the area scroll; equal heights would mean
        // that nothing is hidden.
        EXPECT_GT(area->contentSize().height, area->frame().height());
        for (const auto& label : findViews<Label>(area)) {
            // The bound is in bytes, not characters: 4100 bytes hold at most 1366 characters of
            // three bytes.
            EXPECT_LE(label->text().size(), 4100u);
            EXPECT_TRUE(label->text().ends_with("…"));
            // Whole characters only.
            EXPECT_TRUE(fnd::isValidUTF8(label->text()));
        }
        // The button is still where it can be tapped.
        auto buttons = findViews<Button>(alert->view());
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_LE(buttons[0]->convertRectTo(buttons[0]->bounds(), nullptr).maxY(), screenHeight);
        // Also clears the screen for the next row, which presents its alert from the same root.
        ASSERT_TRUE(alert->tapAction("确定"));
    }
}

TEST_F(AlertTest, TextFieldsBelongToAlertsAndAskTheirDelegate) {
    auto alert = AlertController::create("登录", "");
    alert->addTextField([](TextField& f) { f.setPlaceholder("手机号"); });
    ASSERT_EQ(alert->textFields().size(), 1u);
    struct Digits : TextFieldDelegate {
        // Accepts text made of digits alone. An empty string passes too, as it holds no character
        // to object to.
        bool shouldChangeCharacters(TextField&, TextRange, const std::string& s) override {
            return s.find_first_not_of("0123456789") == std::string::npos;
        }
    };
    // Held here for the whole test, so the delegate lives on whatever kind of reference the field
    // keeps.
    auto d = std::make_shared<Digits>();
    auto field = alert->textFields()[0];
    field->delegate = d;
    EXPECT_TRUE(field->insertText("138"));
    EXPECT_FALSE(field->insertText("a"));
    // Removes the 8 of "138"; the refused "a" left no trace, so "13" remains.
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "13");
    auto sheet = AlertController::create("", "", AlertControllerStyle::ActionSheet);
    // An action sheet takes no text fields: the call is ignored and the list stays empty.
    sheet->addTextField();
    EXPECT_TRUE(sheet->textFields().empty());
}

TEST_F(AlertTest, HudAndToastHideOnTheClock) {
    auto host = std::make_shared<View>(Rect{0, 0, 375, 667});
    auto hud = ProgressHUD::showHUDAddedTo(host, Animated::Yes);
    EXPECT_EQ(ProgressHUD::HUDForView(host), hud);
    // The HUD stays for the full delay: it is still there at 2.9 seconds and gone at 3.0, with no
    // extra time for the animation.
    hud->hideAnimated(Animated::Yes, 3);
    clock->advance(2.9);
    EXPECT_EQ(hud->superview(), host);
    clock->advance(0.1);
    EXPECT_EQ(hud->superview(), nullptr);

    auto toast = showToast(host, "复制成功", 2);
    EXPECT_EQ(toast->detailsLabel()->text(), "复制成功");
    // A toast is found as the host's HUD, so it can be hidden before its 2 seconds are over. The
    // second call finds nothing and says so.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host, Animated::No));
    EXPECT_FALSE(ProgressHUD::hideHUDForView(host, Animated::No));
    clock->advance(2); // the cancelled timer does nothing
}

} // namespace
} // namespace portico::ui

/*
 * These tests drive a native page inside a real navigation stack and window and judge it by what
 * can be counted: reloads, pages on the stack and header height. Settings go in first, then
 * stack() shows a page, then a button action, a notification or a link is fired. CountingPage
 * stands in for a concrete page, so a reload leaves a number and nothing else. The virtual
 * scheduler is drained before deferred effects are checked.
 */
#include "pages/NativePageFrame.h"

#include "core/NotificationNames.h"
#include "helpers/PorticoTest.h"
#include "pages/NativePageRoutes.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

// A frame with no content of its own that counts its reloads.
class CountingPage : public NativePageFrame {
public:
    // Member is the default because the header tests set the nativeMemberNav keys; the tab bar
    // test passes Linkage for the one page that must stay deaf.
    explicit CountingPage(NativeKind kind = NativeKind::Member) : NativePageFrame(kind) {}
    void reload() override { ++reloads; }
    int reloads = 0;

protected:
    void loadContent() override {}
};

class NativePageFrameTest : public testing::PorticoTest {
protected:
    void TearDown() override {
        // The root is detached before the window is released, and both happen before the base
        // TearDown, so no page is still on show while the shared fixture is taken down.
        if (window) window->setRootViewController(nullptr);
        window.reset();
        PorticoTest::TearDown();
    }
    // A root page and, when asked, a second page pushed on the same stack.
    std::shared_ptr<ui::NavigationController> stack(bool pushed) {
        auto navigation = ui::NavigationController::create(std::make_shared<CountingPage>());
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Pushed without animation and then laid out, so the caller finds the second page on top
        // with its frames already set.
        if (pushed) navigation->pushViewController(std::make_shared<CountingPage>(), ui::Animated::No);
        window->layoutTree();
        scheduler->runPending();
        return navigation;
    }
    // Declared before the window, so it is destroyed after it and outlives the pages the window
    // holds.
    fnd::testing::ScopedVirtualScheduler scheduler;
    std::shared_ptr<ui::Window> window;
};

// What a button does depends on its code, its side and the page's place. At the root, "7" reloads
// and "6" does nothing. On a pushed page the left button goes back whatever its code, so "7" there
// gives no reload, while the right button still obeys its code: "7" reloads, "6" goes back and "x"
// does nothing.
TEST_F(NativePageFrameTest, HeaderButtonsByCodePlaceAndSide) {
    struct Case {
        const char* code;
        bool left, pushed;
        int reloads;
        bool back;
    };
    const Case cases[] = {
        {"7", true, false, 1, false},  {"7", true, true, 0, true},   {"7", false, true, 1, false},
        {"6", false, false, 0, false}, {"6", false, true, 0, true},  {"6", true, false, 0, false},
        {"x", true, true, 0, true},    {"x", false, true, 0, false}, {"", true, false, 0, false},
    };
    for (const auto& c : cases) {
        // Only the side under test gets the code and the other gets an empty text, so an action
        // that read the wrong side's setting would miss the expected result.
        testing::installSettings({{"nativeMemberNavLeftFuntion", c.left ? c.code : ""},
                                  {"nativeMemberNavRightFuntion", c.left ? "" : c.code}});
        auto navigation = stack(c.pushed);
        auto page = std::static_pointer_cast<CountingPage>(navigation->topViewController());
        EXPECT_EQ(page->isTabItemVC(), !c.pushed);
        // Going back is measured as a shorter stack: 2 pages before and 1 after counts as back,
        // while a root page stays at 1.
        const auto before = navigation->viewControllers().size();
        if (c.left)
            page->leftBtnAction();
        else
            page->rightBtnAction();
        scheduler->runPending();
        EXPECT_EQ(page->reloads, c.reloads) << c.code << c.left << c.pushed;
        EXPECT_EQ(navigation->viewControllers().size() < before, c.back) << c.code << c.left << c.pushed;
    }
}

// The message names the tab that was showing by its index, and function "7" reloads the pages on
// that tab's stack, not just the top one. The counts add up over the test, so each later check
// includes what earlier posts did.
TEST_F(NativePageFrameTest, TabFunctionsReachOnlyThePagesOfTheTabThatWasShowing) {
    testing::installSettings({});
    auto first = ui::NavigationController::create(std::make_shared<CountingPage>());
    auto second = ui::NavigationController::create(std::make_shared<CountingPage>());
    second->pushViewController(std::make_shared<CountingPage>(), ui::Animated::No);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({first, second});
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // Loads the views of the hidden tab and of covered pages too, so the counts do not depend on
    // which views the window happened to load.
    for (const auto& nav : {first, second})
        for (const auto& page : nav->viewControllers())
            page->loadViewIfNeeded();
    // The unchecked cast holds only because every controller on both stacks is a CountingPage at
    // this point.
    auto count = [](const std::shared_ptr<ui::NavigationController>& nav) {
        int n = 0;
        for (const auto& page : nav->viewControllers())
            n += std::static_pointer_cast<CountingPage>(page)->reloads;
        return n;
    };
    fnd::NotificationCenter::defaultCenter().post(notification::kTabBarFunctionClick,
                                                  {{"previousIndex", "1"}, {"function", "7"}});
    EXPECT_EQ(count(first), 0);
    EXPECT_EQ(count(second), 2); // the root and the page pushed on it
    // Function "5" must not reload the first tab. The index is a number here and a text in the
    // other posts.
    fnd::NotificationCenter::defaultCenter().post(notification::kTabBarFunctionClick,
                                                  {{"previousIndex", 0}, {"function", "5"}});
    EXPECT_EQ(count(first), 0);
    // The category page does not hear the tab bar's function buttons.
    auto category = std::make_shared<CountingPage>(NativeKind::Linkage);
    first->pushViewController(category, ui::Animated::No);
    category->loadViewIfNeeded();
    fnd::NotificationCenter::defaultCenter().post(notification::kTabBarFunctionClick,
                                                  {{"previousIndex", "0"}, {"function", "7"}});
    EXPECT_EQ(category->reloads, 0);
    // The root of the same stack did reload, which shows that the message arrived and that the
    // category page's zero comes from its kind.
    EXPECT_EQ(std::static_pointer_cast<CountingPage>(first->viewControllers()[0])->reloads, 1);
}

// The allowance is built from 49 and, on a notched screen, 34 more, hence 83. Main and List get
// the 49 only at the root: a pushed List page on a notched screen keeps just 34. Member gets it
// even when it is not the root. Linkage never gets the 49 in these cases, and gets the 34 only at
// the root.
TEST_F(NativePageFrameTest, PlacementPerKindNotchAndHeaderSwitch) {
    struct Case {
        NativeKind kind;
        bool notched, root;
        double bottom;
    };
    const Case cases[] = {
        {NativeKind::Main, false, true, 49},    {NativeKind::Main, false, false, 0},
        {NativeKind::List, true, true, 83},     {NativeKind::List, true, false, 34},
        {NativeKind::Member, false, false, 49}, {NativeKind::Member, true, false, 83},
        {NativeKind::Linkage, true, true, 34},  {NativeKind::Linkage, true, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bottomAllowance(c.kind, c.notched, c.root), c.bottom) << static_cast<int>(c.kind);
    // Switched off before the page is built, since stack() has already laid the header out by the
    // time its height is read.
    testing::installSettings({{"isNativeMemberNav", "0"}});
    auto navigation = stack(false);
    auto page = std::static_pointer_cast<CountingPage>(navigation->topViewController());
    EXPECT_EQ(page->navView->frame().height(), 0);
}

TEST_F(NativePageFrameTest, LinksOpenATabANativePageOrAWebScreen) {
    testing::installSettings({});
    // Replaces the link lookup, so the test alone decides which addresses are native pages. rfind
    // with position 0 matches only at the start, and that prefix is 26 characters long, so
    // ".../list/9" gives the parameter "9". Other links return the default PageOfLink and end in
    // the web screen.
    NativePageRoutes::shared().pageOfLink = [](const std::string& link) {
        NativePageRoutes::PageOfLink page;
        if (link.rfind("https://shop.example/list/", 0) == 0) {
            page.cls = PrimitiveClass::ListViewController;
            page.param = link.substr(26);
        }
        return page;
    };
    auto navigation = stack(false);
    auto page = std::static_pointer_cast<CountingPage>(navigation->topViewController());
    page->jumpWithLink("");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    page->jumpWithLink("https://shop.example/list/9");
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    // The cast gives null when a different kind of screen was pushed, and the assertion stops the
    // test before that is dereferenced.
    auto list = std::dynamic_pointer_cast<NativePage>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->typeName(), "ListViewController");
    EXPECT_EQ(list->param(), "9");
    // The jump starts from the root page although the list now covers it, and the new screen still
    // lands on top of the shared stack.
    page->jumpWithLink("https://shop.example/other");
    EXPECT_EQ(navigation->topViewController()->typeName(), "ViewController");
    // A scanned text opens a page only when it begins with "http".
    page->QRCodeScanFinishiResult("tel:123", "");
    // Three pages are the root, the list and the web screen; the scanned "tel:" text added none.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

} // namespace
} // namespace portico

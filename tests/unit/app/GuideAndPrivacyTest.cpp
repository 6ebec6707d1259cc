#include "LaunchFixture.h"

#include "app/IntroductionView.h"
#include "app/PrivacyView.h"
#include "web/QRCodeResultController.h"

namespace portico::launchtest {
namespace {

using fnd::Value;

class GuideTest : public LaunchTest {};

// Whether guide pages are due: "firstLanch" x every time x the image list.
TEST_F(GuideTest, DecisionTable) {
    struct Case {
        Value stored; // "firstLanch"
        const char* everyTime;
        Value images;
        bool shown;
        Value storedAfter;
    };
    const Value three = Value::array({"g1", "g2", "g3"});
    const Case cases[] = {
        {Value(), "0", three, true, "2.0"},
        {"1.0", "0", three, true, "2.0"},
        {"2.0", "0", three, false, "2.0"},
        {"2.0", "1", three, true, "2.0"},
        {Value(), "1", three, true, Value()},
        {Value(), "0", Value::array(), false, Value()},
        {Value(), "1", Value::array(), false, Value()},
        {Value(), "0", Value(), false, Value()},
    };
    for (const auto& c : cases) {
        SetUp();
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        if (!c.stored.is_null()) defaults.setObject("firstLanch", c.stored);
        Value settings = {
            {"is_guid_images", "1"}, {"is_everytime_show_guide", c.everyTime}, {"isRemoveLaunchImg", "1"}};
        if (!c.images.is_null()) settings["Guide_images"] = c.images;
        auto slider = start(settings);
        const std::string label = c.stored.dump() + " " + c.everyTime + " " + c.images.dump();
        EXPECT_EQ(slider->showIntroductionView, c.shown) << label;
        EXPECT_EQ(bool(slider->introductionView()), c.shown) << label;
        // Without guide pages the start page comes.
        EXPECT_EQ(bool(slider->imageView), !c.shown) << label;
        EXPECT_EQ(defaults.objectForKey("firstLanch"), c.storedAfter.is_null() ? c.stored : c.storedAfter)
            << label;
        TearDown();
    }
}

// How the last page enters, by "enterType": a tap, a pull more than 30 points past the end, or both.
TEST_F(GuideTest, EnterTable) {
    struct Case {
        Value enterType;
        bool tapEnters;
        bool pullEnters;
    };
    const Case cases[] = {{"1", true, false}, {"2", false, true}, {Value(), true, true}, {"0", true, true}};
    for (const auto& c : cases) {
        for (const bool byTap : {true, false}) {
            SetUp();
            Value settings = {{"is_guid_images", "1"},
                              {"Guide_images", Value::array({"g1", "g2", "g3"})},
                              {"isOpenPrivacyStatement", "1"}};
            if (!c.enterType.is_null()) settings["enterType"] = c.enterType;
            auto slider = start(settings);
            auto guide = slider->introductionView();
            ASSERT_TRUE(guide);
            auto scroll = guide->pagingScrollView;
            const double w = guide->width();
            // On page 2 a tap does nothing.
            scroll->setContentOffset({w, 0});
            advance(0.5);
            window()->tap({w / 2, guide->height() / 2});
            advance(1.1);
            ASSERT_TRUE(guide->superview()) << c.enterType;
            scroll->setContentOffset({2 * w, 0});
            advance(0.5);
            if (byTap) {
                window()->tap({w / 2, guide->height() / 2});
            } else {
                scroll->setContentOffset({2 * w + 31, 0});
            }
            advance(1.1);
            const bool entered = !guide->superview();
            const bool expected = byTap ? c.tapEnters : c.pullEnters;
            EXPECT_EQ(entered, expected) << c.enterType << (byTap ? " tap" : " pull");
            // Leaving the guide pages shows the privacy statement and ends the launch.
            EXPECT_EQ(bool(slider->pView), expected) << c.enterType;
            EXPECT_EQ(count999(), expected ? 1 : 0) << c.enterType;
            TearDown();
        }
    }
}

class PrivacyTest : public LaunchTest {
protected:
    static Value card(Value extra = Value::object()) {
        Value settings = {{"isRemoveLaunchImg", "0"},
                          {"isOpenPrivacyStatement", "1"},
                          {"privacy_statement_title", "隐私政策"},
                          {"privacy_statement_content", "请阅读《用户协议》和《隐私政策》[n]谢谢\\n再见"},
                          {"privacy_statement_clause_left", "《用户协议》"},
                          {"privacy_statement_clause_right", "《隐私政策》"},
                          {"privacy_statement_clause_url_left", " https://shop.example.com/ terms "},
                          {"privacy_statement_clause_url_right", "_privacy_statement_clause_url_right"},
                          {"privacy_statement_sure_text", "同意"},
                          {"privacy_statement_refuse_text", "_privacy_statement_refuse_text"}};
        for (const auto& [k, v] : extra.items())
            settings[k] = v;
        return settings;
    }
};

// Whether the card shows: the switch, the stored agreement and "everyPrivacyStatement".
TEST_F(PrivacyTest, DecisionTable) {
    struct Case {
        const char* on;
        const char* every;
        bool agreed;
        bool shown;
    };
    const Case cases[] = {{"0", "0", false, false},
                          {"1", "0", false, true},
                          {"1", "0", true, false},
                          {"1", "1", true, true},
                          {"0", "1", false, false}};
    for (const auto& c : cases) {
        SetUp();
        if (c.agreed)
            fnd::UserDefaults::standardUserDefaults().setBool("standardEveryPrivacyStatement", true);
        auto slider = start(card({{"isOpenPrivacyStatement", c.on}, {"everyPrivacyStatement", c.every}}));
        EXPECT_EQ(bool(slider->pView), c.shown) << c.on << c.every << c.agreed;
        // Asked again in the same run (the advertisement's end asks too): no second card.
        auto first = slider->pView;
        slider->alertPrivacyView();
        EXPECT_EQ(slider->pView, first);
        TearDown();
    }
}

TEST_F(PrivacyTest, CardTextLinksAndButtons) {
    auto slider = start(card());
    auto view = slider->pView;
    ASSERT_TRUE(view);
    EXPECT_EQ(view->titleLabel()->text(), "隐私政策");
    EXPECT_EQ(view->myContentView()->text(), "请阅读《用户协议》和《隐私政策》\n谢谢\n再见");
    ASSERT_EQ(view->myContentView()->links().size(), 2u);
    EXPECT_EQ(view->myContentView()->links()[0].range, (ui::TextRange{3, 6}));
    EXPECT_EQ(view->agreeButton()->currentTitle(), "同意");
    EXPECT_EQ(view->refuseButton()->currentTitle(), ""); // its unset value
    // The card's height is the text's plus 140; the refuse button ends at its bottom.
    EXPECT_DOUBLE_EQ(view->height(), view->myContentView()->height() + 140);
    EXPECT_DOUBLE_EQ(view->refuseButton()->frame().maxY(), view->height());

    // The left clause opens its address without blanks; the right one has only its unset value.
    view->shouldInteractWithURL(*view->myContentView(), PrivacyView::kLeftLink, {});
    view->shouldInteractWithURL(*view->myContentView(), PrivacyView::kRightLink, {});
    EXPECT_EQ(secondaryPages, std::vector<std::string>{"https://shop.example.com/terms"});

    view->agreeButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_FALSE(slider->pView);
    EXPECT_FALSE(view->superview());
    EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults().boolForKey("standardEveryPrivacyStatement"));
}

// A clause opens the secondary page over the root container in its close style.
TEST_F(PrivacyTest, AClauseOpensTheSecondaryPageInItsCloseStyle) {
    QRCodeResultController::plugIn();
    auto slider = start(card());
    ASSERT_TRUE(slider->pView);
    slider->pView->shouldInteractWithURL(*slider->pView->myContentView(), PrivacyView::kLeftLink, {});
    auto page = std::dynamic_pointer_cast<QRCodeResultController>(slider->presentedViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->beginUrl, "https://shop.example.com/terms");
    EXPECT_TRUE(page->showNavView);
}

// A clause name that is not in the text gets no link.
TEST_F(PrivacyTest, MissingClauseGetsNoLink) {
    auto slider = start(card({{"privacy_statement_clause_right", "《不存在》"}}));
    ASSERT_EQ(slider->pView->myContentView()->links().size(), 1u);
    EXPECT_EQ(slider->pView->myContentView()->links()[0].url, PrivacyView::kLeftLink);
}

TEST_F(PrivacyTest, RefuseWritesTheDefaultsAndExitsWithZero) {
    auto slider = start(card());
    fnd::UserDefaults::standardUserDefaults().setObject("kept", "yes");
    slider->pView->refuseButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // Written before the application ends: a fresh read of the file holds it.
    fnd::UserDefaults fromDisk(fnd::joinPath(fnd::Paths::preferences(), "com.example.shop.plist"));
    EXPECT_EQ(fromDisk.objectForKey("kept"), "yes");
    advance(1);
    EXPECT_EQ(ui::testing::exitCodes(), std::vector<int>{0});
}

// The text view is as high as its text up to the screen height less 400, and scrolls beyond.
TEST_F(PrivacyTest, HeightRule) {
    struct Case {
        double needed, screen, height;
        bool scrolls;
    };
    const Case cases[] = {{60, 667, 60, false},
                          {266, 667, 266, false},
                          {267, 667, 267, true},
                          {500, 667, 267, true},
                          {500, 812, 412, true}};
    for (const auto& c : cases) {
        const auto fit = PrivacyView::fitHeight(c.needed, c.screen);
        EXPECT_DOUBLE_EQ(fit.height, c.height) << c.needed;
        EXPECT_EQ(fit.scrolls, c.scrolls) << c.needed;
    }
}

} // namespace
} // namespace portico::launchtest

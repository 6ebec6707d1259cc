/*
 * Swaps the launch flow's steps for recorders and checks which of them run, and in what order, for
 * given settings. record() fills the shared LaunchFlow and start() then installs the settings and
 * brings up the root container, so record() has to come first. The recorders append their names to
 * steps, which the tests compare with the expected list.
 */
#include "app/LaunchFlow.h"

#include "app/AppDelegate.h"
#include "app/SliderViewController.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Window.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;

class LaunchFlowTest : public portico::testing::PorticoTest {
protected:
    void record(bool guidesDue) {
        auto& flow = LaunchFlow::shared();
        auto step = [this](const char* name) {
            // The pointer is captured by value because this inner lambda outlives the call to
            // step(); a reference to name would dangle.
            return [this, name](SliderViewController&) { steps.push_back(name); };
        };
        flow.suBtn = step("suBtn");
        flow.setIntroductionView = [this, guidesDue](SliderViewController&) {
            steps.push_back("setIntroductionView");
            return guidesDue;
        };
        flow.getAD = step("getAD");
        flow.addStartView = step("addStartView");
        flow.removeStartView = step("removeStartView");
        flow.removeAD = step("removeAD");
        flow.getHongBao = step("getHongBao");
        flow.checkVersionAndStoreVersion = step("checkVersionAndStoreVersion");
    }
    // The scheduler is not drained here, so the steps a test finds right after start() ran
    // synchronously inside setLeftView().
    std::shared_ptr<SliderViewController> start(Value settings) {
        portico::testing::installSettings(settings);
        AppDelegate::shareInstance().setLeftView();
        return SliderViewController::sharedSliderController();
    }

    fnd::testing::ScopedVirtualScheduler m_scheduler;
    std::vector<std::string> steps;
};

TEST_F(LaunchFlowTest, RunsAndEndsWithNoStepPresent) {
    auto slider =
        start({{"MainUrl", "https://shop.example.com/"}, {"isFloatMenu", "1"}, {"is_guid_images", "1"}});
    EXPECT_TRUE(slider->isViewLoaded());
    EXPECT_FALSE(slider->showIntroductionView);
    bool called = false;
    slider->hiddenLunchImageWithResult([&](bool) { called = true; });
    EXPECT_TRUE(slider->isReachProgress);
    EXPECT_FALSE(called); // only the advertisement's end calls the block
}

TEST_F(LaunchFlowTest, StepsInTheirFixedOrder) {
    struct Case {
        Value settings;
        bool guidesDue;
        std::vector<std::string> expected;
    };
    // Guides due lead to getAD, otherwise addStartView runs. In the last case is_guid_images is
    // missing, so setIntroductionView is not asked and its true answer has no effect.
    const Case cases[] = {
        {{{"isFloatMenu", "1"}, {"is_guid_images", "1"}},
         true,
         {"suBtn", "setIntroductionView", "getAD", "getHongBao", "checkVersionAndStoreVersion"}},
        {{{"is_guid_images", "1"}},
         false,
         {"setIntroductionView", "addStartView", "getHongBao", "checkVersionAndStoreVersion"}},
        {Value::object(), true, {"addStartView", "getHongBao", "checkVersionAndStoreVersion"}},
    };
    for (const auto& c : cases) {
        SetUp();
        // steps belongs to this fixture, so the base SetUp() does not empty it between cases.
        steps.clear();
        record(c.guidesDue);
        start(c.settings);
        EXPECT_EQ(steps, c.expected) << c.settings.dump();
        TearDown();
    }
}

TEST_F(LaunchFlowTest, ReadyReportEndsTheAdvertisementOrTheStartPage) {
    for (const char* adve : {"1", "0"}) {
        SetUp();
        record(false);
        auto slider = start({{"is_adve", adve}});
        // Drops what start() recorded, leaving only the steps caused by the two reports below.
        steps.clear();
        slider->hiddenLunchImageWithResult([](bool) {});
        slider->hiddenLunchImageWithResult([](bool) {}); // repeats only repeat the report
        const std::string end = std::string(adve) == "1" ? "removeAD" : "removeStartView";
        EXPECT_EQ(steps, (std::vector<std::string>{end, end})) << adve;
        EXPECT_TRUE(slider->hiddenLunchResult);
        TearDown();
    }
}

} // namespace
} // namespace portico

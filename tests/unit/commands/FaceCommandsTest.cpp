// Face commands through the bridge: which open their screen on the key window's root, which stop on a
// blank account, and the liveness screen in a bar-less navigation controller. What the screens and the
// cloud calls answer is tested with the face services.
#include "helpers/BridgeHarness.h"
#include "platform/device/testing/FakeCamera.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "services/face/DetectionViewController.h"
#include "services/face/LivenessViewController.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;

TEST(FaceCommands, TheScreensOpenOnTheKeyWindowUnlessTheAccountIsBlank) {
    struct Case {
        Value body;
        const char* screen; // "" none
    };
    const std::vector<Case> cases = {
        {{{"methodName", "FaceRegister"}, {"account", "grace"}}, "DetectionViewController"},
        {{{"methodName", "FaceRegister"}, {"account", "   "}}, ""},
        {{{"methodName", "FaceRegister"}}, ""},
        {{{"methodName", "FaceAccountVerify"}, {"account", " g "}}, "DetectionViewController"},
        {{{"methodName", "FaceAccountVerify"}, {"account", ""}}, ""},
        {{{"methodName", "FaceDetectLogin"}}, "DetectionViewController"},
        {{{"methodName", "FaceLiveness"}}, "LivenessViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        BridgeHarness harness(Value{{"isFaceLiveness", "1"}});
        device::testing::FakeCamera camera;
        auto window = std::make_shared<ui::Window>();
        auto root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        Value body = c.body;
        body["callbackMethod"] = "cb";
        EXPECT_TRUE(harness.call(body).empty());
        auto shown = root->presentedViewController();
        if (std::string(c.screen).empty()) {
            EXPECT_FALSE(shown);
            continue;
        }
        ASSERT_TRUE(shown);
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shown)) {
            EXPECT_TRUE(navigation->isNavigationBarHidden());
            shown = navigation->topViewController();
        }
        EXPECT_EQ(shown->typeName(), c.screen);
    }
}

} // namespace
} // namespace portico

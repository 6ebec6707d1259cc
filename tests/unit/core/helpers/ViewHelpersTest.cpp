/*
 * Checks which rotations an Info.plist allows, how those rules become the default for view
 * controllers, and how the centre and corner helpers change a view. The rotation rules are tested
 * first on dictionaries passed in directly, then through a main bundle written to a temporary
 * folder. That second test changes settings shared by the process, so the bundle is set before the
 * rules are installed.
 */
#include "core/helpers/ViewHelpers.h"

#include "helpers/TempFolder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Plist.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace portico {
namespace {

using fnd::Value;

TEST(ViewHelpersTest, RotationRulesFromInfoPlist) {
    struct Case {
        const char* name;
        Value info;
        bool portrait, landscape, autorotate;
        ui::OrientationMask mask;
    };
    // An empty list still writes the key, which sets "none listed" (nothing allowed) apart from
    // "missing list" (portrait by default).
    const auto list = [](std::initializer_list<const char*> items) {
        Value v = Value::array();
        for (const char* i : items)
            v.push_back(i);
        return Value{{"UISupportedInterfaceOrientations", v}};
    };
    // The mask goes by family: either portrait entry would stand for 2 + 4 = 6 and any landscape
    // entry for 8 + 16 = 24. So one landscape entry gives 24, and both families give 30 even
    // without upside down in the list. Autorotation needs both families.
    const Case cases[] = {
        {"portrait pair",
         list({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown"}), true, false,
         false, 6},
        {"all four",
         list({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft",
               "UIInterfaceOrientationLandscapeRight"}),
         true, true, true, 30},
        {"landscape only", list({"UIInterfaceOrientationLandscapeRight"}), false, true, false, 24},
        {"none listed", list({}), false, false, false, 0},
        {"missing list", Value::object(), true, false, false, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ViewControllerRotation::supportsPortait(c.info), c.portrait) << c.name;
        EXPECT_EQ(ViewControllerRotation::supportsLandscape(c.info), c.landscape) << c.name;
        EXPECT_EQ(ViewControllerRotation::shouldAutorotate(c.info), c.autorotate) << c.name;
        EXPECT_EQ(ViewControllerRotation::supportedInterfaceOrientations(c.info), c.mask) << c.name;
    }
}

using ViewHelpersDefaultsTest = portico::testing::PorticoTest;

TEST_F(ViewHelpersDefaultsTest, ScreensWithoutRulesOfTheirOwnFollowTheInfoPlist) {
    const std::string dir = portico::testing::makeTempFolder("rotation");
    ASSERT_TRUE(fnd::plist::writeXmlFile(dir + "/Info.plist",
                                         Value{{"UISupportedInterfaceOrientations",
                                                Value::array({"UIInterfaceOrientationPortrait",
                                                              "UIInterfaceOrientationPortraitUpsideDown"})}})
                    .ok());
    fnd::Bundle::setMain(dir);
    ui::ViewController plain;
    EXPECT_EQ(plain.supportedInterfaceOrientations(), ui::kOrientationMaskAllButUpsideDown);
    ViewControllerRotation::installAsDefault();
    // The controller was created before the install and still changes its answer, so the default
    // is not fixed at construction.
    EXPECT_EQ(plain.supportedInterfaceOrientations(), 6u);
    EXPECT_FALSE(plain.shouldAutorotate());
    std::filesystem::remove_all(dir);
}

TEST(ViewHelpersTest, CentreAccessorsKeepTheOtherMembers) {
    auto view = std::make_shared<ui::View>(ui::Rect(10, 20, 100, 50));
    // Origin plus half the side: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_DOUBLE_EQ(centerX(*view), 60);
    EXPECT_DOUBLE_EQ(centerY(*view), 45);
    // Moving the centre shifts the origin and keeps the size: x becomes 100 - 50 = 50, and below y
    // becomes 25 - 25 = 0.
    setCenterX(*view, 100);
    EXPECT_EQ(view->frame(), ui::Rect(50, 20, 100, 50));
    setCenterY(*view, 25);
    EXPECT_EQ(view->frame(), ui::Rect(50, 0, 100, 50));
    EXPECT_EQ(size(*view), (ui::Size{100, 50}));
    // Clipping follows the radius: 8 turns it on and 0 turns it off again.
    setCornerRadius(*view, 8);
    EXPECT_TRUE(view->clipsToBounds());
    setCornerRadius(*view, 0);
    EXPECT_FALSE(view->clipsToBounds());
}

} // namespace
} // namespace portico

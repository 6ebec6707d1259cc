// The position providers: the location text in every locale, one shot against continuous, and the
// start decisions of the system provider.
#include "services/LocationProviders.h"

#include "platform/device/testing/FakeLocation.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "settings/GetPlist.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <clocale>

namespace portico {
namespace {

using device::LocationAuthorization;

// Formats known coordinates under a full-stop locale and two comma locales. setlocale returns null
// and changes nothing when a locale is not installed, so on such a machine that pass repeats the
// locale already set instead of failing.
TEST(LocationTextTest, SixDecimalsWithAFullStopInEveryLocale) {
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        std::setlocale(LC_NUMERIC, locale);
        // Short fractions are padded to six places: 39.9087 becomes 39.908700.
        EXPECT_EQ(locationText(39.9087, -116.3975),
                  "{\"Latitude\":\"39.908700\",\"Longitude\":\"-116.397500\"}")
            << locale;
        // Longer fractions are rounded, not cut: -33.8688197 becomes -33.868820, where cutting
        // would leave -33.868819.
        EXPECT_EQ(locationText(-33.8688197, 151.2093),
                  "{\"Latitude\":\"-33.868820\",\"Longitude\":\"151.209300\"}");
    }
    // The numeric locale belongs to the whole process, so it goes back to "C" before other tests
    // format or parse numbers.
    std::setlocale(LC_NUMERIC, "C");
}

class LocationProvidersTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // These texts are what the refusal alerts below are compared with: the title, and the
        // buttons "不了" for the system provider and "去设置" for Tencent.
        portico::testing::installSettings({{"startlocationtext", "定位被拒绝"},
                                           {"startlocationmessage", "请允许"},
                                           {"startlocationnoo", "不了"},
                                           {"startlocationyeah", "去设置"}});
        window = std::make_shared<ui::Window>();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window goes before the base tears down, the reverse of SetUp. Left to the member's
        // destructor, it would outlive PorticoTest::TearDown.
        window.reset();
        PorticoTest::TearDown();
    }
    fnd::testing::ScopedVirtualScheduler scheduler;
    device::testing::FakeLocation gps;
    std::shared_ptr<ui::Window> window;
    std::vector<std::string> answers;
};

TEST_F(LocationProvidersTest, OneShotAnswersOnceAndContinuousUntilStopped) {
    // The providers name their block, start and stop methods differently, so each row wraps them
    // in the same four functions. What they share, setKeepGPS and setDistance, is reached through
    // the LocationProvider reference.
    struct Provider {
        const char* name;
        std::function<LocationProvider&()> shared;
        std::function<void(LocationProvider::Finishi)> setBlock;
        std::function<void()> start, stop;
    };
    const Provider providers[] = {
        {"system", []() -> LocationProvider& { return getLocationModel::location(); },
         [](auto f) { getLocationModel::location().setGetLocationFinishi(std::move(f)); },
         [] { getLocationModel::location().startWorking(); },
         [] { getLocationModel::location().stopWorking(); }},
        {"Baidu", []() -> LocationProvider& { return BaiduLocation::baiduLocation(); },
         [](auto f) { BaiduLocation::baiduLocation().setBaiduLocationFinishi(std::move(f)); },
         [] { BaiduLocation::baiduLocation().startBaiduLocation(); },
         [] { BaiduLocation::baiduLocation().stopBaiduLocation(); }},
        {"Tencent", []() -> LocationProvider& { return TencentLocation::location(); },
         [](auto f) { TencentLocation::location().setTencentLocationFinishi(std::move(f)); },
         [] { TencentLocation::location().startTencentWorking(); },
         [] { TencentLocation::location().stopTentcentWorking(); }},
    };
    for (const auto& p : providers) {
        SCOPED_TRACE(p.name);
        answers.clear();
        // The providers are shared instances that keep their settings between uses, so both values
        // are set explicitly before each start.
        p.shared().setKeepGPS(false);
        p.shared().setDistance(0);
        p.setBlock([this](const std::string& t) { answers.push_back(t); });
        p.start();
        // The system provider starts 0.05 s after the call, so the clock must pass that before the
        // first move or the position would come too early.
        scheduler->advance(0.1);
        gps.moveTo(1, 2);
        gps.moveTo(3, 4);
        // Only the first position is answered. It also ends the run, which is why the second move
        // adds nothing and no receiver is left running.
        EXPECT_EQ(answers, std::vector<std::string>{locationText(1, 2)});
        EXPECT_EQ(gps.running(), 0);

        answers.clear();
        p.shared().setKeepGPS(true);
        // With a 50 m distance the 11 m step is dropped and the 111 m step is answered. The block
        // is not set again here, so it must survive the finished one-shot run.
        p.shared().setDistance(50);
        p.start();
        scheduler->advance(0.1);
        gps.moveTo(10, 10);
        gps.moveTo(10.0001, 10); // about 11 m
        gps.moveTo(10.001, 10);  // about 111 m
        p.stop();
        // A move after the stop must not appear in the answers.
        gps.moveTo(20, 20);
        EXPECT_EQ(answers, (std::vector<std::string>{locationText(10, 10), locationText(10.001, 10)}));
    }
}

TEST_F(LocationProvidersTest, TheSystemProviderChecksBeforeItStarts) {
    auto& provider = getLocationModel::location();
    provider.setGetLocationFinishi([this](const std::string& t) { answers.push_back(t); });

    // With the services off, the start ends in an alert and the receiver is not started.
    gps.setServicesEnabled(false);
    provider.startWorking();
    scheduler->advance(1);
    ASSERT_NE(ui::testing::lastAlert(), nullptr);
    EXPECT_EQ(ui::testing::lastAlert()->title(), "定位服务未开启");
    EXPECT_EQ(gps.starts(), 0);
    ui::testing::lastAlert()->tapAction("去开启");

    gps.setServicesEnabled(true);
    gps.setAuthorization(LocationAuthorization::Denied);
    provider.startWorking();
    scheduler->advance(1);
    ASSERT_NE(ui::testing::lastAlert(), nullptr);
    // The title shows that this is the refusal alert and not the earlier one about the services; a
    // check for null alone could not tell them apart.
    EXPECT_EQ(ui::testing::lastAlert()->title(), "定位被拒绝");
    EXPECT_EQ(ui::testing::lastAlert()->actions().at(0)->title, "不了");
    EXPECT_EQ(gps.starts(), 0);
    ui::testing::lastAlert()->tapAction(0);

    gps.setAuthorization(LocationAuthorization::NotDetermined);
    provider.startWorking();
    // An undecided authorization does not block the start. At 0.04 s the delay of 0.05 s is still
    // running, and 0.02 s later, at 0.06 s, it is over.
    scheduler->advance(0.04);
    EXPECT_EQ(gps.starts(), 0) << "the start waits 0.05 s";
    scheduler->advance(0.02);
    EXPECT_EQ(gps.starts(), 1);
    gps.fail(device::LocationError::Failed);
    // The single entry also proves that the two blocked starts above answered nothing, since the
    // block was set before them.
    EXPECT_EQ(answers, std::vector<std::string>{getLocationModel::kFailure});
}

TEST_F(LocationProvidersTest, TencentShowsTheRefusalOnTheMainQueueAndAnswersNothing) {
    TencentLocation::location().setTencentLocationFinishi(
        [this](const std::string& t) { answers.push_back(t); });
    TencentLocation::location().startTencentWorking();
    // The error arrives before the clock moves, so the alert can only be waiting in the queue;
    // advancing the clock brings it up.
    gps.fail(device::LocationError::Denied);
    EXPECT_EQ(ui::testing::lastAlert(), nullptr) << "shown from the main queue";
    scheduler->advance(1);
    ASSERT_NE(ui::testing::lastAlert(), nullptr);
    EXPECT_EQ(ui::testing::lastAlert()->actions().at(0)->title, "去设置");
    gps.fail(device::LocationError::Failed);
    // Neither the refusal nor the later general failure reaches the block, unlike the system
    // provider, which answers a failure with kFailure.
    EXPECT_TRUE(answers.empty());
}

} // namespace
} // namespace portico

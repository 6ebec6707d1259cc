// Shared by the launch-flow tests: the customer's settings, a small bundle (Info.plist, the start
// image, guide pages, the floating button's picture and a GIF), a virtual clock, and the start-up of
// the window with the root container whose view runs the launch flow.
#pragma once

#include "app/AppDelegate.h"
#include "app/LaunchFlow.h"
#include "app/LaunchSteps.h"
#include "app/SliderViewController.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Image.h"
#include "platform/ui/VideoPlayer.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/testing/FakeEngine.h"
#include "services/LCDownloadManager.h"
#include "settings/GetPlist.h"
#include "web/SecondaryPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace portico::launchtest {

// Where the global queue's work runs: on the draining thread with the main queue's, or on a real
// pool of workers (to see which thread does what).
enum class GlobalQueue { Inline, Workers };

class LaunchTest : public portico::testing::PorticoTest {
protected:
    explicit LaunchTest(GlobalQueue global = GlobalQueue::Inline)
        : m_scheduler(global == GlobalQueue::Inline) {}

    void SetUp() override {
        PorticoTest::SetUp();
        makeBundle();
        posted.clear();
        secondaryPages.clear();
        m_seen = fnd::NotificationCenter::defaultCenter().addObserver(
            "functionPWKWebview", [this](const fnd::Notification& note) {
                if (note.object.is_string()) posted.push_back(note.object.get<std::string>());
            });
        SecondaryPage::setMaker([this](const SecondaryPageRequest& request) {
            secondaryPages.push_back(request.beginUrl);
            return std::make_shared<ui::ViewController>();
        });
    }
    void TearDown() override {
        ui::VideoPlayer::setFactory(nullptr);
        m_seen = {};
        PorticoTest::TearDown();
    }

    // A bundle with the pictures the launch flow names.
    void makeBundle() {
        m_bundle = fnd::joinPath(fnd::Paths::home(), "bundle");
        ASSERT_TRUE(fnd::ensureDirectory(m_bundle).ok());
        fnd::Value info = fnd::Value::object();
        info["CFBundleShortVersionString"] = "2.0";
        info["CFBundleIdentifier"] = "com.example.shop";
        ASSERT_TRUE(
            fnd::writeFileAtomically(fnd::joinPath(m_bundle, "Info.plist"), fnd::plist::toXml(info)).ok());
        for (const char* name : {"MyNewlauchImg.png", "g1.png", "g2.png", "g3.png", "float_bt.png"})
            ASSERT_TRUE(
                ui::Image::filled({10, 10}, ui::Color::redColor())->writePNG(fnd::joinPath(m_bundle, name)));
        fnd::Bundle::setMain(m_bundle);
    }

    // Starts the window and the root container with the settings; the launch flow runs.
    std::shared_ptr<SliderViewController> start(fnd::Value settings) {
        if (!settings.contains("MainUrl")) settings["MainUrl"] = "https://shop.example.com/";
        portico::testing::installSettings(settings);
        installLaunchSteps();
        AppDelegate::shareInstance().setLeftView();
        m_scheduler->runPending();
        return SliderViewController::sharedSliderController();
    }
    void advance(double seconds) { m_scheduler->advance(seconds); }
    std::shared_ptr<ui::Window> window() { return AppDelegate::shareInstance().window; }
    int count999() const { return static_cast<int>(std::count(posted.begin(), posted.end(), "999")); }

    fnd::testing::ScopedVirtualScheduler m_scheduler;
    std::string m_bundle;
    std::vector<std::string> posted;
    std::vector<std::string> secondaryPages;
    fnd::NotificationCenter::Observer m_seen;
};

} // namespace portico::launchtest

// The fixture of the navigation shell's tests: a bundle and app home in a temporary folder, the
// virtual clock, an in-memory keychain, the fake web engine, the settings of the test, a window,
// a loopback server standing for the maker's service and the customer's advertisement address,
// and recorders for the notifications and the secondary pages asked for.
#pragma once

#include "app/SliderViewController.h"
#include "core/MakerService.h"
#include "helpers/PorticoTest.h"
#include "helpers/TempFolder.h"
#include "platform/device/Clipboard.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"
#include "shell/PrimitiveTool.h"
#include "support/LoopbackServer.h"
#include "web/BarCodeScanner.h"
#include "web/RootContainer.h"
#include "web/SecondaryPage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace portico::testing {

// Tests derive from this class and get everything except the server, which runs after a call to
// startServer. Its handlers run on other threads, so the recorded counts, the request counter and
// the prepared answers are used under the mutex there. A test that changes an answer while
// requests may arrive needs the same lock.
class ShellFixture : public PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        keychain.emplace();
        // The folder has to exist before the bundle is written into it, and the bundle folder
        // before writeInfo, because the plist goes inside. The empty object passed there leaves
        // just the default identifier in the plist.
        dir = portico::testing::makeTempFolder("shell");
        std::filesystem::create_directories(dir + "/bundle");
        writeInfo(fnd::Value::object());
        fnd::Bundle::setMain(dir + "/bundle");
        fnd::Paths::setHome(dir + "/home");
        // The callback holds a pointer to this fixture and appends to posted, so TearDown removes
        // the observer before anything else is taken apart. Notifications sent during the
        // dismantling are then not recorded.
        observer = fnd::NotificationCenter::defaultCenter().addObserver(
            "", [this](const fnd::Notification& n) { posted.push_back(n); });
        // Each request for a secondary page is recorded and answered with a plain controller, so
        // navigation can go on without building a real web page.
        SecondaryPage::setMaker([this](const SecondaryPageRequest& request) {
            pagesAsked.push_back(request);
            return std::make_shared<ui::ViewController>();
        });
    }
    void TearDown() override {
        observer.remove();
        // The root controller is detached while the window still exists, and then the window is
        // released. Tests that never called show have no window, hence the check.
        if (window) window->setRootViewController(nullptr);
        window.reset();
        // This call must stay. The server is declared before the mutex and the counts, and members
        // are destroyed in reverse order, so without it those would be gone while a handler could
        // still use them.
        stopServer();
        keychain.reset();
        std::filesystem::remove_all(dir);
        PorticoTest::TearDown();
    }

    // Keys in info win over the default identifier, because they are merged in after it. Each call
    // writes the whole plist anew, so keys from an earlier call do not survive.
    void writeInfo(const fnd::Value& info) {
        fnd::Value all = {{"CFBundleIdentifier", "com.example.shell"}};
        all.update(info);
        // A failed assertion here leaves this helper but not the test that called it, as is usual
        // with ASSERT macros outside the test body.
        ASSERT_TRUE(fnd::plist::writeXmlFile(dir + "/bundle/Info.plist", all).ok());
        fnd::Bundle::setMain(dir + "/bundle");
    }
    // A picture of the bundle (PNG bytes whatever the name's extension says).
    void writeImage(const std::string& name, ui::Size pixels) {
        auto image = ui::Image::filled(pixels, ui::Color::redColor());
        ASSERT_TRUE(image->writePNG(dir + "/bundle/" + name));
    }
    void settings(fnd::Value values) { portico::testing::installSettings(std::move(values)); }
    // Shows the controller as the window's root and lets the main queue settle.
    void show(const ui::ViewControllerPtr& root) {
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        window->layoutTree();
        // The clock is virtual, so work queued during loading and layout waits until it is run
        // here. Tests can look at the settled state right after show returns.
        scheduler->runPending();
    }
    std::vector<fnd::Notification> postedNamed(const std::string& name) const {
        std::vector<fnd::Notification> out;
        for (const auto& n : posted)
            if (n.name == name) out.push_back(n);
        return out;
    }

    // --- The loopback server: the maker's statistics service and the advertisement address ---
    struct Count {
        std::map<std::string, std::string> fields;
    };
    void startServer() {
        server.emplace();
        server->server().Post(MakerService::kAppCountPath,
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  // Request parameters may repeat a name, while the map keeps one
                                  // value for each: "a=1&a=2" ends as "2".
                                  Count count;
                                  for (const auto& [key, value] : req.params)
                                      count.fields[key] = value;
                                  std::lock_guard lock(mutex);
                                  counts.push_back(std::move(count));
                                  res.set_content(makerAnswer, "application/json");
                              });
        server->server().Post("/api/adve", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // The request is counted whatever status is sent back, so advHits also covers tests
            // that set advStatus to an error.
            ++advRequests;
            res.status = advStatus;
            res.set_content(advAnswer, "application/json");
        });
        ASSERT_TRUE(server->start());
        // Starting happens on another thread, so this polls once a millisecond, up to 2000 times.
        // The service host is set afterwards, so that requests go to a server that is already
        // listening.
        for (int i = 0; i < 2000 && !server->server().is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        MakerService::setServiceHost(server->url(""));
    }
    void stopServer() { server.reset(); }
    // Called from the test's thread while handlers may be appending, so it takes the lock for the
    // read.
    std::size_t countCount() {
        std::lock_guard lock(mutex);
        return counts.size();
    }
    int advHits() {
        std::lock_guard lock(mutex);
        return advRequests;
    }
    // Waits at most ten seconds for the condition. The condition usually calls countCount or
    // advHits, which lock the mutex, so the caller must not hold it: the mutex is not recursive.
    bool waitFor(const std::function<bool()>& pred) {
        return scheduler->runUntil(pred, std::chrono::seconds(10));
    }

    // Declared first so that it is destroyed last and outlives the window, the keychain and the
    // server.
    fnd::testing::ScopedVirtualScheduler scheduler;
    net::testing::ScopedFakeReachability reachability;
    // Optional so that it can start after the base class's SetUp and end before its TearDown.
    std::optional<fnd::testing::ScopedMemoryKeychain> keychain;
    std::shared_ptr<ui::Window> window;
    std::string dir;
    fnd::NotificationCenter::Observer observer;
    std::vector<fnd::Notification> posted;
    std::vector<SecondaryPageRequest> pagesAsked;
    std::optional<support::LoopbackServer> server;
    std::mutex mutex;
    std::vector<Count> counts;
    std::string makerAnswer =
        R"({"code":"200","title":"Next","url":"https://maker.example/hb/2","redpacket_id":"R2"})";
    std::string advAnswer = R"({"code":"200","datas":{"ad_pic":""}})";
    int advStatus = 200;
    int advRequests = 0;
};

} // namespace portico::testing

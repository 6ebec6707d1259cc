// The navigation shell in the real application on the demo bundle, against WebKitGTK under Xvfb and
// a loopback server that serves the demo site and stands for the maker's service and the
// advertisement address: the drawn tab bar answers pointer clicks, its pop-up rows and the side
// menu's rows reach the main page, pulling at a page's top reloads it, and the maker's offer on the
// strip above the bar opens the secondary page.
#include "app/AppDelegate.h"
#include "app/LaunchFlow.h"
#include "app/SliderViewController.h"
#include "core/MakerService.h"
#include "core/NotificationNames.h"
#include "gtk/WindowHost.h"
#include "helpers/PorticoTest.h"
#include "helpers/TempFolder.h"
#include "helpers/gtk/DemoSettings.h"
#include "helpers/gtk/FakePointer.h"
#include "helpers/gtk/NextFrame.h"
#include "helpers/gtk/ViewPoints.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/GetPlist.h"
#include "shell/AboutViewController.h"
#include "shell/GXViewController.h"
#include "shell/LeftViewController.h"
#include "shell/PrimitiveTool.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"
#include "web/MyDIYHeader.h"
#include "web/QRCodeResultController.h"
#include "web/SecondaryPage.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace portico {
namespace {

using testing::centreInWindow;

using namespace std::chrono_literals;
using support::spinUntil;

class ShellIntegrationTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_home = portico::testing::makeTempFolder("shell-it");
        fnd::Paths::setHome(m_home);
        fnd::Bundle::setMain(std::string(PORTICO_BINARY_DIR) + "/bundles/demo");
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8()));

        m_server.server().set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            if (req.method == "GET" && req.path == "/index.html") ++m_indexLoads;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        ASSERT_TRUE(m_server.mount("/", std::string(PORTICO_SOURCE_DIR) + "/examples/demo/site"));
        m_server.server().Post(
            MakerService::kAppCountPath, [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard<std::mutex> lock(m_countMutex);
                m_lastCountType = req.get_param_value("type");
                m_lastRedPacketId = req.get_param_value("redpacket_id");
                res.set_content(R"({"code":"200","title":"Offer","url":")" + m_server.url("/second.html") +
                                    R"(","redpacket_id":"R1"})",
                                "application/json");
            });
        m_server.server().Post("/api/adve", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":"200","datas":{"ad_pic":"","ad_url":""}})", "application/json");
        });
        ASSERT_TRUE(m_server.start());
        MakerService::setServiceHost(m_server.url(""));
        fnd::Value settings = GetPlist::getDicWithPlist();
        ASSERT_TRUE(settings.is_object()) << "the demo bundle's settings did not load";
        m_settings = testing::withoutLaunchCovers(testing::onServer(settings, m_server.url("")));
        portico::testing::installSettings(m_settings);
        m_observer =
            fnd::NotificationCenter::defaultCenter().addObserver("", [this](const fnd::Notification& n) {
                if (n.name == notification::kTabBarFunctionClick || n.name == notification::kQRCodeResult)
                    m_posted.push_back(n);
            });
    }
    void TearDown() override {
        // The server's handlers use the fixture's members: it stops while they all live.
        m_server.stop();
        m_observer.remove();
        m_host.reset();
        if (auto& window = AppDelegate::shareInstance().window) window->setRootViewController(nullptr);
        std::filesystem::remove_all(m_home);
        PorticoTest::TearDown();
    }

    // The demo's settings with these keys added or replaced (before start()).
    void addSettings(const fnd::Value& extra) {
        m_settings.update(extra);
        portico::testing::installSettings(m_settings);
    }
    // The "type" and "redpacket_id" of the last report the maker's service received.
    std::string lastCountType() {
        std::lock_guard<std::mutex> lock(m_countMutex);
        return m_lastCountType;
    }
    std::string lastRedPacketId() {
        std::lock_guard<std::mutex> lock(m_countMutex);
        return m_lastRedPacketId;
    }
    // Starts the application and waits for the home tab's page.
    std::shared_ptr<GXViewController> start() {
        auto window = std::make_shared<ui::Window>();
        m_host = std::make_unique<gtk::WindowHost>(window);
        auto& app = AppDelegate::shareInstance();
        app.window = window;
        EXPECT_TRUE(app.application(ui::Application::sharedApplication(), fnd::Value()));
        // In place of the secondary page that the start plugged in: a record of what was asked.
        SecondaryPage::setMaker([this](const SecondaryPageRequest& request) {
            m_pagesAsked.push_back(request);
            return std::make_shared<ui::ViewController>();
        });
        m_host->present();
        auto tabs = std::dynamic_pointer_cast<GXViewController>(
            SliderViewController::sharedSliderController()->MainVC);
        if (!tabs) return nullptr;
        auto web = homeScreen(*tabs)->myWebView()->myWebView();
        EXPECT_TRUE(spinUntil(
            [&] { return !web->isLoading() && web->estimatedProgress() >= 1.0 && !web->URL().empty(); }, 20s))
            << "the home page did not load";
        m_host->sync();
        EXPECT_TRUE(testing::waitForNextFrame(m_host->gtkWindow()));
        return tabs;
    }
    static std::shared_ptr<portico::ViewController> homeScreen(GXViewController& tabs) {
        auto navigation = std::static_pointer_cast<ui::NavigationController>(tabs.viewControllers().at(0));
        return std::dynamic_pointer_cast<portico::ViewController>(navigation->viewControllers().front());
    }
    // A click of the first button at a point of the window.
    void click(ui::Point at) {
        EXPECT_TRUE(m_pointer.click(m_host->gtkWindow(), static_cast<int>(at.x), static_cast<int>(at.y)));
    }

    net::testing::ScopedFakeReachability m_reachability;
    std::string m_home;
    fnd::Value m_settings;
    support::LoopbackServer m_server;
    std::unique_ptr<gtk::WindowHost> m_host;
    testing::FakePointer m_pointer;
    std::atomic<int> m_indexLoads{0};
    std::mutex m_countMutex; // the report fields come on the server's threads
    std::string m_lastCountType;
    std::string m_lastRedPacketId;
    std::vector<SecondaryPageRequest> m_pagesAsked;
    std::vector<fnd::Notification> m_posted;
    fnd::NotificationCenter::Observer m_observer;
};

TEST_F(ShellIntegrationTest, TabBarAnswersClicksAndItsStripOpensTheOffer) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    auto tabs = start();
    ASSERT_TRUE(tabs);
    // Five buttons and the line.
    ASSERT_EQ(tabs->tabBarView()->subviews().size(), 6u);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    // The launch report's offer reaches the strip.
    ASSERT_TRUE(tabs->copyrightBtn);
    ASSERT_TRUE(spinUntil([&] { return tabs->copyrightBtn->currentTitle() == "Offer"; }, 10s));

    // A click on the second button shows its page, which loads its address.
    click(centreInWindow(tabs->tabBarView()->subviews()[1]));
    ASSERT_TRUE(spinUntil([&] { return tabs->selectedIndex() == 1; }, 5s));
    auto second = std::dynamic_pointer_cast<portico::ViewController>(
        std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1])->topViewController());
    ASSERT_TRUE(second);
    auto secondWeb = second->myWebView()->myWebView();
    EXPECT_TRUE(spinUntil(
        [&] { return secondWeb->URL() == m_server.url("/second.html") && !secondWeb->isLoading(); }, 20s));

    // The pop-up tab: its menu comes up; a click on its first row posts the row's address.
    click(centreInWindow(tabs->tabBarView()->subviews()[4]));
    ASSERT_TRUE(spinUntil([&] { return !tabs->itemTableViewHidden; }, 5s));
    m_host->sync();
    ASSERT_TRUE(testing::waitForNextFrame(m_host->gtkWindow()));
    auto table = tabs->itemTableView();
    const ui::Rect row = table->convertRectTo(table->rectForRowAtIndexPath({0, 0}), nullptr);
    click({row.midX(), row.midY()});
    ASSERT_TRUE(spinUntil([&] { return !m_posted.empty(); }, 5s));
    EXPECT_EQ(m_posted.back().name, notification::kTabBarFunctionClick);
    EXPECT_EQ(m_posted.back().object,
              (fnd::Value{
                  {"previousIndex", "1"}, {"function", "other"}, {"jumpUrl", m_server.url("/second.html")}}));
    EXPECT_TRUE(spinUntil([&] { return tabs->itemTableViewHidden; }, 5s));

    // The strip: a click asks for the secondary page with the offer, and counts the tap.
    m_host->sync();
    click(centreInWindow(tabs->copyrightBtn));
    ASSERT_TRUE(spinUntil([&] { return !m_pagesAsked.empty(); }, 5s));
    EXPECT_EQ(m_pagesAsked[0].beginUrl, m_server.url("/second.html"));
    EXPECT_EQ(m_pagesAsked[0].title, "Offer");
    EXPECT_TRUE(spinUntil([&] { return lastCountType() == "99"; }, 5s));
}

TEST_F(ShellIntegrationTest, SideMenuAddressRowReachesTheMainPageAndCloses) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    auto tabs = start();
    ASSERT_TRUE(tabs);
    auto slider = SliderViewController::sharedSliderController();
    auto menu = std::dynamic_pointer_cast<LeftViewController>(slider->LeftVC);
    ASSERT_TRUE(menu);
    slider->showLeftViewController();
    // Showing the left side counts once the opening move has ended.
    ASSERT_TRUE(spinUntil([&] { return slider->showingLeft(); }, 5s));
    m_host->sync();
    ASSERT_TRUE(testing::waitForNextFrame(m_host->gtkWindow()));
    // The second row: "第二页" with the site's second page.
    const auto table = menu->myTabelVeiw();
    const ui::Rect row = table->convertRectTo(table->rectForRowAtIndexPath({0, 1}), nullptr);
    click({row.midX(), row.midY()});
    ASSERT_TRUE(spinUntil([&] { return !m_posted.empty(); }, 5s));
    EXPECT_EQ(m_posted.back().name, notification::kQRCodeResult);
    EXPECT_EQ(m_posted.back().object, (fnd::Value{{"urlString", m_server.url("/second.html")}}));
    EXPECT_TRUE(spinUntil([&] { return !slider->showingLeft(); }, 5s));
}

TEST_F(ShellIntegrationTest, PullingUpwardsAtThePageTopReloadsIt) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    auto tabs = start();
    ASSERT_TRUE(tabs);
    auto screen = homeScreen(*tabs);
    auto web = screen->myWebView()->myWebView();
    auto header = std::dynamic_pointer_cast<MyDIYHeader>(web->refreshHeader());
    ASSERT_TRUE(header);
    const int loads = m_indexLoads;
    ASSERT_TRUE(m_pointer.moveTo(m_host->gtkWindow(), 187, 300));
    // Two wheel steps up: 80 points, past the header's 50.
    ASSERT_TRUE(m_pointer.wheel(true));
    ASSERT_TRUE(m_pointer.wheel(true));
    ASSERT_TRUE(spinUntil([&] { return header->state() != ui::RefreshState::Idle; }, 5s));
    ASSERT_TRUE(spinUntil([&] { return m_indexLoads > loads; }, 10s)) << "the page was not asked again";
    EXPECT_TRUE(
        spinUntil([&] { return header->state() == ui::RefreshState::Idle && !web->isLoading(); }, 10s));
    EXPECT_EQ(web->pullDistance(), 0);
}

// The web page screen's bar button with function code "2" shows the about page in the window.
TEST_F(ShellIntegrationTest, ABarButtonWithCodeTwoShowsTheAboutPage) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    addSettings({{"NavBarRightBtnFunction", "2"}});
    auto tabs = start();
    ASSERT_TRUE(tabs);
    auto screen = homeScreen(*tabs);
    ASSERT_TRUE(screen && screen->rightBtn());
    click(centreInWindow(screen->rightBtn()));
    auto navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    ASSERT_TRUE(spinUntil(
        [&] {
            return std::dynamic_pointer_cast<AboutViewController>(navigation->topViewController()) != nullptr;
        },
        5s));
    auto about = std::static_pointer_cast<AboutViewController>(navigation->topViewController());
    m_host->sync();
    ASSERT_TRUE(testing::waitForNextFrame(m_host->gtkWindow()));
    // On screen and titled, in place of the page.
    EXPECT_TRUE(about->view()->window());
    EXPECT_EQ(about->titleLabel->text(), AboutViewController::kTitle);
    EXPECT_TRUE(spinUntil([&] { return !screen->view()->window(); }, 5s));
}

// Function code "13" opens the offer that the launch report brought and reports the tap with its
// identifier to the maker's service.
TEST_F(ShellIntegrationTest, ARedPacketTapOpensTheOfferAndIsReported) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    addSettings({{"NavBarRightBtnFunction", "13"}});
    auto tabs = start();
    ASSERT_TRUE(tabs);
    auto screen = homeScreen(*tabs);
    ASSERT_TRUE(screen && screen->rightBtn());
    ASSERT_TRUE(spinUntil([&] { return screen->hongbaoURL == m_server.url("/second.html"); }, 10s));
    click(centreInWindow(screen->rightBtn()));
    // The screen pushes the secondary page itself.
    auto navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    ASSERT_TRUE(spinUntil(
        [&] {
            return std::dynamic_pointer_cast<QRCodeResultController>(navigation->topViewController()) !=
                   nullptr;
        },
        5s));
    auto offer = std::static_pointer_cast<QRCodeResultController>(navigation->topViewController());
    EXPECT_EQ(offer->beginUrl, m_server.url("/second.html"));
    EXPECT_EQ(offer->titleLabel()->text(), "Offer");
    ASSERT_TRUE(spinUntil([&] { return lastCountType() == "99"; }, 5s));
    EXPECT_EQ(lastRedPacketId(), "R1");
}

} // namespace
} // namespace portico

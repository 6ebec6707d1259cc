// The accounts tests' fixture: a bundle whose Info.plist names the social clients' ids, the
// customer's settings, a virtual main queue, a loopback server standing for the clients' web APIs,
// and the application's incoming-URL chain reduced to the social clients' hand-backs.
#pragma once

#include "accounts/SocialHandBack.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/sdk/SdkScript.h"
#include "platform/sdk/SocialClients.h"
#include "platform/ui/Application.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace portico::testing {

// The social clients' ids in a bundle of their own, WeChat registered, the hand-backs routed, a
// loopback server started. Without a main queue of its own (the test brings one).
class SocialClientsFixture : public PorticoTest {
protected:
    static constexpr const char* kWXID = "wxdemo01";

    void SetUp() override {
        PorticoTest::SetUp();
        m_dir = std::filesystem::temp_directory_path() /
                ("portico-accounts-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        installSocialClients();
        ASSERT_TRUE(m_server.start());
        for (int i = 0; i < 2000 && !m_server.server().is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        m_server.stop();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        PorticoTest::TearDown();
    }

    // The Info.plist with the clients' ids, WeChat registered and the hand-backs routed (again after
    // anything that reset the shared state).
    void installSocialClients() {
        auto type = [](const std::string& name, const std::string& scheme) {
            return fnd::Value{{"CFBundleURLName", name}, {"CFBundleURLSchemes", fnd::Value::array({scheme})}};
        };
        ASSERT_TRUE(fnd::plist::writeXmlFile(
            (m_dir / "Info.plist").string(),
            fnd::Value{
                {"CFBundleIdentifier", "com.example.shop"},
                {"CFBundleURLTypes", fnd::Value::array({type("wxId", kWXID), type("tencentId", "tencent1105"),
                                                        type("weiboId", "wb2024")})}}));
        fnd::Bundle::setMain(m_dir.string());
        sdk::WXApi::registerApp(kWXID, "");
        ui::Application::sharedApplication().setDelegate(std::make_shared<HandBacks>(m_handedBack));
    }

    void script(const fnd::Value& value) { sdk::testing::setScript(value); }

    // The incoming URL chain: the social clients' step only; every address offered is kept.
    struct HandBacks : ui::ApplicationDelegate {
        explicit HandBacks(std::vector<std::string>& seen) : seen(seen) {}
        bool openURL(const std::string& url, const std::string&) override {
            seen.push_back(url);
            return handleSocialOpenURL(url);
        }
        std::vector<std::string>& seen;
    };

    support::LoopbackServer m_server;
    std::filesystem::path m_dir;
    std::vector<std::string> m_handedBack;
};

// With the customer's settings and a main queue whose global tasks run on real workers.
class AccountsFixture : public SocialClientsFixture {
protected:
    void SetUp() override {
        SocialClientsFixture::SetUp();
        installSettings(fnd::Value{{"WXAppSecret", "s3cret&x"}, {"is_share", "1"}});
    }
    bool runUntil(const std::function<bool()>& condition) {
        return m_scheduler->runUntil(condition, std::chrono::seconds(10));
    }
    fnd::testing::ScopedVirtualScheduler m_scheduler{false};
};

} // namespace portico::testing

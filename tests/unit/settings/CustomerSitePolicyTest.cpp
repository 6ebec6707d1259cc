#include "settings/CustomerSitePolicy.h"
#include "helpers/PorticoTest.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;

class CustomerSitePolicyTest : public portico::testing::PorticoTest {
protected:
};

TEST_F(CustomerSitePolicyTest, HostsComeFromMainUrlAndTabs) {
    Value settings = {{"MainUrl", "https://WWW.Shop.example.com/index.html?x=1"},
                      {"Tabbar",
                       {{{"btn_url", "http://m.other.example.org:8080/tab"}},
                        {{"btn_url", "javascript:alert(1)"}},
                        {{"btn_txt", "no address"}}}}};
    testing::installSettings(settings);
    auto policy = CustomerSitePolicy::fromSettings(settingsLookup());
    EXPECT_EQ(policy.hosts(), (std::vector<std::string>{"www.shop.example.com", "m.other.example.org"}));

    const std::vector<std::pair<const char*, bool>> origins = {
        {"https://www.shop.example.com", true},
        {"http://www.shop.example.com:8443", true},
        {"https://a.b.www.shop.example.com", true},
        {"https://shop.example.com", false}, // a parent domain is not the customer's
        {"https://m.other.example.org:8080", true},
        {"https://xwww.shop.example.com", false},
        {"ftp://www.shop.example.com", false},
        {"file://", true},
        {"portico-resource://bundle", true},
        {"null", false},
    };
    for (const auto& [origin, allowed] : origins)
        EXPECT_EQ(policy.allowsOrigin(origin), allowed) << origin;

    EXPECT_TRUE(policy.allowsUrl("https://www.shop.example.com/a/b?c"));
    EXPECT_TRUE(policy.allowsUrl("file:///opt/bundle/LocalResource/a.html"));
    EXPECT_FALSE(policy.allowsUrl("https://user@evil.example/?www.shop.example.com"));
    EXPECT_FALSE(policy.allowsUrl("about:blank"));
}

TEST_F(CustomerSitePolicyTest, CurrentIsRebuiltOnlyWhenTheSettingsChange) {
    testing::installSettings(Value{{"MainUrl", "https://a.example.com/"}});
    auto first = CustomerSitePolicy::current();
    EXPECT_EQ(CustomerSitePolicy::current(), first); // the same policy, not a new one per call
    EXPECT_TRUE(first->allowsHost("a.example.com"));

    testing::installSettings(Value{{"MainUrl", "https://b.example.com/"}});
    auto second = CustomerSitePolicy::current();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->allowsHost("b.example.com"));
    EXPECT_FALSE(second->allowsHost("a.example.com"));

    testing::resetSettings(); // no store: nobody's site
    EXPECT_TRUE(CustomerSitePolicy::current()->hosts().empty());
}

} // namespace
} // namespace portico

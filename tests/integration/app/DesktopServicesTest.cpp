// The desktop URL opener: only http(s) and the allowed schemes reach the desktop; anything else is
// refused without asking it, and the refusal arrives on the main queue.
#include "gtk/DesktopServices.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace portico::gtk {
namespace {

TEST(DesktopUrlOpenerTest, OtherSchemesAreRefusedWithoutAskingTheDesktop) {
    DesktopUrlOpener opener;
    const char* refused[] = {
        "javascript:alert(1)",  "file:///etc/passwd", "data:text/html,<b>x</b>",
        "myapp://url=http://a", "no scheme at all",   "",
        "ftp://example.com/",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(opener.canOpenURL(url)) << url;
        std::optional<bool> result;
        opener.openURL(url, [&](bool ok) { result = ok; });
        const bool synchronous = result.has_value();
        ASSERT_TRUE(support::spinUntil([&] { return result.has_value(); }, std::chrono::seconds(2))) << url;
        EXPECT_FALSE(*result) << url;
        EXPECT_FALSE(synchronous) << "the answer must come through the main queue: " << url;
    }
}

TEST(DesktopUrlOpenerTest, SchemesAreComparedWithoutCase) {
    EXPECT_EQ(DesktopUrlOpener::schemeOf("HTTPS://Example.com/a"), "https");
    EXPECT_EQ(DesktopUrlOpener::schemeOf("Tel:10086"), "tel");
    EXPECT_EQ(DesktopUrlOpener::schemeOf("/relative/path"), "");
    DesktopUrlOpener onlyMail({"mailto"});
    EXPECT_FALSE(onlyMail.canOpenURL("http://example.com/"));
}

} // namespace
} // namespace portico::gtk

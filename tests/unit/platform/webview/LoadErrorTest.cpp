// The engine's load errors as the numbers pages show.
#include "platform/webview/LoadError.h"

#include "platform/webview/Navigation.h"

#include <gtest/gtest.h>

namespace portico::webview {
namespace {

TEST(LoadErrorTest, EngineErrorsBecomeThePagesNumbers) {
    struct Case {
        const char* domain;
        long code;
        std::string expectedDomain;
        long expected;
    };
    const Case cases[] = {
        {"g-io-error-quark", 37, kURLErrorDomain, -1009},       // host unreachable
        {"g-io-error-quark", 38, kURLErrorDomain, -1009},       // network unreachable
        {"g-io-error-quark", 28, kURLErrorDomain, -1009},       // host not found
        {"g-resolver-error-quark", 0, kURLErrorDomain, -1009},  // name does not resolve
        {"g-io-error-quark", 44, kURLErrorDomain, -1005},       // connection reset
        {"g-io-error-quark", 24, kURLErrorDomain, -1001},       // timed out
        {"g-io-error-quark", 39, kURLErrorDomain, -1004},       // refused
        {"g-io-error-quark", 19, kURLErrorDomain, -999},        // cancelled
        {"WebKitNetworkError", 302, kURLErrorDomain, -999},     // cancelled
        {"WebKitPolicyError", 102, kWebKitErrorDomain, 102},    // interrupted by a policy change
        {"g-tls-error-quark", 3, kURLErrorDomain, -1202},       // bad certificate
        {"WebKitNetworkError", 300, "WebKitNetworkError", 300}, // anything else: the engine's own
        {"soup-session-error-quark", 7, "soup-session-error-quark", 7},
    };
    for (const auto& c : cases) {
        const fnd::Error error = loadErrorFromEngine(c.domain, c.code, "text");
        EXPECT_EQ(error.domain, c.expectedDomain) << c.domain << " " << c.code;
        EXPECT_EQ(error.code, c.expected) << c.domain << " " << c.code;
        EXPECT_EQ(error.message, "text");
    }
    EXPECT_TRUE(isCancelledLoad(loadErrorFromEngine("WebKitPolicyError", 102, "")));
    EXPECT_TRUE(isCancelledLoad(loadErrorFromEngine("g-io-error-quark", 19, "")));
    EXPECT_FALSE(isCancelledLoad(loadErrorFromEngine("g-io-error-quark", 39, "")));
}

} // namespace
} // namespace portico::webview

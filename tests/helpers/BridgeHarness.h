// Runs bridge commands the way a page does, through a real web page container on the fake engine:
// a message body in; out, what the page receives and what the fakes recorded.
//
// The harness installs the customer's settings (the main address https://shop.example.com/ plus the
// test's own; a command whose gate is a setting stays closed unless the test opens it), a fresh
// command table with every family's handlers plugged, a virtual main queue and an in-memory
// keychain, and shows a customer page in a new container. Main queue only; one harness at a time.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/webview/testing/FakeEngine.h"
#include "web/PWKWebView.h"

#include <memory>
#include <string>
#include <vector>

namespace portico::testing {

class BridgeHarness {
public:
    static constexpr const char* kOrigin = "https://shop.example.com";
    static constexpr const char* kPage = "https://shop.example.com/index.html";

    explicit BridgeHarness(const fnd::Value& settings = fnd::Value::object());
    ~BridgeHarness();
    BridgeHarness(const BridgeHarness&) = delete;
    BridgeHarness& operator=(const BridgeHarness&) = delete;

    // Posts the body as a frame of `origin` does and runs the main queue; the answers the page
    // received for it, in order (see answer()).
    std::vector<std::string> call(const fnd::Value& body, const std::string& origin = kOrigin,
                                  bool topFrame = true);
    // What the page receives when its function `function` is answered with `text`, asked by the top
    // page of `origin`.
    static std::string answer(const std::string& function, const std::string& text,
                              const std::string& origin = kOrigin);
    // What the top page receives when the application answers `function` on its own, with no message
    // of the page naming it (the answer goes to the top page of kPage).
    static std::string answerToTopPage(const std::string& function, const std::string& text);

    // Replaces the settings (the main address stays unless the settings name another).
    static void installSettings(const fnd::Value& settings);

    PWKWebView& container() { return *m_container; }
    webview::testing::FakeEngine& engine();
    fnd::testing::VirtualScheduler& scheduler() { return *m_scheduler; }
    fnd::testing::MemoryKeychain& keychain() { return *m_keychain; }

private:
    fnd::testing::ScopedVirtualScheduler m_scheduler;
    fnd::testing::ScopedMemoryKeychain m_keychain;
    std::shared_ptr<PWKWebView> m_container;
};

} // namespace portico::testing

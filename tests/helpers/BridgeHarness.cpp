/*
 * Drives bridge commands through a web page container on a fake engine and reads the outcome from
 * the scripts that engine was asked to evaluate. The constructor plugs the handlers, installs the
 * settings and loads the page; each call then posts one message and drains the virtual queue. The
 * two answer builders produce their text through JSSDKManager::answerScript, without touching the
 * container.
 */
#include "helpers/BridgeHarness.h"

#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "helpers/PorticoTest.h"
#include "platform/webview/UserContentController.h"
#include "settings/GetPlist.h"
#include "web/JSSDKManager.h"

#include <gtest/gtest.h>

namespace portico::testing {

BridgeHarness::BridgeHarness(const fnd::Value& settings) {
    resetAll();
    auto plugged = plugCommands(BridgeCommandTable::shareInstance());
    EXPECT_TRUE(plugged.ok()) << (plugged.ok() ? "" : plugged.error().message);
    installSettings(settings);
    m_container = PWKWebView::create({0, 0, 375, 667});
    m_container->layoutIfNeeded();
    m_scheduler->runPending(); // the engine tells its user agent
    engine().startLoad(kPage);
    m_scheduler->runPending();
}

// The container goes first, while the state that resetAll clears is still in place. The virtual
// scheduler and the keychain are members, so both outlive this body.
BridgeHarness::~BridgeHarness() {
    m_container.reset();
    resetAll();
}

void BridgeHarness::installSettings(const fnd::Value& settings) {
    fnd::Value all = {{"MainUrl", std::string(kOrigin) + "/"}};
    // update() overwrites equal keys, so a MainUrl in the given settings wins over the default; a
    // null or other non-object value leaves the default alone.
    if (settings.is_object()) all.update(settings);
    portico::testing::installSettings(all);
}

webview::testing::FakeEngine& BridgeHarness::engine() {
    return *webview::testing::FakeEngine::of(*m_container->myWebView());
}

std::vector<std::string> BridgeHarness::call(const fnd::Value& body, const std::string& origin,
                                             bool topFrame) {
    auto& fake = engine();
    // Scripts pile up in the engine across calls, so the count taken here marks where this call's
    // share begins: with 3 before and 5 after, the last 2 are returned.
    const auto before = fake.evaluatedScripts().size();
    fake.postMessage("local_tevlan_obj", body, origin, topFrame);
    m_scheduler->runPending();
    auto scripts = fake.evaluatedScripts();
    return {scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end()};
}

std::string BridgeHarness::answerToTopPage(const std::string& function, const std::string& text) {
    const webview::AnswerTarget top{webview::UserContentController::identityOf(kPage), {}, {}};
    return JSSDKManager::answerScript(top, function, text).value_or("(no answer: not a function name)");
}

std::string BridgeHarness::answer(const std::string& function, const std::string& text,
                                  const std::string& origin) {
    // The top page asked (the fake posts as the relay would).
    const webview::AnswerTarget asker{origin, webview::testing::FakeEngine::kTopFrameToken, origin,
                                      webview::testing::FakeEngine::kTopPageToken};
    return JSSDKManager::answerScript(asker, function, text).value_or("(no answer: not a function name)");
}

} // namespace portico::testing

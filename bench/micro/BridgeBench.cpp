// The bridge on our side of the engine: one message from the relay through the origin check, the
// gate and the command's handler to the answer script handed to the engine; and the answer script
// alone.
#include "BenchEnvironment.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"
#include "web/JSSDKManager.h"
#include "web/PWKWebView.h"

#include <benchmark/benchmark.h>

namespace portico {
namespace {

using webview::testing::FakeEngine;

void BridgeMessage(benchmark::State& state) {
    const std::string page = GetPlist::getObjectFormKey("MainUrl").get<std::string>();
    const std::string origin = page.substr(0, page.find('/', page.find("://") + 3));
    auto container = PWKWebView::create({0, 0, 375, 667});
    auto web = container->myWebView();
    FakeEngine& engine = *FakeEngine::of(*web);
    engine.startLoad(page);
    engine.commitLoad();
    engine.finishLoad("bench");
    bench::scheduler().runPending();
    engine.scriptCalls.clear(); // the user-agent query of a new window
    const fnd::Value body = {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "benchAnswer"}};
    for (auto _ : state) {
        engine.postMessage("local_tevlan_obj", body, origin);
        bench::scheduler().runPending();
        if (engine.scriptCalls.size() != 1) {
            state.SkipWithError("the message was not answered");
            break;
        }
        engine.scriptCalls.clear();
    }
}
BENCHMARK(BridgeMessage);

void AnswerScript(benchmark::State& state) {
    // An answer of the given length with quotes, backslashes, line breaks and non-ASCII text in it.
    std::string answer;
    const std::string piece = "{\"k\":\"it's \\\\ a \\\"q\\\"\\n\",\"名\":\"值\"}";
    while (answer.size() < static_cast<std::size_t>(state.range(0)))
        answer += piece;
    answer.resize(static_cast<std::size_t>(state.range(0)));
    const webview::AnswerTarget asker{"https://shop.example.com", "1-2-3-4", "https://shop.example.com"};
    for (auto _ : state)
        benchmark::DoNotOptimize(JSSDKManager::answerScript(asker, "benchAnswer", answer));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AnswerScript)->Arg(36)->Arg(4096);

} // namespace
} // namespace portico

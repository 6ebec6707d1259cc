#include "platform/webview/Engine.h"

#include "platform/webview/testing/FakeEngine.h"

namespace portico::webview {

namespace {
std::shared_ptr<EngineFactory>& factorySlot() {
    static std::shared_ptr<EngineFactory> factory;
    return factory;
}
} // namespace

void Engine::setFactory(std::shared_ptr<EngineFactory> factory) {
    factorySlot() = std::move(factory);
}

EngineFactory& Engine::factory() {
    auto& slot = factorySlot();
    if (!slot) slot = std::make_shared<testing::FakeEngineFactory>();
    return *slot;
}

} // namespace portico::webview

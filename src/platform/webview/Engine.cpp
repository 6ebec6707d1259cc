#include "platform/webview/Engine.h"

#include <cstdio>
#include <cstdlib>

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
    if (!slot) {
        // A program that shows web views installs its engine first; going on without one would show
        // nothing and hide the mistake.
        std::fputs("portico: no web engine is installed (the program installs the WebKitGTK engine before "
                   "the first web view; tests install the fake engine)\n",
                   stderr);
        std::abort();
    }
    return *slot;
}

} // namespace portico::webview

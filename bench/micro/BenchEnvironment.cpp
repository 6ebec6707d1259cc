/*
 * Resets the foundation, UI and web-view layers, then installs the demo bundle, the virtual
 * scheduler and the bridge's commands. The scheduler lives in one file-wide pointer that
 * scheduler() dereferences, so setUpEnvironment() has to run first.
 */
#include "BenchEnvironment.h"

#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/testing/FakeEngine.h"

#include <memory>

namespace portico::bench {

namespace {
std::unique_ptr<fnd::testing::ScopedVirtualScheduler> g_scheduler;
}

void setUpEnvironment() {
    fnd::testing::reset();
    ui::testing::reset();
    webview::testing::reset();
    fnd::Bundle::setMain(std::string(PORTICO_BINARY_DIR) + "/bundles/demo");
    g_scheduler = std::make_unique<fnd::testing::ScopedVirtualScheduler>();
    (void)plugCommands(BridgeCommandTable::shareInstance());
}

fnd::testing::VirtualScheduler& scheduler() {
    return **g_scheduler;
}

} // namespace portico::bench

/*
 * Holds one replaceable function that opens the secondary web page and forwards each request to
 * it.
 */
#include "app/SecondaryPageOpener.h"

#include "platform/foundation/Log.h"

namespace portico {

namespace {
// The static is built on first use, so setOpen also works while other globals are still being
// initialised.
SecondaryPageOpener::Open& slot() {
    static SecondaryPageOpener::Open open;
    return open;
}
} // namespace

void SecondaryPageOpener::setOpen(Open open) {
    slot() = std::move(open);
}

void SecondaryPageOpener::open(const std::string& url, const std::string& title, bool closeStyle) {
    if (!slot()) {
        log::info("launch", "the secondary web page is not available");
        return;
    }
    slot()(url, title, closeStyle);
}

namespace testing {
void resetSecondaryPageOpener() {
    slot() = nullptr;
}
} // namespace testing

} // namespace portico

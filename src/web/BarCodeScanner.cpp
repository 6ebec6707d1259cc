/*
 * Holds one process-wide maker function that setMaker fills, plugged tests and make calls, so
 * screens can open a scanner without depending on its implementation.
 */
#include "web/BarCodeScanner.h"

#include "platform/foundation/Log.h"

namespace portico {

namespace {
// Built on first use, so a maker set during another file's static initialisation still finds it
// constructed.
BarCodeScanner::Maker& maker() {
    static BarCodeScanner::Maker m;
    return m;
}
} // namespace

void BarCodeScanner::setMaker(Maker m) {
    maker() = std::move(m);
}

bool BarCodeScanner::plugged() {
    return static_cast<bool>(maker());
}

ui::ViewControllerPtr BarCodeScanner::make(std::weak_ptr<QRCodeDelegate> delegate,
                                           const std::string& callBackName) {
    if (!maker()) {
        log::info("scan", "no scanner on this system yet; nothing to scan with");
        return nullptr;
    }
    return maker()(std::move(delegate), callBackName);
}

namespace testing {
void resetBarCodeScanner() {
    maker() = {};
}
} // namespace testing

} // namespace portico

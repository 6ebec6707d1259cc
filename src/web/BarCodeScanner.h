// The camera scanner as the screens open it: a screen made for a delegate (which hears the first
// code read) and a page function name (none from the side menu and the native pages). The scanner
// plugs its maker in here at start-up; until one is plugged, asking for it logs a line and gives
// nothing.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

// Hears the scanner's result: the text read and the page function name it was opened with.
class QRCodeDelegate {
public:
    virtual ~QRCodeDelegate() = default;
    virtual void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName) = 0;
};

class BarCodeScanner {
public:
    using Maker = std::function<ui::ViewControllerPtr(std::weak_ptr<QRCodeDelegate> delegate,
                                                      const std::string& callBackName)>;

    static void setMaker(Maker maker);
    static bool plugged();
    // A new scanner screen; nullptr (and a log line) while none is plugged.
    static ui::ViewControllerPtr make(std::weak_ptr<QRCodeDelegate> delegate,
                                      const std::string& callBackName);
};

namespace testing {
void resetBarCodeScanner();
} // namespace testing

} // namespace portico

// The container's own handler operations for device and system facts, monitors, biometrics and
// other applications. Each that takes a page function answers it later through the container's
// current window; the others answer nothing.
//
// Threads: main queue only.
#pragma once

#include <string>

namespace portico {

class BridgeDeviceServices {
public:
    virtual ~BridgeDeviceServices() = default;

    // --- Facts ---
    // The device facts as JSON text without line feeds (facts that cannot be read left out).
    virtual void getPhoneInfo(const std::string& function) = 0;
    // The bundle's "CFBundleShortVersionString".
    virtual void getAppVersion(const std::string& function) = 0;
    // "%f" of the output volume.
    virtual void getVolume(const std::string& function) = 0;
    // "Wifi", "4G", "3G", "2G", "未连接" or "未知网络".
    virtual void getNetWorkStateCallBack(const std::string& function) = 0;
    // The size of the cache, "%4.2f %@" ("1.50 K").
    virtual void getCacheSize(const std::string& function) = 0;
    // "1" when a WeChat / Alipay handler is installed, else "0".
    virtual void checkWX(const std::string& function) = 0;
    virtual void checkZFB(const std::string& function) = 0;
    // The clipboard's text when the read ends ("(null)" for none).
    virtual void getClipboardTxt(const std::string& function) = 0;
    // Cleans the cache behind a HUD over the container's window when "JSControlCleanCache" is on;
    // otherwise shows the switched-off alert. No answer.
    virtual void jsCleanCache() = 0;

    // --- Monitors ---
    // Observes the reachability-changed notification once (again), from the connection type of this
    // moment (the root container's networkType), or stops observing it.
    virtual void observeNetworkChanges(bool observe) = 0;
    // Observes the user-took-a-screenshot notification once (again), or stops observing it.
    virtual void observeScreenshots(bool observe) = 0;

    // --- Biometrics ---
    // "0" none or not usable, "1" a fingerprint reader, "2" Face ID.
    virtual void justSupportBiometricsType(const std::string& function) = 0;
    // Asks for a finger: "1" confirmed, "0" not; nothing when there is no usable reader.
    virtual void touchID(const std::string& function) = 0;

    // --- Other applications ---
    // Opens an address in a named browser ("UC", "QQ", "Google", else the system's); "%d" of the code.
    virtual void openUrl(const std::string& url, const std::string& browser, const std::string& function) = 0;
    // Opens an address in the browser the settings choose; no answer.
    virtual void openWithUrl(const std::string& url) = 0;
    // "{code:%@,app:%@}" for whether / that the scheme opens.
    virtual void jsCanOpenAppWithURLScheme(const std::string& scheme, const std::string& function) = 0;
    virtual void jsOpenAppWithURLScheme(const std::string& scheme, const std::string& function) = 0;
    // Opens the customer-service chat for a customer identifier.
    virtual void initMeiqiaWithID(const std::string& customizedId) = 0;
};

} // namespace portico

// The fields a web page container keeps for its bridge commands: page function names kept for later
// answers, the monitors and prompts the commands started, the bar and refresh state that the
// container puts back when a page starts, and the switch for opening other applications. Written by
// the commands, read by later answers and by the container. One object per container, a member of
// it (reached by a command through BridgeCall::fields()); it lives as long as the container, and
// the bridge never clears it.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"

#include <memory>

#include <string>

namespace portico {

struct BridgeFields {
    std::string apResultCallback;    // "pay"
    std::string controlQRCodeResult; // the scan-result mode
    std::string saveCallback;        // downloads, rewarded videos
    std::string screenshotCB;        // "MonitorScreenshot"
    std::string startRecordCallback; // "StartRecord"
    std::string stopRecordCallback;  // "StopRecord"
    fnd::Value msgData;              // the whole body of the last "monitorNetWork"
    std::string navbarColorString;   // "navbarColor", "navbarAlpha"
    std::string tabbarColorString;   // "tabbarColor"
    bool canRefresh = false;         // pull-to-refresh on now
    bool refState = false;           // the lasting pull-to-refresh choice
    bool changeRefresh = false;      // the next page start puts refState back
    double navAlpha = 0;             // the lasting navigation-bar alpha ("NavBarAlpha" at the start)
    bool changeNavBarColor = false;  // the next page start puts the colour at navAlpha back
    bool isOpenOtherApp = false;     // bridge commands may open other applications

    fnd::NotificationCenter::Observer networkObserver;    // "monitorNetWork" until "CloseMonitorNetWork"
    fnd::NotificationCenter::Observer screenshotObserver; // "MonitorScreenshot"
    std::weak_ptr<ui::ViewController> fingerPrompt;       // the shown "按指纹" prompt
    ui::ProgressHUDPtr cleanHud; // the last cache-cleaning HUD, kept until the next cleaning
};

} // namespace portico

// The names of the notifications the screens send each other (default notification centre). Each
// name's object and user info are described where it is posted. Any thread.
#pragma once

namespace portico::notification {

// A page tab was selected: object the tab index as decimal text, user info {"refreshMode"}.
inline constexpr const char* kTabBarClick = "TabBarClick";
// A function tab or a pop-up item was chosen: object a dictionary of texts ("previousIndex",
// "function", then "index", "count", "url" or "jumpUrl").
inline constexpr const char* kTabBarFunctionClick = "TabBarFunctionClick";
// An address or a scanned text for the main page: object {"urlString", "title" when given}.
inline constexpr const char* kQRCodeResult = "QRCodeResult";
// The launch advertisement's address for the main page.
inline constexpr const char* kQRCodeResult12 = "QRCodeResult12";
// A function code for the main page's web container: object the code text ("5", "6", "7", "8",
// "999").
inline constexpr const char* kFunctionPWKWebview = "functionPWKWebview";
// A colour or alpha change of the tab bar: user info {"color", "alpha", "forever"}.
inline constexpr const char* kTabbarcolor = "tabbarcolor";
// The status bar hides or shows: user info {"barHidden"}.
inline constexpr const char* kStatusBarHidden = "StatusBarHidden";
// A floating-menu item was chosen: user info {"floatMenuItemFunction", "floatMenuItemJs"}.
inline constexpr const char* kSuspersionBtnClick = "SuspersionBtnClick";
// A red-packet offer for the copyright buttons: object {"urlStr", "url", "redpacketID"}.
inline constexpr const char* kSetCopyrightBtn = "setCopyrightBtn";
// A payment's result for the page that asked: object {"resultStatus"}.
inline constexpr const char* kPayResult = "payResult";
// The web page screen's reachability watcher saw a change: object its status (0 not reachable,
// 1 Wi-Fi, 2 cellular).
inline constexpr const char* kNetworkReachabilityChangedNotification =
    "kNetworkReachabilityChangedNotification";

} // namespace portico::notification

/*
 * Builds the rows that decide which bridge commands run, and answers lookups by name. Rows start
 * without handlers; make() checks and indexes them, plug() later fills in one handler per row, and
 * find() hands a row to a caller, which passes it to evaluateGate() with the current settings
 * before running it. The vector holds the rows and the map holds their positions in it, so the two
 * must stay in step. shareInstance() keeps one table in a static slot that the testing reset
 * empties.
 */
#include "bridge/BridgeCommandTable.h"

#include <mutex>

namespace portico {

namespace {

// The key and alert text stay empty because evaluateGate() returns Open for GateKind::None before
// it looks at any setting.
BridgeCommand always(const char* name) {
    return BridgeCommand{name, GateKind::None, {}, {}, AlertForm::A, {}};
}

// Form A is the default, so only rows that need the stand-alone alert name a form. The last, empty
// member is the handler, which plug() fills in later.
BridgeCommand gated(const char* name, const char* key, const char* text, AlertForm form = AlertForm::A) {
    return BridgeCommand{name, GateKind::Alert, key, text, form, {}};
}

// The alert text stays empty because evaluateGate() answers ClosedSilently for this kind, and a
// caller then has no message to show.
BridgeCommand silent(const char* name, const char* key) {
    return BridgeCommand{name, GateKind::Silent, key, {}, AlertForm::A, {}};
}

// Holds the static inside a function so that shareInstance() and the testing reset work on the
// same slot, which is created on the first call. It starts as null, and null means "build the
// table on the next use".
std::unique_ptr<BridgeCommandTable>& sharedSlot() {
    static std::unique_ptr<BridgeCommandTable> table;
    return table;
}

} // namespace

// Reads the setting anew on each call, so a changed switch takes effect with the next command and
// nothing is cached in the row. A missing setting closes an Alert or Silent gate but leaves a
// NotEqualTo3 gate open.
GateDecision evaluateGate(const BridgeCommand& command, const SettingsLookup& settings) {
    switch (command.gate) {
    case GateKind::None:
        return GateDecision::Open;
    case GateKind::Alert:
    case GateKind::Silent: {
        // An empty lookup function counts as a missing setting; calling it would throw
        // std::bad_function_call.
        auto value = settings ? settings(command.gateKey) : std::nullopt;
        if (value && fnd::boolValue(*value)) return GateDecision::Open;
        // Both kinds share the test above and differ only here: with "is_share" off, "share"
        // yields ClosedWithAlert, while "getWifiSSID" with "is_ssid" off yields ClosedSilently.
        return command.gate == GateKind::Alert ? GateDecision::ClosedWithAlert : GateDecision::ClosedSilently;
    }
    case GateKind::NotEqualTo3: {
        auto value = settings ? settings(command.gateKey) : std::nullopt;
        // Only a string or a number can close this gate; a boolean, an array or an object leaves
        // it open whatever its text. With "WebAppCodeVersion" set to the string "3",
        // "ControlOpenApp" is closed; with "4" or no value it runs.
        if (value && (value->is_string() || value->is_number()) && fnd::describe(*value) == "3")
            return GateDecision::ClosedSilently;
        return GateDecision::Open;
    }
    }
    // Reached only if the gate holds a value outside the enumerators; such a row stays closed
    // instead of running. A new GateKind needs its own case above, or its commands end here.
    return GateDecision::ClosedSilently;
}

// Returns a fresh list on each call, so a caller may change or move its copy without touching the
// shared table.
std::vector<BridgeCommand> BridgeCommandTable::standardRows() {
    // These texts are named because several rows show the same message. A text belongs to the row
    // and not to the key: "setBrightness" and "brightness" both read "IsBrightness" but show
    // different messages.
    const char* const kTabBar = "没有开启隐藏菜单栏功能";
    const char* const kNavBar = "没有开启隐藏标题栏功能";
    const char* const kNetwork = "没有开启获取网络状态功能";
    const char* const kShare = "没有开启分享功能";
    const char* const kScreen = "没有开启屏幕亮度功能";
    const char* const kDownload = "没有开启下载功能";
    const char* const kFace = "没有开启人脸识别功能";
    const char* const kContacts = "没有开启通讯录功能";
    const char* const kPay = "没有开启支付功能";

    // Command names must be distinct and not empty, or make() refuses the whole list; names are
    // matched exactly, so the spelling here is what a page has to send. Setting keys may repeat:
    // "isOXSai" switches "OXlogin", "SmsStart" and "SmsCheck" together. The form is chosen per row
    // as well: "share" and "shareImage" both depend on "is_share", but the first alerts with form
    // B and the second with form A.
    return {
        // Page, bar and window control.
        gated("controlBottomTabLayout", "JSControlTabBar", kTabBar),
        gated("controllNavigateLayout", "JSControlNavBar", kNavBar),
        gated("controlLeftMenuLayout", "JSControlLeftView", "没有开启JS展示左栏功能"),
        gated("setScreenOrientation", "JSControlOrientation", "没有开启横竖屏切换功能"),
        always("ctrlNavLeftBtnFun"),
        always("ctrlNavRightBtnFun"),
        always("setStatusBarHidden"),
        always("tabbarColor"),
        always("tabbarAlpha"),
        always("navbarColor"),
        gated("downRefresh", "jsControlRefresh", "没有开启js控制下拉刷新开关"),
        silent("ChangeTabbar", "is_bottom_menu"),
        gated("tabbarForeverHidden", "JSControlTabBar", kTabBar),
        gated("navbarForeverHidden", "JSControlNavBar", kNavBar),
        silent("navbarAlpha", "is_nav_menu"),
        always("navbarTitle"),
        always("SlideHideTab"),
        always("SlideHideNav"),
        always("ControlSlide"),
        gated("OpenWindow", "apiNewWind", "没有开启新窗口功能"),
        always("CloseTopWindow"),
        always("CloseTopWindowRefresh"),
        silent("UNReplacementResource", "isReadResource"),
        silent("ReplacementResource", "isReadResource"),
        always("StatusBarTextColor"),
        BridgeCommand{"ControlOpenApp", GateKind::NotEqualTo3, "WebAppCodeVersion", {}, AlertForm::A, {}},

        // Device, system, clipboard and push.
        always("cleanCache"),
        gated("getDeviceIdentifier", "JSControlDeviceID", "没有开启获取设备标识符功能"),
        gated("copyUrlToClipboard", "JSControlCopy", "没有开启复制网址功能"),
        gated("awakeOtherWebview", "JSControlOpenUrl", "没有开启浏览器打开地址功能"),
        always("getBuild"),
        gated("registerPushTag", "JSControlPushTag", "没有开启注册设备标签功能"),
        gated("deletePushTags", "JSControlPushTag", "没有开启注册设备标签功能"),
        gated("fingerprint", "is_fingerprint", "没有开启指纹验证功能"),
        gated("copyText", "JSCopyText", "没有开启复制文本功能"),
        gated("getNetworkType", "JSGetNetworkType", kNetwork),
        gated("checkAppInstalled", "isCheckAppInstalled", "没有开启检测和打开APP功能"),
        gated("openApp", "isCheckAppInstalled", "没有开启检测和打开APP功能", AlertForm::B),
        silent("getWifiSSID", "is_ssid"),
        gated("setBrightness", "IsBrightness", "没有开启设置屏幕亮度功能"),
        always("setVolume"),
        always("getClipboardText"),
        always("checkWX"),
        always("checkZFB"),
        always("getCacheSize"),
        gated("getNetType", "isNetwork", kNetwork),
        always("msgRing"),
        always("getVolume"),
        always("getVersion"),
        always("openBrowser"),
        gated("monitorNetWork", "isNetwork", kNetwork),
        gated("CloseMonitorNetWork", "isNetwork", kNetwork),
        gated("brightness", "IsBrightness", kScreen),
        gated("phoneInfo", "isPhoneInfo", "没有开启获取手机设备信息功能"),
        gated("UnlockScreen", "IsBrightness", kScreen),
        gated("AudioPlayBG", "jsAudioSwitch", "没有开启后台播放音频的功能"),
        gated("MonitorScreenshot", "isJsScreenshot", "没有开启截屏监听功能"),
        always("Vibration"),
        always("pushMsg"),
        gated("CheckBiometrics", "is_fingerprint", "没有开启指纹验证功能"),
        always("CheckFirstInstall"),
        always("GetRegistrationID"),
        always("SetJPushAlias"),

        // Sharing, login and payment.
        gated("share", "is_share", kShare, AlertForm::B),
        gated("login", "is_login", "没有开启其他平台登录功能", AlertForm::B),
        gated("pay", "is_pay", kPay),
        always("systemShare"),
        gated("shareImage", "is_share", kShare),
        gated("ShareImgByPlatfrom", "is_share", kShare),
        gated("shareCutImage", "is_share", kShare),
        gated("ShareCImgByPlatform", "is_share", kShare),
        gated("ShareMultiImage", "is_share", kShare),
        gated("ShareImgWithTxt", "is_share", kShare),
        gated("OpenMiniProgram", "jsOpenXCX", "没有开启打开小程序功能"),
        gated("ShareVideo", "is_share", kShare),
        gated("ShareMusic", "is_share", kShare),
        gated("IAP", "is_pay", kPay),
        always("RestoredIAP"),
        gated("WXPay", "is_pay", kPay),
        gated("shareApplet", "is_share", kShare),
        always("systemShareTxt"),
        always("systemShareImg"),
        always("systemShareImgs"),
        gated("OXlogin", "isOXSai", "没有开启一键登录"),
        gated("SmsStart", "isOXSai", "没有开启短信验证登录"),
        gated("SmsCheck", "isOXSai", "没有开启短信验证登录"),
        gated("JsSignInWithApple", "JsSignInWithApple", "没有开启苹果登录功能"),
        gated("OpenMQChat", "isOpenMeiQiaSdk", "没有开启美洽客服功能"),
        always("SetHuanxin"),
        gated("SetUPPay", "isOpenUPPay", "没有开启银联支付功能"),

        // Location, sensors, media, files, advertisements and face.
        always("qrcoder"),
        gated("stopLocation", "JSControlGetLocation", "没有开启定位功能"),
        gated("getLocation", "JSControlGetLocation", "没有开启定位功能"),
        always("navMap"),
        always("checkMap"),
        always("openMap"),
        gated("getContact", "isContacts", kContacts),
        gated("getAllContact", "isContacts", kContacts),
        gated("addContact", "isContacts", kContacts),
        gated("playVideo", "interceptVideo", "没有开启视频播放功能"),
        always("OpenImages"),
        gated("GetStepCount", "isStepCount", "没有开启计步器功能"),
        gated("QRCodeAlbum", "is_qcode", "没有开启扫码功能"),
        gated("QRCodeImgUrl", "is_qcode", "没有开启扫码功能"),
        gated("DownloadFile", "isjsDownloadFile", kDownload),
        gated("DownloadFileByPath", "isjsDownloadFile", kDownload),
        gated("IOSDownloadOtherFile", "isjsDownloadFile", kDownload),
        gated("IOSDownloadShowOtherFile", "isjsDownloadFile", kDownload),
        always("StartGyro"),
        always("StopGyro"),
        always("StopAccelerate"),
        always("StartAccelerate"),
        gated("jsAIRecognition", "isBaiduAITextios", "没有开启AI文字识别功能"),
        always("openInterstitial"),
        always("loadFullScreenVideoAd"),
        always("showFullVoideoAd"),
        always("loadRewardVideoAd"),
        always("showRewardVideoAd"),
        gated("FaceRegister", "isFaceLiveness", kFace),
        gated("FaceDetectLogin", "isFaceLiveness", kFace, AlertForm::B),
        gated("FaceAccountVerify", "isFaceLiveness", kFace),
        always("FaceLiveness"),
        always("TXLoadInsertScreenAD"),
        always("TXShowInsertScreenAD"),
        always("TXLoadRewardVideoAD"),
        always("TXShowRewardVideoAD"),
        always("SetJsPermission"),
        always("StartRecord"),
        always("StopRecord"),
        gated("SpeechSynthesis", "isTTSvoice", "没有开启语音识别功能"),
    };
}

// Takes the rows by value so that they can be moved into the table. The first bad row ends the
// build with an error, and the partly filled table is dropped with its shared_ptr.
fnd::Result<std::shared_ptr<BridgeCommandTable>> BridgeCommandTable::make(std::vector<BridgeCommand> rows) {
    // The constructor is private, so std::make_shared could not call it; the plain new inside a
    // member can.
    std::shared_ptr<BridgeCommandTable> table(new BridgeCommandTable());
    table->m_rows.reserve(rows.size());
    for (auto& row : rows) {
        if (row.name.empty()) return fnd::Error{"BridgeCommandTable", 1, "a command row without a name"};
        // The size before the push is the position this row is about to get: 0 for the first row,
        // 1 for the second. The name is copied into the map here, so this must come before the row
        // is moved away below; emplace leaves an existing entry alone and reports false for a
        // duplicate.
        if (!table->m_index.emplace(row.name, table->m_rows.size()).second)
            return fnd::Error{"BridgeCommandTable", 2, "duplicate command name: " + row.name};
        table->m_rows.push_back(std::move(row));
    }
    return table;
}

// The pointer leads into the table's own vector. It stays valid while the table lives, since no
// row is added or removed after make(), and it shows a handler plugged in later.
const BridgeCommand* BridgeCommandTable::find(std::string_view name) const {
    // The map is keyed by std::string without a transparent hash, so the view has to be copied
    // into a string for the lookup.
    auto it = m_index.find(std::string(name));
    return it == m_index.end() ? nullptr : &m_rows[it->second];
}

// The checks run in a fixed order: unknown name, occupied row, empty handler. An empty handler for
// an occupied row is therefore reported as error 4, not 5, and a refused call leaves the row
// unchanged.
fnd::Status BridgeCommandTable::plug(std::string_view name, BridgeHandler handler) {
    auto it = m_index.find(std::string(name));
    if (it == m_index.end())
        return fnd::Error{"BridgeCommandTable", 3, "no command named " + std::string(name)};
    auto& row = m_rows[it->second];
    if (row.handler)
        return fnd::Error{"BridgeCommandTable", 4, "a handler is already plugged into " + row.name};
    if (!handler) return fnd::Error{"BridgeCommandTable", 5, "an empty handler for " + row.name};
    row.handler = std::move(handler);
    return fnd::Ok{};
}

// The slot is tested without a lock, which relies on the main-queue rule. References returned
// here, and row pointers taken from them, end when the testing reset drops the table.
BridgeCommandTable& BridgeCommandTable::shareInstance() {
    auto& slot = sharedSlot();
    if (!slot) {
        // make() gives a shared_ptr, which cannot hand its object over to the slot's unique_ptr,
        // so the contents are moved into a new table. The indexes remain right because the rows
        // keep their order.
        auto made = make(standardRows());
        // The standard rows are fixed and distinct; a failure here is a programming error.
        slot.reset(new BridgeCommandTable(std::move(*made.value())));
    }
    return *slot;
}

namespace testing {
void resetBridgeCommandTable() {
    sharedSlot().reset();
}
} // namespace testing

} // namespace portico

/*
 * Turns replies that are already parsed into alerts, and gathers what the version request sends;
 * nothing is requested or presented here. A decision gives back an alert or nothing, and nothing
 * means that the user is not interrupted. Refusals from the version reply and from the
 * availability reply share one builder, while the update and store alerts both depend on
 * compareVersions. The only state kept here is the override of the lookup address, which has its
 * own lock.
 */
#include "core/VersionCheck.h"

#include "core/DeviceInfo.h"
#include "core/GetCSSManager.h"
#include "core/VersionCheckValues.h"
#include "core/helpers/StringHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "settings/CustomerSitePolicy.h"
#include "settings/SettingsReaders.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace portico {

namespace {

using namespace versioncheck;

constexpr std::string_view kLogArea = "VersionCheck";
constexpr const char* kDefaultLookupUrl = "https://itunes.apple.com/lookup";

// Guards g_lookupOverride, which is written by the testing function and read whenever the lookup
// address is needed.
std::mutex g_lookupMutex;
std::string g_lookupOverride;

// The alert of a refusal (the failure branch of the version reply and the availability reply).
VersionAlert refusalAlert(const std::string& message, const fnd::Value& datas) {
    VersionAlert alert;
    alert.message = message;
    // Only an explicit "0" adds the cancel button; with any other value the user can do nothing
    // but confirm. updateAlert treats the field differently: there only "1" takes the cancel
    // button away.
    if (textOrEmpty(datas, "force") == "0") {
        alert.actions.push_back({"取消", VersionAlert::Style::Default, VersionAlert::Effect::Close, {}});
    }
    // With force "0" and close "1", the first button just dismisses the alert and the second ends
    // the application. With force "1" and close "1", ending the application is the only choice.
    bool closes = textOrEmpty(datas, "close") == "1";
    alert.actions.push_back({"确定",
                             VersionAlert::Style::Default,
                             closes ? VersionAlert::Effect::ExitApplication : VersionAlert::Effect::Close,
                             {}});
    return alert;
}

} // namespace

std::shared_ptr<VersionCheck> VersionCheck::create(WindowSource window) {
    // The constructor is private, so std::make_shared cannot reach it. The object has to be owned
    // by a shared_ptr from the start, because the checks call shared_from_this().
    return std::shared_ptr<VersionCheck>(new VersionCheck(std::move(window)));
}

std::string VersionCheck::appStoreLookupUrl() {
    {
        std::lock_guard lock(g_lookupMutex);
        if (!g_lookupOverride.empty()) {
            return g_lookupOverride;
        }
    }
    // Consulted only when there is no override. A variable that is set but empty counts as not
    // set, and the default address is used.
    const char* configured = std::getenv("PORTICO_APPSTORE_LOOKUP_URL");
    return configured && *configured ? configured : kDefaultLookupUrl;
}

// Gives -1 when a is older, 1 when it is newer and 0 when both are equal. The first differing part
// decides: for "1.2.3" and "1.3" the second parts are 2 and 3, so the result is -1 and the third
// part is never looked at.
int VersionCheck::compareVersions(std::string_view a, std::string_view b) {
    auto parts = [](std::string_view text) {
        std::vector<std::int64_t> result;
        while (true) {
            auto dot = text.find('.');
            // When no dot is left, dot is npos and substr takes the whole rest, so the last part
            // is stored before the loop ends. A text without dots gives one part, and so does an
            // empty text.
            result.push_back(fnd::intValue(text.substr(0, dot)));
            if (dot == std::string_view::npos) {
                break;
            }
            text.remove_prefix(dot + 1);
        }
        return result;
    };
    auto x = parts(a);
    auto y = parts(b);
    // Runs to the longer of the two lists: "2" against "2.0.1" compares 2 with 2, 0 with 0 and 0
    // with 1, giving -1, whereas "2" and "2.0" come out equal.
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        std::int64_t p = i < x.size() ? x[i] : 0;
        std::int64_t q = i < y.size() ? y[i] : 0;
        if (p != q) {
            return p < q ? -1 : 1;
        }
    }
    return 0;
}

std::string VersionCheck::mainUrl() {
    return customerMainUrl();
}

fnd::Value VersionCheck::versionFields() {
    std::string model = DeviceInfo::shareManager().getDeviceName().value_or("");
    // Blanks and slashes become underscores, so "A 1/2" is sent as "A_1_2".
    for (char& c : model) {
        if (c == ' ' || c == '/') {
            c = '_';
        }
    }
    return fnd::Value{{"version", infoText("CFBundleVersion").value_or("")},
                      {"mainurl", mainUrl()},
                      {"jsno", GetCSSManager::announcedJsNo()},
                      {"cssno", GetCSSManager::announcedCssNo()},
                      {"osver", DeviceInfo::shareManager().getCurrentSystem()},
                      {"model", model}};
}

std::optional<VersionAlert> VersionCheck::updateAlert(const fnd::Value& reply,
                                                      const std::optional<std::string>& bundleVersion) {
    fnd::Value datas = dictionaryOf(reply, "datas");
    std::string newest = textOrEmpty(datas, "v_no");
    std::string path = textOrEmpty(datas, "path");
    // Each of these alone rules the alert out: an unknown own version, no build number, a build
    // that is not newer, or no address for the confirm button to open. Own build 105 against 110
    // gives -1 and goes on; 110 against 110 gives 0 and stops.
    if (!bundleVersion || fnd::intValue(newest) == 0 || compareVersions(*bundleVersion, newest) >= 0 ||
        path.empty()) {
        return std::nullopt;
    }
    VersionAlert alert;
    alert.title = textOrEmpty(datas, "title");
    alert.message = textOrEmpty(reply, "msg");
    // A forced update leaves only the button that opens the address.
    if (textOrEmpty(datas, "force") != "1") {
        alert.actions.push_back({settingTextOr("update_version_cancel_ios", "取消"),
                                 VersionAlert::Style::Cancel,
                                 VersionAlert::Effect::Close,
                                 {}});
    }
    alert.actions.push_back({settingTextOr("update_version_sure_ios", "确定"), VersionAlert::Style::Default,
                             VersionAlert::Effect::OpenUrl, path});
    return alert;
}

std::optional<VersionAlert> VersionCheck::versionFailureAlert(const fnd::Value& reply) {
    std::string message = textOrEmpty(reply, "msg");
    // Without a message nothing is shown, so a "close" request in the same reply has no effect.
    if (message.empty()) {
        return std::nullopt;
    }
    return refusalAlert(message, dictionaryOf(reply, "datas"));
}

std::optional<VersionAlert> VersionCheck::availabilityAlert(const fnd::Value& reply) {
    std::string message = textOrEmpty(reply, "msg");
    // Here "0" is the code that refuses, whereas the version reply is refused by every code except
    // "200".
    if (!reply.is_object() || textOrEmpty(reply, "code") != "0" || message.empty()) {
        return std::nullopt;
    }
    return refusalAlert(message, dictionaryOf(reply, "datas"));
}

std::optional<VersionAlert> VersionCheck::storeAlert(const fnd::Value& reply,
                                                     const std::optional<std::string>& currentVersion) {
    const fnd::Value* results = fnd::find(reply, "results");
    // The order matters: the first entry may be read only once the list is known to be a non-empty
    // array.
    if (!results || !results->is_array() || results->empty() || !(*results)[0].is_object()) {
        return std::nullopt;
    }
    const fnd::Value& app = (*results)[0];
    std::string storeVersion = textOrEmpty(app, "version");
    std::string trackViewUrl = textOrEmpty(app, "trackViewUrl");
    std::string name = textOrEmpty(app, "trackCensoredName");
    log::debug(kLogArea, "商店的版本是" + storeVersion);
    log::debug(kLogArea, "当前的版本是" + currentVersion.value_or("(null)"));
    // An equal or older store version gives no alert: "2.4" against "2.4" stops here, while "2.3"
    // against "2.4" goes on.
    if (compareVersions(currentVersion.value_or(""), storeVersion) >= 0) {
        return std::nullopt;
    }
    log::debug(kLogArea, "有新版本");
    VersionAlert alert;
    alert.title = "提醒";
    // The configured text replaces the whole sentence, name and version included. The fallback for
    // the name "Demo" and version 2.4 reads "Demo有2.4版本了".
    alert.message = settingTextOr("update_version_message_ios", name + "有" + storeVersion + "版本了");
    // The cancel button is added unconditionally, so an update found through the store is never
    // forced.
    alert.actions.push_back({settingTextOr("update_version_cancel_ios", "取消"),
                             VersionAlert::Style::Cancel,
                             VersionAlert::Effect::Close,
                             {}});
    alert.actions.push_back({settingTextOr("update_version_sure_ios", "确定"), VersionAlert::Style::Default,
                             VersionAlert::Effect::OpenUrl, trackViewUrl});
    return alert;
}

namespace testing {
void setAppStoreLookupUrl(std::string url) {
    std::lock_guard lock(g_lookupMutex);
    g_lookupOverride = std::move(url);
}
} // namespace testing

} // namespace portico

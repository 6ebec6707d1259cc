// The version and availability checks: the customer's server says whether a newer build exists,
// whether the update is forced, whether the application may still be used, and which style sheet
// and script the pages get; without a build number from the server the App Store lookup decides.
// The answers become alerts; closing the application goes through one animated exit.
//
// The root container and every web page container each own one VersionCheck and forward their
// operations to it; the object's window (from the WindowSource) presents the alerts and fades on
// exit. Both share the user-defaults flag "checkVersion" (reset at every start-up) and "cssDic".
//
// The App Store lookup address is configuration: PORTICO_APPSTORE_LOOKUP_URL, by default
// "https://itunes.apple.com/lookup".
//
// Threads: main queue only; requests run on workers and their replies come back on the main queue.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portico::ui {
class Window;
}

namespace portico {

// An alert the checks decided to show.
struct VersionAlert {
    enum class Style { Default, Cancel };
    enum class Effect { Close, OpenUrl, ExitApplication };
    struct Action {
        std::string title;
        Style style = Style::Default;
        Effect effect = Effect::Close;
        std::string url; // for OpenUrl
        bool operator==(const Action&) const = default;
    };

    std::optional<std::string> title;
    std::string message;
    std::vector<Action> actions;
    bool operator==(const VersionAlert&) const = default;
};

class VersionCheck : public std::enable_shared_from_this<VersionCheck> {
public:
    static constexpr const char* kCheckVersionKey = "checkVersion";

    // The window of the asking object, or nullptr when it is in none.
    using WindowSource = std::function<std::shared_ptr<ui::Window>()>;

    static std::shared_ptr<VersionCheck> create(WindowSource window);

    // The entry point: runs checkVersion().
    void checkVersionAndStoreVersion();
    // Posts the version-check form to "CheckVersionURL" and handles the reply.
    void checkVersion();
    // Posts to "CheckAppURL" and handles the reply; nothing while the flag "checkVersion" is set.
    void checkAppAvailable();
    void checkAppStoreVersion();
    // Starts the App Store lookup.
    void judgeAppVersion();
    // The App Store lookup reply.
    void connection(const std::string& didReceiveData);
    // Fades the window out while it slides up by its height (0.8 s), then ends the process.
    void exitApplication();
    // The same for a window (none: the process ends on the next turn of the main queue); the user
    // defaults are written first.
    static void exitApplicationFrom(const std::shared_ptr<ui::Window>& window);

    // --- The decisions, for the two copies and for tests ---

    // The six form fields of the version check.
    static fnd::Value versionFields();
    // The main address the server is told about (customerMainUrl()).
    static std::string mainUrl();
    // Dotted versions compared part by part as numbers ("1.10" > "1.9.1"); missing parts count 0.
    static int compareVersions(std::string_view a, std::string_view b);
    // The update alert of a version reply whose "code" is "200" and whose "v_no" is not 0.
    static std::optional<VersionAlert> updateAlert(const fnd::Value& reply,
                                                   const std::optional<std::string>& bundleVersion);
    // The alert of a version reply whose "code" is not "200".
    static std::optional<VersionAlert> versionFailureAlert(const fnd::Value& reply);
    // The alert of an availability reply.
    static std::optional<VersionAlert> availabilityAlert(const fnd::Value& reply);
    // The alert of an App Store lookup reply against the current version.
    static std::optional<VersionAlert> storeAlert(const fnd::Value& reply,
                                                  const std::optional<std::string>& currentVersion);

    static std::string appStoreLookupUrl();

    // Shows the alert through the window's root view controller (not when it already presents).
    void present(const VersionAlert& alert);

private:
    explicit VersionCheck(WindowSource window) : m_window(std::move(window)) {}
    void handleVersionReply(const std::optional<fnd::Value>& reply);
    void run(const VersionAlert::Action& action);

    WindowSource m_window;
};

namespace testing {
// Overrides the App Store lookup address ("" to go back to the configured one).
void setAppStoreLookupUrl(std::string url);
} // namespace testing

} // namespace portico

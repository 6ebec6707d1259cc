#include "gtk/DesktopServices.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace portico::gtk {

namespace {

struct LaunchRequest {
    std::function<void(bool)> done;
};

void launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<LaunchRequest> request(static_cast<LaunchRequest*>(data));
    g_autoptr(GError) error = nullptr;
    bool ok = g_app_info_launch_default_for_uri_finish(result, &error);
    if (!ok) {
        log::warn("DesktopServices", std::string("no application opened the address: ") +
                                         (error != nullptr ? error->message : "unknown error"));
    }
    if (request->done) {
        auto done = std::move(request->done);
        fnd::Scheduler::main().async([done = std::move(done), ok] { done(ok); });
    }
}

} // namespace

std::set<std::string> DesktopUrlOpener::defaultSchemes() {
    return {"http", "https", "mailto", "tel", "sms"};
}

DesktopUrlOpener::DesktopUrlOpener(std::set<std::string> allowedSchemes)
    : m_allowedSchemes(std::move(allowedSchemes)) {}

std::string DesktopUrlOpener::schemeOf(const std::string& url) {
    g_autofree char* scheme = g_uri_parse_scheme(url.c_str());
    if (scheme == nullptr) {
        return {};
    }
    std::string lower(scheme);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool DesktopUrlOpener::isAllowed(const std::string& url) const {
    if (url.find('\0') != std::string::npos) {
        return false;
    }
    std::string scheme = schemeOf(url);
    return !scheme.empty() && m_allowedSchemes.count(scheme) > 0;
}

bool DesktopUrlOpener::canOpenURL(const std::string& url) {
    if (!isAllowed(url)) {
        return false;
    }
    g_autoptr(GAppInfo) handler = g_app_info_get_default_for_uri_scheme(schemeOf(url).c_str());
    return handler != nullptr;
}

void DesktopUrlOpener::openURL(const std::string& url, std::function<void(bool)> done) {
    if (!isAllowed(url)) {
        log::warn("DesktopServices", "refused to open an address of scheme \"" + schemeOf(url) + "\"");
        if (done) {
            fnd::Scheduler::main().async([done = std::move(done)] { done(false); });
        }
        return;
    }
    auto request = std::make_unique<LaunchRequest>(LaunchRequest{std::move(done)});
    g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, launched, request.release());
}

void installDesktopServices(std::function<void(int)> quit) {
    auto& application = ui::Application::sharedApplication();
    application.setUrlOpener(std::make_shared<DesktopUrlOpener>());
    application.setTerminator(std::move(quit));
}

} // namespace portico::gtk

/*
 * Checks an address against the allowed schemes before the launcher sees it. Opening goes from the
 * caller to a worker, where the launcher runs, and the result comes back through answer() on the
 * main queue; a refusal takes the same way back.
 */
#include "platform/device/DesktopUrlOpener.h"

#include "platform/device/Launcher.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"

namespace portico::device {

namespace {

void answer(std::function<void(bool)> done, bool ok) {
    if (done) fnd::Scheduler::main().async([done = std::move(done), ok] { done(ok); });
}

} // namespace

std::set<std::string> DesktopUrlOpener::defaultSchemes() {
    return {"http", "https", "mailto", "tel", "sms"};
}

DesktopUrlOpener::DesktopUrlOpener(std::set<std::string> allowedSchemes)
    : m_allowedSchemes(std::move(allowedSchemes)) {}

std::string DesktopUrlOpener::allowedScheme(const std::string& url) const {
    const auto parsed = fnd::Url::parse(url);
    // An address that does not parse is treated like a forbidden scheme: both give the empty text.
    if (!parsed || !m_allowedSchemes.count(parsed->scheme)) return {};
    return parsed->scheme;
}

bool DesktopUrlOpener::canOpenURL(const std::string& url) {
    const std::string scheme = allowedScheme(url);
    return !scheme.empty() && Launcher::shared().hasDefaultHandler(scheme);
}

void DesktopUrlOpener::openURL(const std::string& url, std::function<void(bool)> done) {
    if (allowedScheme(url).empty()) {
        log::warn("DesktopUrlOpener", "refused to open an address of a scheme that is not allowed");
        return answer(std::move(done), false);
    }
    // The address is copied because the caller's string may be gone when the worker runs; mutable
    // lets done be moved on.
    fnd::Scheduler::main().global([url, done = std::move(done)]() mutable {
        const bool ok = Launcher::shared().openDefault(url);
        if (!ok) log::warn("DesktopUrlOpener", "no application opened the address");
        answer(std::move(done), ok);
    });
}

} // namespace portico::device

/*
 * Brings the stored block list up to date. getADHost() asks the maker service for the current
 * version and address, compares the version with the one in the user defaults, and has download()
 * fetch the list on a worker only when they differ. The version is stored after the list has been
 * written, so a failed attempt is tried again at the next check. Outcomes go through finish(),
 * which reports them on the main queue.
 */
#include "core/AdBlockList.h"

#include "core/DataRequest.h"
#include "core/MakerService.h"
#include "core/helpers/StringHelpers.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/net/HttpClient.h"

#include <cctype>

namespace portico {

namespace {

bool isHttpAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        const std::string p(prefix);
        if (url.size() <= p.size()) return false;
        // Only the address is lowered, as the prefixes are lower case already. The cast is needed
        // because tolower is undefined for negative char values.
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

void finish(const std::function<void(AdBlockList::Outcome)>& done, AdBlockList::Outcome outcome) {
    // The callback is optional; without one the outcome is dropped.
    if (done) fnd::Scheduler::main().async([done, outcome] { done(outcome); });
}

void download(const std::string& url, const std::string& version,
              std::function<void(AdBlockList::Outcome)> done) {
    net::HttpRequest request;
    request.url = url;
    const net::HttpOperation operation = net::HttpClient::shared().perform(request);
    // A body that is not valid UTF-8 counts as a failed download, so it cannot replace the stored
    // list.
    if (operation.error || !operation.response.isSuccess() || !fnd::isValidUTF8(operation.response.body)) {
        log::info("adblock", "block list download failed; keeping the stored list");
        return finish(done, AdBlockList::Outcome::Failed);
    }
    const auto written = fnd::writeFileAtomically(AdBlockList::listPath(), operation.response.body);
    if (!written) {
        log::warn("adblock", "block list could not be written: " + written.error().message);
        return finish(done, AdBlockList::Outcome::Failed);
    }
    // Reached only after a successful write. Stored earlier, the version would make the next check
    // answer SameVersion for a list that was never saved.
    fnd::UserDefaults::standardUserDefaults().setObject(AdBlockList::kVersionKey, version);
    finish(done, AdBlockList::Outcome::Updated);
}

} // namespace

std::string AdBlockList::listPath() {
    return fnd::joinPath(fnd::Paths::documents(), kFileName);
}

void AdBlockList::getADHost(std::function<void(Outcome)> done) {
    std::string host = MakerService::serviceHost();
    if (!isHttpAddress(host)) {
        log::debug("adblock", "no maker service configured; block list check skipped");
        return finish(done, Outcome::Failed);
    }
    // Slashes at the end go before kPath is added: "host//" becomes "host".
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    DataRequest request;
    request.PostForUrl(
        host + kPath, fnd::Value(),
        [done](DataRequest::Operation, const std::optional<fnd::Value>& answer) {
            // An answer without a "code", or with one other than 200, ends as Failed before "data"
            // is read.
            const fnd::Value* code = answer ? fnd::find(*answer, "code") : nullptr;
            if (!code || fnd::intValue(*code) != 200) return finish(done, Outcome::Failed);
            const fnd::Value* data = fnd::find(*answer, "data");
            const auto version = data ? fnd::textOf(*data, "vno") : std::nullopt;
            const auto url = data ? fnd::textOf(*data, "url") : std::nullopt;
            // A missing version reads as "(null)" on both sides, as the texts are compared.
            const std::string remote = version.value_or("(null)");
            const auto stored = fnd::UserDefaults::standardUserDefaults().stringForKey(kVersionKey);
            // Compared as text, so "7" and "7.0" differ and lead to a download. With nothing
            // stored yet, the check goes on even when the remote text is "(null)".
            if (stored && *stored == remote) return finish(done, Outcome::SameVersion);
            // Checked after the version, so a missing or refused address does not matter while the
            // list is current.
            if (!url || !isHttpAddress(*url)) {
                log::info("adblock", "block list address refused (not http or https)");
                return finish(done, Outcome::Failed);
            }
            // The address and version are copied into the task, since the answer they come from
            // may be gone when it runs.
            fnd::Scheduler::main().global(
                [address = *url, remote, done] { download(address, remote, done); });
        },
        [done](DataRequest::Operation, const fnd::Error&) { finish(done, Outcome::Failed); });
}

} // namespace portico

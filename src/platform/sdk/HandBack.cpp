/*
 * Matches an incoming address to a request made earlier. open() records a nonce with its kind,
 * address() writes both into a link, and take() parses the link and removes the record. The map of
 * open requests belongs to each registry, while one lock serves them all.
 */
#include "platform/sdk/HandBack.h"

#include "platform/foundation/Url.h"
#include "platform/sdk/SdkScript.h"

#include <mutex>

namespace portico::sdk {

namespace {
std::mutex g_lock;

std::map<std::string, std::string> queryValues(const std::string& query) {
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    // For "a=1&b=2" the pairs start at 0 and 4, and the last sets start to 8, past the size of 7.
    // An empty query makes one pass, whose pair has no '=' and is dropped.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            auto key = fnd::percentDecode(pair.substr(0, eq));
            auto value = fnd::percentDecode(pair.substr(eq + 1));
            // A pair that fails to decode is skipped without rejecting the rest; a repeated key
            // keeps its last value.
            if (key && value) values[*key] = *value;
        }
        start = end + 1;
    }
    return values;
}
} // namespace

std::string HandBackRegistry::open(const std::string& kind) {
    std::string nonce = randomNonce();
    // Registering an empty nonce would let an address with a bare "nonce=" be taken.
    if (nonce.empty()) return {};
    std::lock_guard lock(g_lock);
    m_outstanding[nonce] = kind;
    return nonce;
}

std::string HandBackRegistry::address(const std::string& scheme, const std::string& kind,
                                      const std::string& nonce,
                                      const std::map<std::string, std::string>& values) {
    std::string url = scheme + "://" + kind + "?nonce=" + nonce;
    for (const auto& [key, value] : values)
        url += "&" + fnd::percentEncode(key, fnd::kUrlUnreserved) + "=" +
               fnd::percentEncode(value, fnd::kUrlUnreserved);
    return url;
}

std::optional<HandBack> HandBackRegistry::take(const std::string& url, const std::string& scheme) {
    const std::string prefix = scheme + "://";
    if (scheme.empty() || url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string rest = url.substr(prefix.size());
    const std::size_t question = rest.find('?');
    if (question == std::string::npos) return std::nullopt;
    HandBack handBack{rest.substr(0, question), queryValues(rest.substr(question + 1))};
    auto nonce = handBack.values.find("nonce");
    if (nonce == handBack.values.end()) return std::nullopt;
    // Find and erase share one hold of the lock, so two threads can't both spend the same nonce.
    std::lock_guard lock(g_lock);
    auto outstanding = m_outstanding.find(nonce->second);
    // On a wrong kind the nonce stays outstanding, so its own hand-back can still be taken.
    if (outstanding == m_outstanding.end() || outstanding->second != handBack.kind) return std::nullopt;
    m_outstanding.erase(outstanding);
    handBack.values.erase("nonce");
    return handBack;
}

void HandBackRegistry::clear() {
    std::lock_guard lock(g_lock);
    m_outstanding.clear();
}

} // namespace portico::sdk

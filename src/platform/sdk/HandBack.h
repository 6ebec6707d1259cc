// The addresses by which the social client stand-ins hand a response back to the application, in
// the way the real clients return to it: "<scheme>://<kind>?nonce=<n>&key=value...". Each request
// gets a fresh nonce, kept as outstanding until its hand-back is taken once; an address with an
// unknown, spent or missing nonce is not a hand-back.
//
// Threads: any thread (locked).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace portico::sdk {

struct HandBack {
    std::string kind;
    std::map<std::string, std::string> values;
};

class HandBackRegistry {
public:
    // Registers a new outstanding request of the client; its nonce, or empty when none could be made.
    std::string open(const std::string& kind);
    // The address that hands the values back under the scheme with the nonce.
    static std::string address(const std::string& scheme, const std::string& kind, const std::string& nonce,
                               const std::map<std::string, std::string>& values);
    // Takes the hand-back when the address has the scheme and carries an outstanding nonce of that
    // kind; the nonce is spent. Nothing otherwise.
    std::optional<HandBack> take(const std::string& url, const std::string& scheme);
    void clear();

private:
    std::map<std::string, std::string> m_outstanding; // nonce → kind
};

} // namespace portico::sdk

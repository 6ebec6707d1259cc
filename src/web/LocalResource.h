// Local resource replacement: the bundle's replacement map ("LocalResource/replace.txt", one JSON
// object from address tails to files in the bundle folder "LocalResource"), the wildcard match of
// a tail, and the bundle file that stands in for an address.
//
// The tail of an address is what follows its host: ":" and the port when there is one, then path,
// query and fragment, taken from the parsed address. Only addresses of the customer's hosts are
// replaced, and a file that would lie outside the folder "LocalResource" is never served.
//
// Threads: any (no shared state).
#pragma once

#include "platform/foundation/Bundle.h"
#include "settings/CustomerSitePolicy.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portico {

// "*" any run of characters, "?" exactly one character; the whole text must match; case-sensitive.
// Characters are compared as UTF-8 code points.
bool wildcardMatch(std::string_view pattern, std::string_view text);

class LocalResourceMap {
public:
    static constexpr const char* kFolder = CustomerSitePolicy::kLocalResourceFolder;
    static constexpr const char* kMapName = "LocalResource/replace.txt";
    static constexpr const char* kLoadFailKey = "loadFail";

    // The map of a bundle; std::nullopt when the file is missing, unreadable or not a JSON object.
    static std::optional<LocalResourceMap> read(const fnd::Bundle& bundle);
    // The map of a JSON object text of texts; entries whose value is not a text are left out.
    static std::optional<LocalResourceMap> parse(std::string_view json);

    // All keys and all values, in the parsed object's order.
    const std::vector<std::string>& keys() const { return m_keys; }
    const std::vector<std::string>& values() const { return m_values; }

    // The index of the first key whose pattern matches the whole tail.
    std::optional<std::size_t> isContainsWithURL(std::string_view tail) const;
    // The (pattern, local address) pairs, in map order, of the keys whose files exist inside the
    // bundle folder "LocalResource": what the engine needs to route requests.
    std::vector<std::pair<std::string, std::string>> routes(const fnd::Bundle& bundle) const;
    // The value of the key equal to the tail, for tails that contain ".html" (whole-page replacement).
    std::optional<std::string> pageForTail(std::string_view tail) const;

private:
    std::vector<std::string> m_keys;
    std::vector<std::string> m_values;
};

// The bundle file that stands in for an address: std::nullopt unless the address is http(s) of one
// of the customer's hosts, a key matches its tail (wildcards, or equality for whole pages), and the
// named file exists inside the bundle folder "LocalResource".
enum class ReplacementMatch { Wildcard, WholePage };
std::optional<std::string> replacementFileForUrl(const LocalResourceMap& map, std::string_view url,
                                                 const CustomerSitePolicy& hosts, const fnd::Bundle& bundle,
                                                 ReplacementMatch match);

// The address under which the application serves a file of the bundle folder "LocalResource"
// (relativePath: the path below that folder), and back: the file of such an address, checked to lie
// inside the folder; std::nullopt for anything else.
std::string localResourceUrl(std::string_view relativePath);
std::optional<std::string> localResourceFileForUrl(std::string_view url, const fnd::Bundle& bundle);

// The MIME type of a file name by its extension ("application/octet-stream" when unknown).
std::string mimeTypeForPath(std::string_view path);

} // namespace portico

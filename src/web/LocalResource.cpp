/*
 * Finds the bundle file that stands in for a web address and translates between such files and
 * their local addresses. replacementFileForUrl goes from the parsed address through the host check
 * and the key lookup to the file check, while routes gives out the same map as patterns with local
 * addresses. The map is two parallel vectors that parse fills together, so an index found among
 * the keys is valid among the values too. Paths from the map and paths from addresses both pass
 * through fileInFolder, which decides whether they name a file below the folder.
 */
#include "web/LocalResource.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cctype>

namespace portico {

namespace {

// Splits UTF-8 text into characters (the bytes of a broken sequence count one by one).
std::vector<std::string_view> codePoints(std::string_view text) {
    // The views point into the caller's text, so that text must outlive the result.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = fnd::decodeUTF8(text, i).length;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// The fixed host of local addresses: localResourceUrl writes it and localResourceFileForUrl
// demands it, so both must use this one constant.
constexpr const char* kResourceHost = "bundle";

// The file of a relative path below the bundle's "LocalResource" folder, when it exists there.
std::optional<std::string> fileInFolder(const fnd::Bundle& bundle, std::string_view relativePath) {
    // Percent decoding can turn "%00" into a NUL byte, at which a C-string file call would end the
    // path early.
    if (relativePath.empty() || relativePath.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string folder = fnd::joinPath(bundle.path(), LocalResourceMap::kFolder);
    std::string relative(relativePath);
    // The path of a parsed address starts with "/", while map values may or may not; both forms
    // name the same file.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    const std::string path = fnd::joinPath(folder, relative);
    // The containment test comes first, so the two calls after it are not asked about a path
    // outside the folder. Directories are refused because callers read the result as a file.
    if (!fnd::isPathInside(folder, path) || !fnd::fileExists(path) || fnd::isDirectory(path))
        return std::nullopt;
    return path;
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view text) {
    const auto p = codePoints(pattern);
    const auto t = codePoints(text);
    std::size_t pi = 0, ti = 0;
    std::optional<std::size_t> star;
    std::size_t starText = 0;
    while (ti < t.size()) {
        // Testing for "*" before equality keeps it a wildcard even where the text itself holds a
        // "*". The star first takes no characters; its place and the text position are kept for a
        // retry.
        if (pi < p.size() && p[pi] == "*") {
            star = pi++;
            starText = ti;
        } else if (pi < p.size() && (p[pi] == "?" || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (star) {
            // On a mismatch the latest star takes one more character and matching resumes right
            // after it. For "*.js" against "a.jsx.js" the first ".js" fits but "x" is left over,
            // so the star grows until it covers "a.jsx". Going back to the latest star is enough,
            // since an earlier one could gain nothing by growing.
            pi = *star + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty run, so "/a*" accepts "/a"; any other leftover means
    // the text was too short.
    while (pi < p.size() && p[pi] == "*")
        ++pi;
    return pi == p.size();
}

std::optional<LocalResourceMap> LocalResourceMap::parse(std::string_view json) {
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing.
    auto parsed = fnd::Value::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    LocalResourceMap map;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (!it.value().is_string()) continue;
        map.m_keys.push_back(it.key());
        map.m_values.push_back(it.value().get<std::string>());
    }
    return map;
}

std::optional<LocalResourceMap> LocalResourceMap::read(const fnd::Bundle& bundle) {
    auto path = bundle.pathForResource(kMapName);
    if (!path) return std::nullopt;
    auto bytes = fnd::readFile(*path);
    if (!bytes.ok()) return std::nullopt;
    return parse(*bytes);
}

std::optional<std::size_t> LocalResourceMap::isContainsWithURL(std::string_view tail) const {
    // The first match wins, so a broad pattern hides later ones. The "loadFail" entry is not an
    // address pattern and is passed over.
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] != kLoadFailKey && wildcardMatch(m_keys[i], tail)) return i;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> LocalResourceMap::routes(const fnd::Bundle& bundle) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        // Unlike the lookup for a single address, a key whose file is missing is dropped here, so
        // a later matching pattern can still take effect.
        if (m_keys[i] == kLoadFailKey || !fileInFolder(bundle, m_values[i])) continue;
        std::string relative = m_values[i];
        while (!relative.empty() && relative.front() == '/')
            relative.erase(relative.begin());
        out.emplace_back(m_keys[i], localResourceUrl(relative));
    }
    return out;
}

std::optional<std::string> LocalResourceMap::pageForTail(std::string_view tail) const {
    if (tail.find(".html") == std::string_view::npos) return std::nullopt;
    // Equality covers the query and fragment too: the key "/a.html" does not answer for the tail
    // "/a.html?x=1".
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == tail) return m_values[i];
    return std::nullopt;
}

std::optional<std::string> replacementFileForUrl(const LocalResourceMap& map, std::string_view url,
                                                 const CustomerSitePolicy& hosts, const fnd::Bundle& bundle,
                                                 ReplacementMatch match) {
    auto parsed = fnd::Url::parse(url);
    if (!parsed || !parsed->isHttp()) return std::nullopt;
    if (!hosts.allowsHost(parsed->host)) return std::nullopt;
    // Keys are written against the address as the page or the settings wrote it.
    const std::string& tail = parsed->tailAsWritten;
    std::optional<std::string> value;
    if (match == ReplacementMatch::WholePage) {
        value = map.pageForTail(tail);
    } else if (auto index = map.isContainsWithURL(tail)) {
        value = map.values()[*index];
    }
    if (!value) return std::nullopt;
    // If the matched key names a missing file the result is empty; later keys are not tried.
    return fileInFolder(bundle, *value);
}

std::string localResourceUrl(std::string_view relativePath) {
    while (!relativePath.empty() && relativePath.front() == '/')
        relativePath.remove_prefix(1);
    return std::string(CustomerSitePolicy::kLocalResourceScheme) + "://" + kResourceHost + "/" +
           fnd::percentEncode(relativePath, fnd::kUrlPathAllowed);
}

std::optional<std::string> localResourceFileForUrl(std::string_view url, const fnd::Bundle& bundle) {
    auto parsed = fnd::Url::parse(url);
    // A port of -1 means the address names none, so "bundle:80" is refused as a different origin.
    if (!parsed || parsed->scheme != CustomerSitePolicy::kLocalResourceScheme ||
        parsed->host != kResourceHost || parsed->port != -1)
        return std::nullopt;
    // Decoding comes before the folder check, so an escaped ".." is judged in its decoded form.
    return fileInFolder(bundle, fnd::percentDecodeLeniently(parsed->path));
}

std::string mimeTypeForPath(std::string_view path) {
    static const std::vector<std::pair<const char*, const char*>> types = {
        {".html", "text/html"},     {".htm", "text/html"},         {".css", "text/css"},
        {".js", "text/javascript"}, {".json", "application/json"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
        {".svg", "image/svg+xml"},  {".webp", "image/webp"},       {".ico", "image/x-icon"},
        {".txt", "text/plain"},     {".woff", "font/woff"},        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},       {".mp4", "video/mp4"},         {".mp3", "audio/mpeg"},
    };
    std::string lower(path);
    // Lower-casing makes "LOGO.PNG" an "image/png". The unsigned char parameter matters because
    // std::tolower is undefined for negative values, which UTF-8 bytes can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const auto& [ext, type] : types)
        if (lower.ends_with(ext)) return type;
    return "application/octet-stream";
}

} // namespace portico

/*
 * Looks up URL schemes in the main bundle's info dictionary, finding an entry of CFBundleURLTypes
 * by its CFBundleURLName. The getters share that one lookup; some then cut a fixed prefix and
 * blanks from the scheme and turn one fixed value into a missing or empty result. Nothing is
 * cached, so each call walks the dictionary again.
 */
#include "app/ReadUrlScheme.h"

#include "platform/foundation/Bundle.h"

namespace portico {

namespace {

std::string removeAll(std::string text, std::string_view part) {
    // An empty part would match at once without shortening the text, and the loop would never end.
    if (part.empty()) return text;
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos))
        text.erase(pos, part.size());
    return text;
}

std::string removeBlanks(std::string text) {
    return removeAll(std::move(text), " ");
}

} // namespace

// The first entry with this name and a non-empty scheme list decides. A namesake with a missing or
// empty list is passed over, but one whose first scheme is not a string ends the search.
std::optional<std::string> ReadUrlScheme::schemeInInfo(const fnd::Value& info, std::string_view name) {
    const fnd::Value* types = fnd::find(info, "CFBundleURLTypes");
    if (!types || !types->is_array()) return std::nullopt;
    for (const fnd::Value& type : *types) {
        const fnd::Value* typeName = fnd::find(type, "CFBundleURLName");
        if (!typeName || !typeName->is_string() || typeName->get_ref<const std::string&>() != name) continue;
        const fnd::Value* schemes = fnd::find(type, "CFBundleURLSchemes");
        if (!schemes || !schemes->is_array() || schemes->empty()) continue;
        const fnd::Value& first = schemes->front();
        if (!first.is_string()) return std::nullopt;
        return first.get<std::string>();
    }
    return std::nullopt;
}

std::optional<std::string> ReadUrlScheme::ReadUrlSchemeWithName(std::string_view name) {
    return schemeInInfo(fnd::Bundle::main().infoDictionary(), name);
}

std::optional<std::string> ReadUrlScheme::getQQID() {
    auto scheme = ReadUrlSchemeWithName("tencentId");
    if (!scheme) return std::nullopt;
    // "tencent123" gives "123"; "tencent0" gives "0", which counts as no id.
    std::string id = removeBlanks(removeAll(*scheme, "tencent"));
    if (id == "0") return std::nullopt;
    return id;
}

std::optional<std::string> ReadUrlScheme::getWBID() {
    auto scheme = ReadUrlSchemeWithName("weiboId");
    if (!scheme) return std::nullopt;
    std::string id = removeBlanks(removeAll(*scheme, "wb"));
    if (id == "0") return std::nullopt;
    return id;
}

std::optional<std::string> ReadUrlScheme::getWXID() {
    auto scheme = ReadUrlSchemeWithName("wxId");
    if (!scheme) return std::nullopt;
    std::string id = removeBlanks(*scheme);
    if (id == "WX") return std::nullopt;
    return id;
}

std::optional<std::string> ReadUrlScheme::getQZMUrlScheme() {
    return ReadUrlSchemeWithName("QZMUrlScheme");
}

std::optional<std::string> ReadUrlScheme::getBundleUrlScheme() {
    return ReadUrlSchemeWithName("BundleUrlScheme");
}

std::optional<std::string> ReadUrlScheme::getmyUrlScheme() {
    auto scheme = ReadUrlSchemeWithName("H5WXPayScheme");
    if (!scheme) return std::nullopt;
    std::string id = removeBlanks(*scheme);
    // An empty string, not std::nullopt, so a caller can tell this value from a missing entry.
    if (id == "QZMWEBWXPayScheme") return std::string();
    return id;
}

} // namespace portico

/*
 * Finds URL schemes in the main bundle's information dictionary by the name of their type entry,
 * and derives identifiers from some of them. schemeInInfo() does the search on any dictionary;
 * ReadUrlSchemeWithName() applies it to the main bundle. The getters return that scheme as it is
 * or strip it to an identifier first.
 */
#include "core/ReadUrlScheme.h"

#include "platform/foundation/Bundle.h"

namespace portico {

namespace {

std::string removeAll(std::string text, std::string_view part) {
    // An empty part matches everywhere and erases nothing, so the loop would never end. getWXID()
    // passes such a prefix.
    if (part.empty()) return text;
    // The search goes on from the place of the cut, so a match formed across it is kept: removing
    // "wb" from "wwbb" leaves "wb".
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos))
        text.erase(pos, part.size());
    return text;
}

std::string removeBlanks(std::string text) {
    return removeAll(std::move(text), " ");
}

// The scheme registered under name without prefix and blanks; nothing when there is none or when it
// is still the placeholder.
std::optional<std::string> idInScheme(std::string_view name, std::string_view prefix,
                                      std::string_view placeholder) {
    auto scheme = ReadUrlScheme::ReadUrlSchemeWithName(name);
    if (!scheme) return std::nullopt;
    std::string id = removeBlanks(removeAll(*scheme, prefix));
    // Compared after stripping: with prefix "tencent" and placeholder "0", "tencent0" becomes "0"
    // and gives nothing, while "tencent12" gives "12".
    if (id == placeholder) return std::nullopt;
    return id;
}

} // namespace

std::optional<std::string> ReadUrlScheme::schemeInInfo(const fnd::Value& info, std::string_view name) {
    const fnd::Value* types = fnd::find(info, "CFBundleURLTypes");
    if (!types || !types->is_array()) return std::nullopt;
    for (const fnd::Value& type : *types) {
        const fnd::Value* typeName = fnd::find(type, "CFBundleURLName");
        if (!typeName || !typeName->is_string() || typeName->get_ref<const std::string&>() != name) continue;
        const fnd::Value* schemes = fnd::find(type, "CFBundleURLSchemes");
        // An entry with the right name but no schemes is passed over, and a later one of the same
        // name may still answer. A first scheme that is not a text ends the search instead.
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
    return idInScheme("tencentId", "tencent", "0");
}

std::optional<std::string> ReadUrlScheme::getWBID() {
    return idInScheme("weiboId", "wb", "0");
}

std::optional<std::string> ReadUrlScheme::getWXID() {
    return idInScheme("wxId", "", "WX");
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
    // The placeholder gives an empty text here, not nothing as in idInScheme(), so a caller can
    // tell it from a missing entry.
    if (id == "QZMWEBWXPayScheme") return std::string();
    return id;
}

} // namespace portico

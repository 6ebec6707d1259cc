// A bundle is a folder of resources with an Info.plist. Bundle::main() is the customer's bundle
// (set at start-up from --bundle, and by tests). A Bundle is immutable once made, so any thread may
// read it; setMain() belongs to start-up and tests.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

class Bundle {
public:
    // Reads path/Info.plist when there is one (otherwise the info dictionary is empty).
    explicit Bundle(std::string path);

    // The installed main bundle; the current folder until setMain() is called.
    static const Bundle& main();
    static void setMain(const std::string& path);
    static void resetMain(); // back to the default (tests)

    const std::string& path() const { return m_path; }

    // The file "name.type" (or "name" when type is empty, or when name already ends in ".type") in
    // the bundle, when it exists. A name that would lead outside the folder finds nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type = {}) const;

    const Value& infoDictionary() const { return m_info; }
    // The entry, or nullptr when absent or null.
    const Value* objectForInfoDictionaryKey(std::string_view key) const;
    // "CFBundleIdentifier", or "" when the Info.plist has none.
    std::string bundleIdentifier() const;
    // The name users see: "CFBundleDisplayName", else "CFBundleName"; "" when neither is a text.
    std::string displayName() const;

private:
    std::string m_path;
    Value m_info;
};

} // namespace portico::fnd

/*
 * Builds demo settings for tests by rewriting parsed plist values, then enciphers them into a
 * bundle copied to a folder. onServer works through nested values recursively and leaves its input
 * untouched. The bundle writer goes step by step and returns an error at the first failure, so a
 * failed call can leave a partly filled folder behind.
 */
#include "helpers/gtk/DemoSettings.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "settings/SettingsCipher.h"

#include <filesystem>

namespace portico::testing {

fnd::Value onServer(const fnd::Value& value, const std::string& base) {
    static const std::string kDemo = "http://127.0.0.1:8787";
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if (text.rfind(kDemo, 0) == 0) text = base + text.substr(kDemo.size());
        return text;
    }
    fnd::Value out = value;
    if (value.is_object() || value.is_array())
        for (auto& element : out)
            element = onServer(element, base);
    return out;
}

fnd::Value withoutLaunchCovers(fnd::Value settings) {
    // A key the settings lack is added as "0", so the result doesn't depend on defaults.
    for (const char* key :
         {"isRemoveLaunchImg", "isOpenPrivacyStatement", "is_adve", "isFloatMenu", "is_guid_images"})
        settings[key] = "0";
    return settings;
}

fnd::Status writeDemoBundleWithoutLaunchCovers(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path demo = fs::path(PORTICO_BINARY_DIR) / "bundles" / "demo";
    std::error_code ec;
    fs::copy(demo, folder, fs::copy_options::recursive, ec);
    if (ec) return fnd::Error{"demo", 0, "copying the demo bundle failed: " + ec.message()};
    auto settings = fnd::plist::parseFile(std::string(PORTICO_SOURCE_DIR) + "/examples/demo/settings.plist");
    if (!settings.ok() || !settings->is_object())
        return fnd::Error{"demo", 0, "the demo settings did not load"};
    // The key comes from the copied bundle, so the copy has to be made first.
    const auto key = SettingsCipher::keyFromFile((fs::path(folder) / "settings.key").string());
    if (!key) return fnd::Error{"demo", 0, "the demo bundle has no key"};
    const auto enciphered = SettingsCipher::crypt(fnd::plist::toXml(withoutLaunchCovers(*settings)),
                                                  SettingsCipher::kEncrypt, *key);
    if (!enciphered) return fnd::Error{"demo", 0, "enciphering the settings failed"};
    return fnd::writeFileAtomically((fs::path(folder) / "Setting.txt").string(), *enciphered + "\n");
}

} // namespace portico::testing

/*
 * Reads dictionary values with a fallback for a missing key or the wrong kind, and keeps
 * dictionaries as property lists on disk. The readers return copies, so a caller holds no pointer
 * into the dictionary. writeDic and readDicFromFile build their path with the same helper, so a
 * name used for writing finds the same file again.
 */
#include "core/helpers/DictionaryHelpers.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"

#include <optional>

namespace portico {

namespace {

// Searches depth first through lists and dictionaries and stops at the first null, so one null at
// any depth makes writeDic refuse the whole dictionary.
bool holdsNull(const fnd::Value& value) {
    if (value.is_null()) return true;
    if (value.is_structured())
        for (const auto& item : value)
            if (holdsNull(item)) return true;
    return false;
}

std::optional<std::string> documentsFile(std::string_view name) {
    auto base = fnd::safeBaseName(name);
    if (!base) return std::nullopt;
    return fnd::joinPath(fnd::Paths::documents(), *base);
}

} // namespace

// {"a": null, "b": {"c": null}} becomes {"a": "", "b": {"c": null}}; writeDic would still refuse
// that result because of the inner null.
fnd::Value deleteNull(const fnd::Value& dict) {
    fnd::Value result = fnd::Value::object();
    if (!dict.is_object()) return result;
    for (auto it = dict.begin(); it != dict.end(); ++it)
        result[it.key()] = it->is_null() ? fnd::Value("") : *it;
    return result;
}

fnd::Value objectForKey_qzm(const fnd::Value& dict, std::string_view key, ValueClass valueClass) {
    const fnd::Value* value = fnd::find(dict, key);
    if (!value) return nullptr;
    switch (valueClass) {
    case ValueClass::Array:
        // Lets callers loop over the result whether the server sent a list or a single item: "x"
        // comes back as ["x"].
        return value->is_array() ? *value : fnd::Value::array({*value});
    case ValueClass::String:
        return value->is_string() ? *value : fnd::Value();
    case ValueClass::Number:
        return value->is_number() || value->is_boolean() ? *value : fnd::Value();
    case ValueClass::Dictionary:
        return value->is_object() ? *value : fnd::Value();
    }
    return nullptr;
}

bool answerSucceeded(const std::optional<fnd::Value>& answer) {
    if (!answer || !answer->is_object()) return false;
    const fnd::Value* code = fnd::find(*answer, "code");
    if (!code) return false;
    if (code->is_string()) return code->get<std::string>() == "200";
    // Compared as a double, so 200 and 200.0 both pass; the text form above must match exactly,
    // and "200.0" fails.
    return code->is_number() && code->get<double>() == 200;
}

std::string stringForKey_qzm(const fnd::Value& dict, std::string_view key) {
    const fnd::Value* value = fnd::find(dict, key);
    if (value && value->is_string()) return value->get<std::string>();
    return {};
}

void writeDic(const fnd::Value& dict, std::string_view name) {
    if (!dict.is_object() || holdsNull(dict)) return;
    auto path = documentsFile(name);
    if (!path) return;
    (void)fnd::plist::writeXmlFile(*path, dict);
}

fnd::Value readDicFromFile(std::string_view name) {
    auto path = documentsFile(name);
    if (!path) return nullptr;
    auto parsed = fnd::plist::parseFile(*path);
    if (!parsed || !parsed->is_object()) return nullptr;
    return std::move(parsed.value());
}

} // namespace portico

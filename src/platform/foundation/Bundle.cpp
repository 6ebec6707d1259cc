/*
 * Reads a bundle's Info.plist once, in the constructor, and answers the dictionary lookups from
 * that copy, while resource lookups go to the disk on each call. One process-wide slot under a
 * mutex holds the main bundle: main() fills it on demand, setMain() swaps in another and
 * resetMain() empties it. The last two move the old bundle to a list that is not cleared, so
 * references handed out by main() stay valid.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

#include <mutex>
#include <vector>

namespace portico::fnd {

namespace {

struct MainBundle {
    std::mutex mutex;
    std::shared_ptr<const Bundle> current;
    // Bundles replaced by setMain() stay alive: callers may still hold references to them.
    std::vector<std::shared_ptr<const Bundle>> retired;
};

MainBundle& mainBundle() {
    static MainBundle state;
    return state;
}

bool hasSuffix(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

Bundle::Bundle(std::string path) : m_path(std::move(path)), m_info(Value::object()) {
    // "/a/b//" becomes "/a/b"; the size check keeps a lone "/" from turning into an empty path.
    while (m_path.size() > 1 && m_path.back() == '/')
        m_path.pop_back();
    std::string infoPath = joinPath(m_path, "Info.plist");
    if (!fileExists(infoPath)) return;
    auto parsed = plist::parseFile(infoPath);
    if (parsed && parsed->is_object())
        m_info = std::move(*parsed);
    else
        log::warn("bundle", "Info.plist is not a readable dictionary");
}

const Bundle& Bundle::main() {
    auto& state = mainBundle();
    std::lock_guard lock(state.mutex);
    if (!state.current) state.current = std::make_shared<const Bundle>(".");
    return *state.current;
}

void Bundle::setMain(const std::string& path) {
    // Built before the lock is taken, so callers of main() do not wait while the Info.plist is
    // read.
    auto bundle = std::make_shared<const Bundle>(path);
    auto& state = mainBundle();
    std::lock_guard lock(state.mutex);
    if (state.current) state.retired.push_back(std::move(state.current));
    state.current = std::move(bundle);
}

void Bundle::resetMain() {
    auto& state = mainBundle();
    std::lock_guard lock(state.mutex);
    if (state.current) state.retired.push_back(std::move(state.current));
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    if (name.empty() || name.find('\0') != std::string_view::npos ||
        type.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string file(name);
    if (!type.empty()) {
        // Types "png" and ".png" both give ".png", so "icon" becomes "icon.png" while "icon.png"
        // stays as it is.
        std::string ext = "." + std::string(type.front() == '.' ? type.substr(1) : type);
        if (!hasSuffix(file, ext)) file += ext;
    }
    std::string full = joinPath(m_path, file);
    // The name may hold ".." or pass through a symbolic link, so a file that exists must also
    // resolve to a place inside the bundle.
    if (!fileExists(full) || !isPathInside(m_path, full)) return std::nullopt;
    return full;
}

const Value* Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    return find(m_info, key);
}

std::string Bundle::bundleIdentifier() const {
    const Value* id = find(m_info, "CFBundleIdentifier");
    return id && id->is_string() ? id->get<std::string>() : std::string();
}

std::string Bundle::displayName() const {
    // An entry that is empty or not a text counts as missing, so the next key gets its turn.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        const Value* name = find(m_info, key);
        if (name && name->is_string() && !name->get<std::string>().empty()) return name->get<std::string>();
    }
    return {};
}

} // namespace portico::fnd

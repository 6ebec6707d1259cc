#include "platform/sdk/FaceModuleLoader.h"

#include "platform/foundation/Log.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace portico::sdk {

namespace {

constexpr const char* kFileName = "portico-face.so";
constexpr const char* kNoFace = "; no face will be found";

// One try: the table, or nullptr and why.
const PorticoFaceModule* open(const std::string& path, std::string& why) {
    // Local: OpenCV's and dlib's symbols stay the module's own. Never closed: what it hands out (its
    // tables, its models' threads) lives until the process ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? error : "it could not be opened";
        return nullptr;
    }
    const auto entry = reinterpret_cast<PorticoFaceModuleEntry>(dlsym(handle, PORTICO_FACE_MODULE_ENTRY));
    const PorticoFaceModule* table = entry ? entry() : nullptr;
    if (!table) {
        why = path + " is no face module";
        return nullptr;
    }
    if (table->version != PORTICO_FACE_MODULE_VERSION) {
        why = path + " is of version " + std::to_string(table->version) + ", this program needs " +
              std::to_string(PORTICO_FACE_MODULE_VERSION);
        return nullptr;
    }
    return table;
}

const PorticoFaceModule* find() {
    const std::vector<std::string> candidates = faceModuleCandidates();
    std::string why = "there is none at";
    for (const auto& path : candidates)
        why += " " + path;
    for (const auto& path : candidates) {
        std::error_code error;
        if (!std::filesystem::exists(path, error)) continue;
        const PorticoFaceModule* table = open(path, why);
        if (table) return table;
        break; // a module that is there but unusable is reported, not passed over
    }
    log::warn("face", "the face module could not be loaded: " + why + kNoFace);
    return nullptr;
}

} // namespace

std::vector<std::string> faceModuleCandidates() {
    if (const char* named = std::getenv("PORTICO_FACE_MODULE"); named && *named) return {named};
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = program.parent_path();
    return {(folder / "modules" / kFileName).string(),
            (folder.parent_path() / "modules" / kFileName).string()};
}

const PorticoFaceModule* faceModule() {
    static const PorticoFaceModule* const table = find();
    return table;
}

} // namespace portico::sdk

// Fresh folders under the system's temporary folder, for tests that need a home, a bundle or a
// download folder of their own.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace portico::testing {

// A new empty folder named "portico-<name>-XXXXXX". Throws when none can be made, so that a test
// never goes on with an empty path (and never removes what such a path would name).
inline std::string makeTempFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("portico-" + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "no temporary folder for " + name);
    return pattern;
}

// The same, removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& name = "test") : m_path(makeTempFolder(name)) {}
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace portico::testing

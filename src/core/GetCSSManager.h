// The customer's own style sheet and script, which the web container injects into every page after
// it has loaded, and the two bundle scripts injected when local resources are used.
//
// The server announces the style sheet and the script in the "inject" part of the version-check
// answer, kept in the user defaults as "cssDic" ("cssopen", "cssno", "cssurl", "jsopen", "jsno",
// "jsurl"). A non-empty "cssurl"/"jsurl" means a new file is to be fetched; once it has arrived the
// address is blanked, and the file in the temporary folder ("style.css", "qzmJS.js", Base64 text of
// the UTF-8 file) is read and decoded for every page.
//
// Downloads come only from the customer's hosts (those of the main and tab addresses, with their
// subdomains), never over http when the main address uses https; one download per file at a time,
// into a temporary file that replaces the old one only when the whole answer arrived with a 2xx
// status.
//
// Threads: main queue only (downloads report on the main queue).
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace portico {

class GetCSSManager {
public:
    using Operation = std::shared_ptr<const net::HttpOperation>;
    using DownloadSuccess = std::function<void(Operation operation, const fnd::Value& responseObject)>;
    using DownloadFailure = std::function<void(Operation operation, const fnd::Error& error)>;
    using DownloadProgress = std::function<void(float fraction)>;

    static constexpr const char* kCssDicKey = "cssDic";

    static GetCSSManager& shareManager();

    // The decoded site style sheet (line breaks turned into blanks, trimmed), or nothing; starts the
    // download of a newly announced file.
    std::optional<std::string> getCSS();
    // The decoded site script, unchanged, or nothing; starts the download of a newly announced file.
    std::optional<std::string> getJS();
    // The bundle scripts "qzm.jquery.js" and "qzm.Axios.js" joined, the first one first.
    std::string getResourcesStr() const;

    void downloadCSS();
    void downloadJS();

    // POSTs the fields (a dictionary or null) to the address and streams the answer into savedPath.
    void downloadFileWithOption(const fnd::Value& option, const std::string& inferface,
                                const std::string& savedPath, DownloadSuccess downloadSuccess,
                                DownloadFailure downloadFailure, DownloadProgress progress);

    // Deletes the file when it exists.
    void removePath(const std::string& path) const;
    // Base64 text (characters outside the alphabet ignored) to UTF-8 text; nothing for an empty
    // text or bytes that are not UTF-8.
    static std::optional<std::string> dencode(std::string_view text);

    // The files in the temporary folder.
    static std::string cssPath();
    static std::string jsPath();

    // The "cssno" / "jsno" to announce to the server: the stored number, or "-1" when there is none
    // or when the file it names is missing, so that the server sends the file again.
    static std::string announcedCssNo();
    static std::string announcedJsNo();

    // Whether the address may serve the site's style sheet or script.
    static bool isAllowedFileAddress(const std::string& url);

    bool isDownloading(const std::string& path) const { return m_downloading.count(path) > 0; }

private:
    struct Kind;
    std::optional<std::string> read(const Kind& kind);
    void download(const Kind& kind);

    std::set<std::string> m_downloading;
};

namespace testing {
// Forgets the shared manager (and the downloads it tracks).
void resetGetCSSManager();
} // namespace testing

} // namespace portico

// Documents a page asks for: a file already in the user's download folder is previewed; otherwise it
// is downloaded there, with the progress ("%f" of received ÷ expected) told as it comes. The file's
// name is the page's name reduced to a safe base name; the download arrives whole (temporary file,
// then renamed) or not at all; only web addresses are fetched, their valid %XX escapes kept; a
// document larger than kMostBytes is refused.
//
// Threads: main queue only; progress and completion on the main queue.
#pragma once

#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace portico {

class DocumentDownloads {
public:
    static constexpr std::int64_t kMostBytes = std::int64_t{1} << 30;
    using Progress = std::function<void(const std::string& fraction)>;

    // The path for a page's file name, or "" when the name gives no safe base name.
    static std::string documentPath(const std::string& fileName);
    // Previews the file when it is there (nothing is answered), else downloads it (the file is not
    // previewed afterwards; the same request again previews it).
    static void jsSaveManyFileUrl(const std::string& fileUrl, const std::string& fileName, Progress progress,
                                  std::shared_ptr<ui::ViewController> presenter);
    // Downloads the address into the path; `done` gets whether the file arrived.
    static void downloadOtherPath(const std::string& path, const std::string& fileUrl, Progress progress,
                                  std::function<void(bool)> done = {});
};

} // namespace portico

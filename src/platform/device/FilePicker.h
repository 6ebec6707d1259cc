// Choosing a file the way the desktop does (its own file chooser dialog), for the album paths of the
// scanner and the bridge: the user picks one file or cancels. A backend (GTK's native file chooser, in
// gtk/) is installed with setBackend; without one every pick ends as cancelled, with a log line.
//
// Threads: main queue only; the answer comes on the main queue, after pick returned.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace portico::device {

struct FilePickRequest {
    std::string title;
    // MIME type patterns offered ("image/*"); empty: any file.
    std::vector<std::string> mimeTypes;
};

class FilePicker {
public:
    FilePicker() = delete;

    // The chosen file's path, or nothing when the user cancelled.
    using Done = std::function<void(std::optional<std::string> path)>;
    using Backend = std::function<void(const FilePickRequest& request, Done done)>;

    static void pick(const FilePickRequest& request, Done done);
    // Installs the backend (empty: none); returns the previous one.
    static Backend setBackend(Backend backend);
};

} // namespace portico::device

// Whether a media file or address holds video: the desktop's media framework looks at it (a backend,
// GStreamer's discoverer in gtk/, installed with setBackend) within a time limit, off the main
// queue. Without a backend, or when the look fails or takes too long, the answer is no.
//
// Threads: hasVideo may be called from the main queue; its answer comes on the main queue.
#pragma once

#include <functional>
#include <string>

namespace portico::device {

class MediaProbe {
public:
    MediaProbe() = delete;

    static constexpr double kTimeout = 10;

    using Done = std::function<void(bool hasVideo)>;
    // The backend answers on any thread; the probe passes the answer on to the main queue.
    using Backend = std::function<void(const std::string& uri, double timeout, Done done)>;

    // `uri`: a file:// address of a local file, or an http(s) address.
    static void hasVideo(const std::string& uri, Done done);
    static Backend setBackend(Backend backend);
};

} // namespace portico::device

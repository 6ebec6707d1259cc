/*
 * Passes a question about video to the installed backend and brings the answer back to the main
 * queue, whichever thread it comes from.
 */
#include "platform/device/MediaProbe.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <memory>
#include <mutex>
#include <utility>

namespace portico::device {
namespace {

struct Installed {
    std::mutex mutex;
    MediaProbe::Backend backend;
};

Installed& installed() {
    static Installed i;
    return i;
}

} // namespace

void MediaProbe::hasVideo(const std::string& uri, Done done) {
    Backend backend;
    {
        // The backend is copied under the lock and called after it is released, so it may take
        // long, or call setBackend, without blocking on this mutex.
        std::lock_guard lock(installed().mutex);
        backend = installed().backend;
    }
    auto answer = [done = std::move(done)](bool video) {
        fnd::Scheduler::main().async([done, video] {
            if (done) done(video);
        });
    };
    if (!backend) {
        log::info("device", "no media framework to look into a file");
        return answer(false);
    }
    // The time limit is only handed on; the backend has to keep it.
    backend(uri, kTimeout, answer);
}

MediaProbe::Backend MediaProbe::setBackend(Backend backend) {
    std::lock_guard lock(installed().mutex);
    return std::exchange(installed().backend, std::move(backend));
}

} // namespace portico::device

/*
 * Hands each pick to the one process-wide backend, or answers it as cancelled when none is set.
 */
#include "platform/device/FilePicker.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <utility>

namespace portico::device {
namespace {

FilePicker::Backend& backend() {
    static FilePicker::Backend installed;
    return installed;
}

} // namespace

void FilePicker::pick(const FilePickRequest& request, Done done) {
    if (auto& b = backend()) return b(request, std::move(done));
    log::info("device", "no file chooser on this desktop");
    // Queued rather than called here, so done does not run inside pick.
    fnd::Scheduler::main().async([done = std::move(done)] {
        if (done) done(std::nullopt);
    });
}

FilePicker::Backend FilePicker::setBackend(Backend b) {
    return std::exchange(backend(), std::move(b));
}

} // namespace portico::device

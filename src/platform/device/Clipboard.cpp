/*
 * Keeps the process-wide clipboard slot and the in-memory clipboard it falls back to, whose reads
 * are answered through the main queue and not inside the call.
 */
#include "platform/device/Clipboard.h"

#include "platform/foundation/Installed.h"
#include "platform/foundation/Scheduler.h"

namespace portico::device {

namespace {
fnd::Installed<Clipboard>& installed() {
    // Never destroyed: screens that go at exit still reach it.
    static auto* clipboard = new fnd::Installed<Clipboard>(
        +[]() -> std::unique_ptr<Clipboard> { return std::make_unique<MemoryClipboard>(); });
    return *clipboard;
}
} // namespace

Clipboard& Clipboard::shared() {
    return installed().get();
}

std::unique_ptr<Clipboard> Clipboard::install(std::unique_ptr<Clipboard> clipboard) {
    return installed().install(std::move(clipboard));
}

void MemoryClipboard::readString(std::function<void(std::optional<std::string>)> done) {
    if (!done) return;
    // The text is copied when the read is asked for, so a setString that comes before done runs
    // does not change the answer.
    fnd::Scheduler::main().async([done = std::move(done), text = m_text] { done(text); });
}

} // namespace portico::device

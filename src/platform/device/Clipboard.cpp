#include "platform/device/Clipboard.h"

#include "platform/foundation/Scheduler.h"

#include <mutex>

namespace portico::device {

namespace {
std::mutex g_lock;
std::unique_ptr<Clipboard> g_installed;
} // namespace

Clipboard& Clipboard::shared() {
    std::lock_guard lock(g_lock);
    if (!g_installed) g_installed = std::make_unique<MemoryClipboard>();
    return *g_installed;
}

std::unique_ptr<Clipboard> Clipboard::install(std::unique_ptr<Clipboard> clipboard) {
    std::lock_guard lock(g_lock);
    auto previous = std::move(g_installed);
    g_installed = std::move(clipboard);
    return previous;
}

void MemoryClipboard::readString(std::function<void(std::optional<std::string>)> done) {
    if (!done) return;
    fnd::Scheduler::main().async([done = std::move(done), text = m_text] { done(text); });
}

} // namespace portico::device

// Which frame asked for each page function: an answer to a function goes to the frame (and the
// document) whose message named it last, not to whichever frame happened to call last. A handler that
// answers later names only the function, so the container looks the frame up here.
//
// Bounded: a page that names a new function with every call pushes out the oldest record.
// Threads: main queue only.
#pragma once

#include "platform/webview/ScriptMessage.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace portico {

class BridgeAskers {
public:
    static constexpr std::size_t kCapacity = 512;

    void remember(const std::string& function, webview::AnswerTarget asker);
    std::optional<webview::AnswerTarget> askerOf(const std::string& function) const;
    void clear();

private:
    std::unordered_map<std::string, webview::AnswerTarget> m_askers;
    std::deque<std::string> m_order; // functions, oldest record first
};

} // namespace portico

/*
 * Pairs a map for lookup with a queue for age; each function name stands exactly once in both, so
 * every change must touch the two together.
 */
#include "web/BridgeAskers.h"

#include <algorithm>
#include <utility>

namespace portico {

void BridgeAskers::remember(const std::string& function, webview::AnswerTarget asker) {
    if (function.empty()) return;
    auto [it, added] = m_askers.insert_or_assign(function, std::move(asker));
    (void)it;
    if (!added) {
        // The function moves to the back, as the newest record.
        m_order.erase(std::find(m_order.begin(), m_order.end(), function));
    } else if (m_order.size() == kCapacity) {
        // The map already holds the new name, 513 entries for a moment. Erase before pop_front,
        // which destroys the key.
        m_askers.erase(m_order.front());
        m_order.pop_front();
    }
    m_order.push_back(function);
}

std::optional<webview::AnswerTarget> BridgeAskers::askerOf(const std::string& function) const {
    auto it = m_askers.find(function);
    if (it == m_askers.end()) return std::nullopt;
    return it->second;
}

void BridgeAskers::clear() {
    m_askers.clear();
    m_order.clear();
}

} // namespace portico

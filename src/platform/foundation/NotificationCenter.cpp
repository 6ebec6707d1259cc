/*
 * Keeps named callbacks in a map shared between a center and its observer handles, and delivers
 * notifications to them. addObserver() files an entry under a fresh id and returns a handle with
 * that id and a weak reference to the map, so a handle that outlives its center has nothing to
 * undo. post() copies the matching entries under the lock, releases it and then calls them.
 * Removal and reset clear an entry's active flag besides dropping it from the map, which is how a
 * delivery already under way learns to skip it.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace portico::fnd {

namespace {

struct Entry {
    std::string name;
    NotificationCenter::Callback callback;
    // Atomic because post() reads it without the mutex while another thread may be removing the
    // entry.
    std::atomic<bool> active{true};
};

} // namespace

struct NotificationCenter::State {
    std::mutex mutex;
    // Incremented before use, so the first id is 1 and 0 can mean "not registered" in Observer.
    std::uint64_t nextId = 0;
    std::map<std::uint64_t, std::shared_ptr<Entry>> entries; // in the order they were added

    void remove(std::uint64_t id) {
        std::lock_guard lock(mutex);
        auto it = entries.find(id);
        if (it == entries.end()) return;
        it->second->active = false;
        entries.erase(it);
    }
};

NotificationCenter::Observer::Observer(Observer&& other) noexcept
    : m_center(std::move(other.m_center)), m_id(other.m_id) {
    // Without this the moved-from handle's destructor would unregister the entry that this handle
    // now owns.
    other.m_id = 0;
}

NotificationCenter::Observer& NotificationCenter::Observer::operator=(Observer&& other) noexcept {
    if (this != &other) {
        // The old registration goes first; once its id is overwritten no handle could remove it.
        remove();
        m_center = std::move(other.m_center);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void NotificationCenter::Observer::remove() {
    if (m_id == 0) return;
    if (auto center = m_center.lock()) center->remove(m_id);
    m_id = 0;
    m_center.reset();
}

NotificationCenter::NotificationCenter() : m_state(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() = default;

namespace {

struct DefaultCenter {
    std::mutex mutex;
    std::shared_ptr<NotificationCenter> center;
    std::vector<std::shared_ptr<NotificationCenter>> retired; // references may still be held
};

DefaultCenter& defaultState() {
    static DefaultCenter state;
    return state;
}

} // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    auto& state = defaultState();
    std::lock_guard lock(state.mutex);
    if (!state.center) state.center = std::make_shared<NotificationCenter>();
    return *state.center;
}

void NotificationCenter::resetDefaultCenter() {
    auto& state = defaultState();
    std::lock_guard lock(state.mutex);
    if (!state.center) return;
    {
        std::lock_guard entries(state.center->m_state->mutex);
        for (auto& [id, entry] : state.center->m_state->entries)
            entry->active = false;
        state.center->m_state->entries.clear();
    }
    // Leaves center null, so the next defaultCenter() makes a new one. Older handles still point
    // at the emptied state and cannot hit an equal id in the new center.
    state.retired.push_back(std::move(state.center));
}

NotificationCenter::Observer NotificationCenter::addObserver(std::string name, Callback callback) {
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->callback = std::move(callback);
    std::lock_guard lock(m_state->mutex);
    std::uint64_t id = ++m_state->nextId;
    m_state->entries.emplace(id, std::move(entry));
    return Observer(m_state, id);
}

void NotificationCenter::post(const std::string& name, Value object, Value userInfo) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& [id, entry] : m_state->entries)
            if (entry->name.empty() || entry->name == name) targets.push_back(entry);
    }
    Notification notification{name, std::move(object), std::move(userInfo)};
    for (const auto& entry : targets) {
        // Checked before each call, so a callback can cancel a later observer of the same round.
        // Observers added during the round are not in targets and wait for the next post.
        if (!entry->active) continue;
        try {
            entry->callback(notification);
        } catch (const std::exception& e) {
            log::error("notifications", "observer of " + name + " threw: " + e.what());
        } catch (...) {
            log::error("notifications", "observer of " + name + " threw");
        }
    }
}

} // namespace portico::fnd

/*
 * Keeps a dictionary in memory, loads it from a plist in the constructor and writes it back once
 * it has changed. The setters all end in setObject, which edits the dictionary, marks it dirty and
 * books one delayed save on the main queue. The mutex in State guards the values and both flags,
 * while a second mutex guards the shared instance. Where both are held, as in flushAtExit, the
 * instance's mutex is taken first.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Scheduler.h"

#include <cstdlib>
#include <mutex>

namespace portico::fnd {

struct UserDefaults::State {
    std::mutex mutex;
    std::string path;
    Value values = Value::object();
    bool dirty = false;
    bool saveScheduled = false;

    bool save() {
        std::lock_guard lock(mutex);
        // Cleared before anything can return, so the next change books a new save even when this
        // one finds nothing to write or fails.
        saveScheduled = false;
        if (!dirty) return true;
        auto written = plist::writeXmlFile(path, values, 0600);
        if (!written) {
            log::error("defaults", written.error().message);
            return false;
        }
        // Reached only after a successful write: a failed one leaves dirty set, and the next save
        // tries again.
        dirty = false;
        return true;
    }
};

namespace {

struct Standard {
    std::mutex mutex;
    std::unique_ptr<UserDefaults> instance;
    bool exitHook = false;
};

Standard& standard() {
    static Standard state;
    return state;
}

void flushAtExit() {
    auto& s = standard();
    std::lock_guard lock(s.mutex);
    if (s.instance) s.instance->synchronize();
}

} // namespace

UserDefaults::UserDefaults(std::string path) : m_state(std::make_shared<State>()) {
    m_state->path = std::move(path);
    // A missing file is normal on a first run and gives no warning; values stays the empty
    // dictionary.
    if (!fileExists(m_state->path)) return;
    auto parsed = plist::parseFile(m_state->path);
    if (parsed && parsed->is_object())
        m_state->values = std::move(*parsed);
    else
        log::warn("defaults", "the preferences file is unreadable; starting empty");
}

UserDefaults::~UserDefaults() {
    m_state->save();
}

UserDefaults& UserDefaults::standardUserDefaults() {
    auto& s = standard();
    std::lock_guard lock(s.mutex);
    if (!s.instance) {
        s.instance =
            std::make_unique<UserDefaults>(joinPath(Paths::preferences(), Paths::appIdentifier() + ".plist"));
        if (!s.exitHook) {
            s.exitHook = true;
            // Registered after the static Standard was built, so the handler runs before that
            // object is destroyed. exitHook stays set across a reset, which keeps a second
            // instance from registering it again.
            std::atexit(flushAtExit);
        }
    }
    return *s.instance;
}

void UserDefaults::resetStandardUserDefaults() {
    // Declared outside both locked blocks, so the destructor and its save run with neither mutex
    // held. Clearing dirty below turns that save into a no-op.
    std::unique_ptr<UserDefaults> dropped;
    auto& s = standard();
    {
        std::lock_guard lock(s.mutex);
        dropped = std::move(s.instance);
    }
    if (dropped) {
        std::lock_guard lock(dropped->m_state->mutex);
        dropped->m_state->dirty = false;
    }
}

const std::string& UserDefaults::path() const {
    return m_state->path;
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard lock(m_state->mutex);
    // The pointer leads into values and holds only under the lock, hence the copy on return.
    const Value* entry = find(m_state->values, key);
    return entry ? *entry : Value();
}

void UserDefaults::setObject(std::string_view key, Value value) {
    bool schedule = false;
    {
        std::lock_guard lock(m_state->mutex);
        if (value.is_null()) {
            auto it = m_state->values.find(key);
            // Removing an absent key changes nothing, so it neither marks the dictionary dirty nor
            // books a save.
            if (it == m_state->values.end()) return;
            m_state->values.erase(it);
        } else {
            m_state->values[std::string(key)] = std::move(value);
        }
        m_state->dirty = true;
        // Changes at 0, 0.3 and 0.9 seconds share the save booked by the first, which writes all
        // three.
        if (!m_state->saveScheduled) {
            m_state->saveScheduled = true;
            schedule = true;
        }
    }
    if (schedule) {
        // A weak pointer lets State go with its owner; the destructor has saved by then, and the
        // late callback finds nothing to do.
        std::weak_ptr<State> weak = m_state;
        Scheduler::main().after(1.0, [weak] {
            if (auto state = weak.lock()) state->save();
        });
    }
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    setObject(key, Value());
}

bool UserDefaults::boolForKey(std::string_view key) const {
    return boolValue(objectForKey(key));
}
std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    return intValue(objectForKey(key));
}
double UserDefaults::doubleForKey(std::string_view key) const {
    return floatValue(objectForKey(key));
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard lock(m_state->mutex);
    return textOf(m_state->values, key);
}

void UserDefaults::setBool(std::string_view key, bool value) {
    setObject(key, Value(value));
}
void UserDefaults::setInteger(std::string_view key, std::int64_t value) {
    setObject(key, Value(value));
}
void UserDefaults::setDouble(std::string_view key, double value) {
    setObject(key, Value(value));
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->values;
}

bool UserDefaults::synchronize() {
    return m_state->save();
}

} // namespace portico::fnd

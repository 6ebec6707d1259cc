// Named notifications with an object and user info, delivered synchronously on the posting thread
// to every observer of that name (an observer of the empty name sees every notification). Any
// thread; callbacks run without the center's lock, so they may add, remove and post.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace portico::fnd {

struct Notification {
    std::string name;
    Value object;
    Value userInfo;
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;
    struct State;

    // Keeps an observer registered; destroying it (or remove()) unregisters it. An observer removed
    // while a notification is being delivered is not called afterwards.
    class Observer {
    public:
        Observer() = default;
        Observer(std::weak_ptr<State> center, std::uint64_t id) : m_center(std::move(center)), m_id(id) {}
        Observer(Observer&& other) noexcept;
        Observer& operator=(Observer&& other) noexcept;
        Observer(const Observer&) = delete;
        Observer& operator=(const Observer&) = delete;
        ~Observer() { remove(); }

        void remove();
        bool active() const { return m_id != 0; }

    private:
        std::weak_ptr<State> m_center;
        std::uint64_t m_id = 0;
    };

    NotificationCenter();
    ~NotificationCenter();

    static NotificationCenter& defaultCenter();
    static void resetDefaultCenter(); // a fresh default center (tests)

    [[nodiscard]] Observer addObserver(std::string name, Callback callback);
    void post(const std::string& name, Value object = Value(), Value userInfo = Value());

private:
    std::shared_ptr<State> m_state;
};

} // namespace portico::fnd

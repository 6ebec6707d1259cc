/*
 * Feeds test positions to the location sources created through the installed factory. The fake,
 * the factory and the sources share one State, in which a source lists itself from start() until
 * stop() or its destruction. moveTo() walks that list, and each source decides by its own distance
 * filter whether to pass the fix on. Handlers run directly inside moveTo() and fail(), not in a
 * later task.
 */
#include "platform/device/testing/FakeLocation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace portico::device::testing {

struct FakeLocation::State {
    bool enabled = true;
    LocationAuthorization authorization = LocationAuthorization::Authorized;
    // Non-owning pointers; ~Source() calls stop(), which takes the source out before it is gone.
    std::vector<Source*> running;
    int starts = 0;
};

class FakeLocation::Source : public LocationSource {
public:
    explicit Source(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    ~Source() override { stop(); }
    bool servicesEnabled() const override { return m_state->enabled; }
    LocationAuthorization authorization() const override { return m_state->authorization; }
    void start(double distance, FixHandler onFix, ErrorHandler onError) override {
        m_distance = distance;
        m_onFix = std::move(onFix);
        m_onError = std::move(onError);
        ++m_state->starts;
        // A second start() swaps the handlers and counts again, but the source stays listed once,
        // so one move gives it at most one fix.
        if (std::find(m_state->running.begin(), m_state->running.end(), this) == m_state->running.end())
            m_state->running.push_back(this);
    }
    void stop() override {
        m_state->running.erase(std::remove(m_state->running.begin(), m_state->running.end(), this),
                               m_state->running.end());
    }

    void moved(const LocationFix& fix) {
        // The first fix passes, as there is nothing to measure from, and a distance of 0 turns the
        // filter off. m_last changes only on delivery, so small steps add up: with a distance of
        // 100 and a fix delivered at 0 m, a move to 60 m is held back and one to 120 m is
        // delivered.
        if (m_last && m_distance > 0 && metresBetween(*m_last, fix) < m_distance) return;
        m_last = fix;
        if (m_onFix) m_onFix(fix);
    }
    void failed(LocationError error) {
        if (m_onError) m_onError(error);
    }

private:
    // Haversine great-circle distance on a sphere; 0.001 degrees of latitude comes to about 111.2
    // m.
    static double metresBetween(const LocationFix& a, const LocationFix& b) {
        constexpr double kRadius = 6371000, kDegree = M_PI / 180;
        const double dLat = (b.latitude - a.latitude) * kDegree, dLon = (b.longitude - a.longitude) * kDegree;
        const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                         std::cos(a.latitude * kDegree) * std::cos(b.latitude * kDegree) *
                             std::sin(dLon / 2) * std::sin(dLon / 2);
        return 2 * kRadius * std::asin(std::sqrt(h));
    }

    std::shared_ptr<State> m_state;
    double m_distance = 0;
    FixHandler m_onFix;
    ErrorHandler m_onError;
    std::optional<LocationFix> m_last;
};

FakeLocation::FakeLocation() : m_state(std::make_shared<State>()) {
    m_previous = LocationSource::setFactory([state = m_state] { return std::make_unique<Source>(state); });
}

FakeLocation::~FakeLocation() {
    LocationSource::setFactory(std::move(m_previous));
}

void FakeLocation::setServicesEnabled(bool on) {
    m_state->enabled = on;
}

void FakeLocation::setAuthorization(LocationAuthorization authorization) {
    m_state->authorization = authorization;
}

void FakeLocation::moveTo(double latitude, double longitude) {
    const auto running = m_state->running; // a handler may stop its source
    // The copy keeps the loop valid while handlers change the list, and the lookup skips a source
    // that an earlier handler stopped or destroyed. One started meanwhile waits for the next move.
    for (Source* s : running)
        if (std::find(m_state->running.begin(), m_state->running.end(), s) != m_state->running.end())
            s->moved({latitude, longitude});
}

void FakeLocation::fail(LocationError error) {
    const auto running = m_state->running;
    for (Source* s : running)
        s->failed(error);
}

int FakeLocation::running() const {
    return static_cast<int>(m_state->running.size());
}

int FakeLocation::starts() const {
    return m_state->starts;
}

} // namespace portico::device::testing

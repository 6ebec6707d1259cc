// A location service for tests, installed as the LocationSource backend while it lives. The test
// sets whether services are on and the authorisation, and moves the device: every running source
// gets the fix when it has moved at least its distance since its last fix. Main queue only.
#pragma once

#include "platform/device/LocationSource.h"

#include <memory>

namespace portico::device::testing {

class FakeLocation {
public:
    FakeLocation();
    ~FakeLocation();
    FakeLocation(const FakeLocation&) = delete;
    FakeLocation& operator=(const FakeLocation&) = delete;

    void setServicesEnabled(bool on);
    void setAuthorization(LocationAuthorization authorization);
    // The device is at the position now.
    void moveTo(double latitude, double longitude);
    void fail(LocationError error);
    int running() const;
    int starts() const;

private:
    class Source;
    struct State;
    std::shared_ptr<State> m_state;
    LocationSource::Factory m_previous;
};

} // namespace portico::device::testing

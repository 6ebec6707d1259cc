/*
 * Makes location sources through one replaceable factory, and supplies a source that reports
 * location services as off when the factory gives none.
 */
#include "platform/device/LocationSource.h"

#include "platform/foundation/Scheduler.h"

#include <utility>

namespace portico::device {
namespace {

// The desktop without a location service.
class NoLocation : public LocationSource {
public:
    bool servicesEnabled() const override { return false; }
    LocationAuthorization authorization() const override { return LocationAuthorization::Denied; }
    void start(double, FixHandler, ErrorHandler onError) override {
        // The error is queued, so the handler does not run inside start, as with a real service's
        // replies.
        fnd::Scheduler::main().async([onError] {
            if (onError) onError(LocationError::ServicesOff);
        });
    }
    void stop() override {}
};

LocationSource::Factory& factory() {
    static LocationSource::Factory installed;
    return installed;
}

} // namespace

std::unique_ptr<LocationSource> LocationSource::create() {
    // An unset factory and one that returns nullptr end alike, so callers need no null check.
    if (auto& f = factory())
        if (auto source = f()) return source;
    return std::make_unique<NoLocation>();
}

LocationSource::Factory LocationSource::setFactory(Factory f) {
    return std::exchange(factory(), std::move(f));
}

} // namespace portico::device

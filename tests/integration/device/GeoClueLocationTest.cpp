// The location backend against GeoClue played on a private message bus: a client per source with the
// application's name, the start's distance and exact accuracy; fixes from each new location; a
// refusal; a desktop without GeoClue.
#include "platform/device/GeoClueLocation.h"
#include "helpers/PlayedBusService.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace portico {
namespace {

using namespace std::chrono_literals;
using portico::testing::PlayedBusService;

// The played service answers method calls on its own bus, and each test drives a location source
// made with that bus's address. playGeoClue sets up the objects and their coordinates, start
// collects what the source reports in a shared Heard, and moveTo sends the signal that tells the
// source to read a location. Calls and signals cross the bus, so the tests spin the main loop
// until an effect shows before they check it. The service has to be ready before a source is made.
constexpr const char* kIntrospection = R"(<node>
<interface name='org.freedesktop.GeoClue2.Manager'>
  <method name='CreateClient'><arg type='o' direction='out'/></method>
  <method name='DeleteClient'><arg type='o' direction='in'/></method>
</interface>
<interface name='org.freedesktop.GeoClue2.Client'>
  <property name='DesktopId' type='s' access='readwrite'/>
  <property name='DistanceThreshold' type='u' access='readwrite'/>
  <property name='RequestedAccuracyLevel' type='u' access='readwrite'/>
  <method name='Start'/>
  <method name='Stop'/>
  <signal name='LocationUpdated'><arg type='o'/><arg type='o'/></signal>
</interface>
<interface name='org.freedesktop.GeoClue2.Location'>
  <property name='Latitude' type='d' access='read'/>
  <property name='Longitude' type='d' access='read'/>
</interface>
</node>)";

constexpr const char* kClientPath = "/org/freedesktop/GeoClue2/Client/1";
constexpr const char* kClient = "org.freedesktop.GeoClue2.Client";

// Locations count from 1, as in playGeoClue and moveTo: 2 gives
// "/org/freedesktop/GeoClue2/Location/2".
std::string locationPath(int n) {
    return "/org/freedesktop/GeoClue2/Location/" + std::to_string(n);
}

// GeoClue with a client and two locations; `refuse` answers the start as an agent that says no.
std::unique_ptr<PlayedBusService> playGeoClue(bool refuse) {
    auto service = std::make_unique<PlayedBusService>(
        kIntrospection,
        std::vector<PlayedBusService::Object>{
            {"/org/freedesktop/GeoClue2/Manager", "org.freedesktop.GeoClue2.Manager"},
            {kClientPath, kClient},
            {locationPath(1), "org.freedesktop.GeoClue2.Location"},
            {locationPath(2), "org.freedesktop.GeoClue2.Location"}},
        std::vector<std::string>{"org.freedesktop.GeoClue2"},
        [refuse](PlayedBusService&, const std::string&, const std::string& method, GVariant*,
                 GDBusMethodInvocation* invocation) {
            // Nothing is created here: the client object is already among the objects above, and
            // the reply only hands out its path.
            if (method == "CreateClient")
                return g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kClientPath));
            // The refusal comes at the start and not at CreateClient, so the source already has a
            // client when it is turned down.
            if (method == "Start" && refuse)
                return g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.DBus.Error.AccessDenied", "'portico' disallowed, no agent");
            // A null body is an empty reply, which fits Start, Stop and DeleteClient because the
            // XML gives them no out argument.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        });
    // The latitudes differ in sign, so a lost sign or a fix read from the wrong location fails the
    // checks. Location n takes row n - 1.
    const double places[][2] = {{31.230416, 121.473701}, {-33.868820, 151.209296}};
    for (int n = 1; n <= 2; ++n) {
        service->setProperty(locationPath(n), "", "Latitude", g_variant_new_double(places[n - 1][0]));
        service->setProperty(locationPath(n), "", "Longitude", g_variant_new_double(places[n - 1][1]));
    }
    return service;
}

// The signal carries the old and the new location's path but no coordinates, so the source has to
// read those from the new object. For n = 1 there is no old location and "/" takes its place; for
// n = 2 the paths end in 1 and 2. Only 1 and 2 have an object behind them.
void moveTo(PlayedBusService& service, int n) {
    service.emit(kClientPath, kClient, "LocationUpdated",
                 g_variant_new("(oo)", n == 1 ? "/" : locationPath(n - 1).c_str(), locationPath(n).c_str()));
}

struct Heard {
    std::vector<device::LocationFix> fixes;
    std::vector<device::LocationError> errors;
};

// Both callbacks hold the Heard by shared pointer, so one that runs late still writes to live
// memory. Each call makes a new Heard, which keeps the reports of two starts apart.
std::shared_ptr<Heard> start(device::LocationSource& source, double distance) {
    auto heard = std::make_shared<Heard>();
    source.start(
        distance, [heard](const device::LocationFix& fix) { heard->fixes.push_back(fix); },
        [heard](device::LocationError error) { heard->errors.push_back(error); });
    return heard;
}

unsigned uintProperty(PlayedBusService& service, const char* name) {
    GVariant* value = service.property(kClientPath, name);
    // 12345 stands for a property that is not there. It differs from the 500, 8 and 0 the tests
    // expect, so a missing value cannot pass as one of them.
    const unsigned n = value ? g_variant_get_uint32(value) : 12345;
    if (value) g_variant_unref(value);
    return n;
}

TEST(GeoClueLocationTest, AClientOfItsOwnGivesEachNewLocationUntilStopped) {
    auto service = playGeoClue(false);
    ASSERT_TRUE(service->ready()) << "no private message bus (dbus-daemon)";
    auto source = device::makeGeoClueLocation("portico", service->address());
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->servicesEnabled());
    EXPECT_EQ(source->authorization(), device::LocationAuthorization::NotDetermined);

    // A second start before GeoClue has answered the first takes its distance: one client, one start.
    start(*source, 100);
    // Nothing spins the main loop between the two starts. Only the second Heard is kept, so the
    // fixes below must reach the second start's callbacks.
    auto heard = start(*source, 500);
    // The property checks that follow do not wait, so they also require the source to have set the
    // client up before it calls Start.
    ASSERT_TRUE(support::spinUntil([&] { return service->received("Start"); }, 5s));
    const auto calls = service->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateClient"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Start"), 1);
    GVariant* id = service->property(kClientPath, "DesktopId");
    ASSERT_TRUE(id);
    EXPECT_STREQ(g_variant_get_string(id, nullptr), "portico");
    g_variant_unref(id);
    EXPECT_EQ(uintProperty(*service, "DistanceThreshold"), 500u);
    EXPECT_EQ(uintProperty(*service, "RequestedAccuracyLevel"), 8u); // exact

    moveTo(*service, 1);
    moveTo(*service, 2);
    // Both moves were sent without a pause, so the second may arrive while the first location is
    // still being read; the fixes must still come in the order of the moves.
    ASSERT_TRUE(support::spinUntil([&] { return heard->fixes.size() == 2; }, 5s));
    EXPECT_DOUBLE_EQ(heard->fixes[0].latitude, 31.230416);
    EXPECT_DOUBLE_EQ(heard->fixes[0].longitude, 121.473701);
    EXPECT_DOUBLE_EQ(heard->fixes[1].latitude, -33.868820);
    EXPECT_TRUE(heard->errors.empty());
    EXPECT_EQ(source->authorization(), device::LocationAuthorization::Authorized);

    // A new distance while running goes to the same client; after the stop, nothing arrives.
    source->start(0, [heard](const device::LocationFix& fix) { heard->fixes.push_back(fix); }, {});
    // The wait needs a real 0: a missing property reads as 12345 and keeps it spinning.
    ASSERT_TRUE(support::spinUntil([&] { return uintProperty(*service, "DistanceThreshold") == 0; }, 5s));
    source->stop();
    ASSERT_TRUE(support::spinUntil([&] { return service->received("Stop"); }, 5s));
    moveTo(*service, 1);
    support::spinFor(500ms); // no later event of the stopped client shows that this one was ignored
    // The restart's callback adds to the same Heard, so a fix let through after the stop would
    // make this 3.
    EXPECT_EQ(heard->fixes.size(), 2u);
    source.reset();
    // The client is deleted when the source goes, so the service has to outlive the source to see
    // the call.
    EXPECT_TRUE(support::spinUntil([&] { return service->received("DeleteClient"); }, 5s));
}

TEST(GeoClueLocationTest, ARefusalIsDeniedAndADesktopWithoutGeoClueHasNoSource) {
    auto service = playGeoClue(true);
    ASSERT_TRUE(service->ready()) << "no private message bus (dbus-daemon)";
    auto source = device::makeGeoClueLocation("portico", service->address());
    ASSERT_TRUE(source);
    auto heard = start(*source, 0);
    ASSERT_TRUE(support::spinUntil([&] { return !heard->errors.empty(); }, 5s));
    // Comparing the whole list also shows that the refusal is reported once and not repeated.
    EXPECT_EQ(heard->errors, std::vector<device::LocationError>{device::LocationError::Denied});
    EXPECT_EQ(source->authorization(), device::LocationAuthorization::Denied);

    testing::PrivateMessageBus empty;
    ASSERT_FALSE(empty.address().empty());
    // The bus works but nobody owns GeoClue's name, and that shows as a null source at once, not
    // as an error after a start.
    EXPECT_FALSE(device::makeGeoClueLocation("portico", empty.address()));
    // Installed on such a desktop, location services read as off.
    auto previous = device::LocationSource::setFactory(
        [address = empty.address()] { return device::makeGeoClueLocation("portico", address); });
    // create() is used without a null check: it has to give a source even when the installed
    // factory returns none.
    EXPECT_FALSE(device::LocationSource::create()->servicesEnabled());
    // The factory outlasts this test, so the earlier one is put back for whatever runs next in the
    // program.
    device::LocationSource::setFactory(std::move(previous));
}

} // namespace
} // namespace portico

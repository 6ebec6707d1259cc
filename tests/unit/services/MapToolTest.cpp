// Map navigation: the directions addresses of each map application, with names that cannot add
// parameters, and what opens on a desktop with and without a map application.
#include "services/MapTool.h"

#include "platform/device/testing/FakeLauncher.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "settings/GetPlist.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <optional>

namespace portico {
namespace {

class MapToolTest : public portico::testing::PorticoTest {
protected:
    fnd::testing::ScopedVirtualScheduler scheduler;
    device::testing::ScopedFakeLauncher launcher;
};

// Checks the exact address for each application type. In the second case the name "A&dlat=0" must
// come out as A%26dlat%3D0; unescaped, it would add a second dlat parameter and could move the
// destination.
TEST_F(MapToolTest, DirectionsAddressesEscapeEachArgument) {
    struct Case {
        int type;
        std::string from, to, address;
    };
    const Case cases[] = {
        {1, "天安门", "A B",
         "baidumap://map/"
         "direction?origin=latlng:39.9,116.4|name:%E5%A4%A9%E5%AE%89%E9%97%A8&destination=latlng:31.2,"
         "121.5|name:A%20B&mode=driving&coord_type=gcj02"},
        {2, "A&dlat=0", "b",
         "iosamap://"
         "path?sourceApplication=applicationName&sid=BGVIS1&slat=39.9&slon=116.4&sname=A%26dlat%3D0&did="
         "BGVIS2&"
         "dlat=31.2&dlon=121.5&dname=b&dev=0&m=0&t=0"},
        {3, "ignored", "ignored", "comgooglemaps://?saddr=39.9,116.4&daddr=31.2,121.5&directionsmode=drive"},
        {4, "", "终点",
         "qqmap://map/"
         "routeplan?type=drive&fromcoord=39.9,116.4&tocoord=31.2,121.5&policy=1&from=&to=%E7%BB%88%E7%82%B9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapTool::directionsAddress(c.type, "39.9", "116.4", "31.2", "121.5", c.from, c.to),
                  c.address)
            << c.type;
    // An unknown type and a missing coordinate both give an empty address.
    EXPECT_EQ(MapTool::directionsAddress(5, "1", "2", "3", "4", "", ""), "");
    EXPECT_EQ(MapTool::directionsAddress(1, "", "2", "3", "4", "", ""), "");
}

TEST_F(MapToolTest, TheDesktopMapTakesNumbersOnlyAndFallsBackToTheWebMap) {
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a comma locale, where one is installed
    // Type 0 uses the destination alone and prints its numbers with seven decimals, so 31.25
    // becomes 31.2500000. A comma from the locale would break the address, because geo: separates
    // latitude and longitude with one.
    EXPECT_EQ(MapTool::directionsAddress(0, "39.9", "116.4", "31.25", "121.5", "a", "Shanghai Tower"),
              "geo:31.2500000,121.5000000?q=31.2500000,121.5000000(Shanghai%20Tower)");
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(MapTool::directionsAddress(0, "39.9", "116.4", "abc", "121.5", "", ""), "");

    // With a handler for https only, geo: cannot be opened and the web template is used. Its %@
    // marks are filled in order: start latitude, longitude and name, then the same for the
    // destination. The name "A&x=1" is escaped here too.
    launcher->limitHandlersTo({"https"});
    portico::testing::installSettings(
        {{"map_web_url", "https://maps.example/dir?s=%@,%@&sn=%@&d=%@,%@&dn=%@"}});
    EXPECT_EQ(MapTool::directionsAddress(0, "39.9", "116.4", "31.2", "121.5", "A&x=1", "B"),
              "https://maps.example/dir?s=39.9,116.4&sn=A%26x%3D1&d=31.2,121.5&dn=B");
    // A javascript: template gives no address, although the coordinates are valid.
    portico::testing::installSettings({{"map_web_url", "javascript:alert(1)//%@"}});
    EXPECT_EQ(MapTool::directionsAddress(0, "39.9", "116.4", "31.2", "121.5", "", ""), "");
}

TEST_F(MapToolTest, InstalledChecksAndOpeningGoThroughTheDesktop) {
    // Type 0 counts as installed through geo and type 1 through baidumap. Type 2 has no handler in
    // this list, and type 7 is unknown.
    launcher->limitHandlersTo({"baidumap", "geo"});
    EXPECT_TRUE(MapTool::cheackMapInstalled(0));
    EXPECT_TRUE(MapTool::cheackMapInstalled(1));
    EXPECT_FALSE(MapTool::cheackMapInstalled(2));
    EXPECT_FALSE(MapTool::cheackMapInstalled(7));
    // An optional for each call separates "not answered yet" from "answered false", so the wait
    // below ends only when all four callbacks have run.
    std::vector<std::optional<bool>> answers(4);
    auto into = [&answers](std::size_t slot) { return [&answers, slot](bool ok) { answers[slot] = ok; }; };
    MapTool::openMap(1, into(0));
    MapTool::navgationMap(1, "1", "2", "3", "4", "", "", into(1));
    MapTool::navgationMap(2, "1", "2", "3", "4", "", "", into(2)); // not installed
    // An unknown type must still call back with false, or the wait would run into its five-second
    // limit.
    MapTool::navgationMap(9, "1", "2", "3", "4", "", "", into(3));
    ASSERT_TRUE(scheduler->runUntil(
        [&] { return std::all_of(answers.begin(), answers.end(), [](auto a) { return a.has_value(); }); },
        std::chrono::seconds(5)));
    EXPECT_EQ(answers, (std::vector<std::optional<bool>>{true, true, false, false}));
    // The two failed calls must not reach the launcher, so only the first two are counted.
    EXPECT_EQ(launcher->opened().size(), 2u);
}

} // namespace
} // namespace portico

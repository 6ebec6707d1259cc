/*
 * Builds the addresses that open a map application or its driving directions, and passes them to
 * an opener set up with a fixed list of schemes. The type code picks a row of one table, which
 * holds the address to probe, the address to open and the directions pattern. navgationMap() gets
 * its address from directionsAddress(), where an empty string means refusal, and probes it before
 * opening. Refusals are answered through the main queue, while an accepted open hands the callback
 * to the opener.
 */
#include "services/MapTool.h"

#include "platform/device/DesktopUrlOpener.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "settings/SettingsReaders.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace portico {
namespace {

// `order` needs one index for each "%@" in `directions`, in the order in which the pattern uses
// them.
struct MapApp {
    const char* installedCheck;
    const char* open;
    const char* directions; // "%@" in order of `order`
    std::vector<int> order; // 0 slat, 1 slon, 2 from, 3 dlat, 4 dlon, 5 to
};

// A row's position is its type code, so rows cannot be reordered, and a new one also needs the
// bound in app() and the scheme list in opener() extended. Row 0 has no pattern because
// directionsAddress() builds its address itself. The comgooglemaps row leaves out the names (2 and
// 5); the qqmap row puts them last.
const MapApp kApps[] = {
    {"geo:0,0", "geo:0,0", nullptr, {}},
    {"baidumap://",
     "baidumap://map/",
     "baidumap://map/direction?origin=latlng:%@,%@|name:%@&destination=latlng:%@,%@|name:%@&mode=driving&"
     "coord_type=gcj02",
     {0, 1, 2, 3, 4, 5}},
    {"iosamap://",
     "iosamap://",
     "iosamap://"
     "path?sourceApplication=applicationName&sid=BGVIS1&slat=%@&slon=%@&sname=%@&did=BGVIS2&dlat=%@&"
     "dlon=%@&dname=%@&dev=0&m=0&t=0",
     {0, 1, 2, 3, 4, 5}},
    {"comgooglemaps://",
     "comgooglemaps://",
     "comgooglemaps://?saddr=%@,%@&daddr=%@,%@&directionsmode=drive",
     {0, 1, 3, 4}},
    {"qqmap://",
     "qqmap://",
     "qqmap://map/routeplan?type=drive&fromcoord=%@,%@&tocoord=%@,%@&policy=1&from=%@&to=%@",
     {0, 1, 3, 4, 2, 5}},
};

ui::UrlOpener& opener() {
    static device::DesktopUrlOpener mapOpener(
        {"geo", "baidumap", "iosamap", "comgooglemaps", "qqmap", "http", "https"});
    return mapOpener;
}

const MapApp* app(int type) {
    return type >= 0 && type < 5 ? &kApps[type] : nullptr;
}

// "%@" filled in order; each value escaped as one query component.
std::string fill(const std::string& pattern, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // compare() stops at the end of the string, so a lone "%" there is copied as text.
        if (pattern.compare(at, 2, "%@") == 0) {
            // Values go straight to the output and are not scanned again, so "%@" inside a name is
            // no placeholder. A missing value leaves its place empty: "a=%@&b=%@" with only "x y"
            // gives "a=x%20y&b=".
            if (next < values.size()) out += fnd::percentEncode(values[next], fnd::kUrlUnreserved);
            ++next;
            ++at;
        } else {
            out += pattern[at];
        }
    }
    return out;
}

// A coordinate as a number, read the same in every locale; nothing when the text is not one.
std::optional<double> coordinate(const std::string& text) {
    // Without this, empty text would pass the end check below and read as 0.
    if (text.empty()) return std::nullopt;
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c);
    freelocale(c);
    // The whole text has to be used up, so "12abc" is refused. "inf", "nan" and an overflowing
    // "1e999" do parse, and are refused as not finite.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A number with a full stop as its decimal sign, whatever the locale.
std::string decimal(double value) {
    char text[64];
    // Writes the parsed number in one plain form: "+39.9" and "39.90" both end as "39.9000000".
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 7).ptr;
    return std::string(text, end);
}

// Even an immediate refusal is queued, so the caller's block does not run before the call returns.
// An empty block is allowed.
void answerLater(const MapTool::Done& done, bool value) {
    fnd::Scheduler::main().async([done, value] {
        if (done) done(value);
    });
}

} // namespace

bool MapTool::cheackMapInstalled(int type) {
    const MapApp* a = app(type);
    return a && opener().canOpenURL(a->installedCheck);
}

void MapTool::openMap(int type, Done done) {
    const MapApp* a = app(type);
    if (!a || !opener().canOpenURL(a->open)) return answerLater(done, false);
    opener().openURL(a->open, std::move(done));
}

std::string MapTool::directionsAddress(int type, const std::string& startlat, const std::string& startlon,
                                       const std::string& endlat, const std::string& endlon,
                                       const std::string& from, const std::string& to) {
    const MapApp* a = app(type);
    // Names may be empty; coordinates may not.
    if (!a || startlat.empty() || startlon.empty() || endlat.empty() || endlon.empty()) return {};
    // This order is what the indexes in MapApp::order refer to, and also the order of the
    // placeholders in "map_web_url".
    const std::vector<std::string> args = {startlat, startlon, from, endlat, endlon, to};
    // For these types the coordinates are escaped and passed on as text, without being parsed.
    if (type != 0) {
        std::vector<std::string> ordered;
        for (int i : a->order)
            ordered.push_back(args[static_cast<std::size_t>(i)]);
        return fill(a->directions, ordered);
    }
    // The desktop's map application parses the coordinates; text that is no number opens nothing.
    const auto slat = coordinate(startlat), slon = coordinate(startlon);
    const auto dlat = coordinate(endlat), dlon = coordinate(endlon);
    if (!slat || !slon || !dlat || !dlon) return {};
    if (opener().canOpenURL(a->installedCheck)) {
        // Only the end point goes into a geo address, though the start had to parse too. An end of
        // 39.9, 116.4 gives "geo:39.9000000,116.4000000?q=39.9000000,116.4000000(name)".
        const std::string point = decimal(*dlat) + "," + decimal(*dlon);
        return std::string("geo:") + point + "?q=" + point + "(" +
               fnd::percentEncode(to, fnd::kUrlUnreserved) + ")";
    }
    const std::string web = settingText("map_web_url");
    if (!fnd::isHttpUrl(web)) return {};
    // The web map receives the caller's own texts, not the reformatted numbers.
    return fill(web, args);
}

void MapTool::navgationMap(int type, const std::string& startlat, const std::string& startlon,
                           const std::string& endlat, const std::string& endlon, const std::string& from,
                           const std::string& to, Done done) {
    // The probe that follows uses the finished address, so it covers the web map as well as the
    // applications' schemes.
    const std::string address = directionsAddress(type, startlat, startlon, endlat, endlon, from, to);
    // An application that is not installed opens nothing.
    if (address.empty() || !opener().canOpenURL(address)) return answerLater(done, false);
    opener().openURL(address, std::move(done));
}

} // namespace portico

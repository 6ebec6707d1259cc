// Map applications for a page: whether one is installed, opening it, and driving directions from a
// start point to an end point. Type codes: 0 the desktop's map application (the handler of "geo:"
// addresses; for directions without one, the web map of the setting "map_web_url"), 1 Baidu Maps,
// 2 Amap, 3 Google Maps, 4 Tencent Maps (their own schemes, when the desktop has a handler).
//
// Only the geo scheme, the four map schemes and http(s) (the web map) are opened from here. Every
// argument of a directions address is escaped as one query component, so a name never adds
// parameters of its own.
//
// "map_web_url" is an http(s) address in which "%@" stands, in order, for the start latitude, start
// longitude, start name, end latitude, end longitude and end name.
//
// Threads: main queue only; answers come on the main queue.
#pragma once

#include <functional>
#include <string>

namespace portico {

class MapTool {
public:
    MapTool() = delete;

    using Done = std::function<void(bool)>;

    static bool cheackMapInstalled(int type);
    static void openMap(int type, Done done);
    static void navgationMap(int type, const std::string& startlat, const std::string& startlon,
                             const std::string& endlat, const std::string& endlon, const std::string& from,
                             const std::string& to, Done done);

    // The directions address for a type, or "" when the type or the arguments give none (code 0: the
    // geo address when the desktop has a map application, else the web map's).
    static std::string directionsAddress(int type, const std::string& startlat, const std::string& startlon,
                                         const std::string& endlat, const std::string& endlon,
                                         const std::string& from, const std::string& to);
};

} // namespace portico

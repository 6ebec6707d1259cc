// Function codes: the short texts that name an action of the web page screen. The navigation-bar
// buttons, the drop-down rows and the floating-menu items, the tab buttons with their pop-up items,
// and the side menu with the root container hand codes to the screen through three entry points;
// each accepts its own subset (this table), and reads the code its own way:
//
//   NavBar    reads the code as a whole number (leading blanks, an optional sign, decimal digits;
//             anything else, a missing code included, reads as 0, which shares the page)
//   TabBar    compares exact texts; every code it does not list runs its rule for other codes
//   Function  compares exact texts; every code it does not list is ignored
//
// Pure; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace portico {

enum class FunctionAction {
    None,
    Share,             // "0"
    Scan,              // "1"
    About,             // "2"
    CleanCache,        // "3"
    OpenInBrowser,     // "4"
    Forward,           // "5"
    BackOrPop,         // "6" at the bar: back, else pop the screen
    WindowBack,        // "6" at the tab bar and side menu: the container's back (or close the window)
    Reload,            // "7"
    ConfirmClose,      // "8"
    SideMenu,          // "9"
    LoadJumpUrl,       // "10" at the tab bar, and "other": load the item's own address
    TabRule,           // the tab bar's rule for other codes: the tab's "url" as a link or a script
    RedPacket,         // "13"
    GoBackHome,        // "14"
    CloseWindow,       // "15"
    CloseWindowReload, // "16"
    WatchReachability, // "999"
};

enum class FunctionEntry { NavBar, TabBar, Function };

class FunctionCodes {
public:
    FunctionCodes() = delete;

    static FunctionAction actionFor(FunctionEntry entry, std::string_view code);
    // The navigation bar's reading of a code as a whole number.
    static std::int64_t numberOf(std::string_view code);
};

} // namespace portico

/*
 * Keeps the one table of plugged-in services, created empty on first use.
 */
#include "web/ScreenServices.h"

namespace portico {

ScreenServices& ScreenServices::shared() {
    static ScreenServices services;
    return services;
}

namespace testing {
void resetScreenServices() {
    // Assigns in place, so references obtained earlier stay valid.
    ScreenServices::shared() = ScreenServices{};
}
} // namespace testing

} // namespace portico

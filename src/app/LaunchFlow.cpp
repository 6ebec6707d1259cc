/*
 * Holds the program's one launch flow and lets tests empty its slots.
 */
#include "app/LaunchFlow.h"

namespace portico {

LaunchFlow& LaunchFlow::shared() {
    static LaunchFlow flow;
    return flow;
}

namespace testing {
void resetLaunchFlow() {
    LaunchFlow::shared() = LaunchFlow{};
}
} // namespace testing

} // namespace portico

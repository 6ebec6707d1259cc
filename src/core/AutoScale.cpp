/*
 * Derives the scale factors from screen bounds and keeps an optional process-wide setting behind a
 * mutex, which wins over measuring the screen.
 */
#include "core/AutoScale.h"

#include "platform/ui/Screen.h"

#include <mutex>

namespace portico {

AutoScale AutoScale::forScreen(double width, double height) {
    AutoScale scale;
    // The comparison is exact: 414 x 736 gives w = 1.104 and h ≈ 1.103, while a height of 800
    // keeps 1.0.
    if (height == 480 || height == 568 || height == 667 || height == 736) {
        scale.w = width / 375.0;
        scale.h = height / 667.0;
    }
    return scale;
}

namespace {
std::mutex g_lock;
std::optional<AutoScale> g_current;
} // namespace

AutoScale AutoScale::current() {
    {
        std::lock_guard lock(g_lock);
        if (g_current) return *g_current;
    }
    const auto bounds = ui::Screen::mainScreen().bounds();
    return forScreen(bounds.width(), bounds.height());
}

void AutoScale::setCurrent(std::optional<AutoScale> scale) {
    std::lock_guard lock(g_lock);
    g_current = scale;
}

} // namespace portico

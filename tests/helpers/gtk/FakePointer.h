// Real pointer events from the X server for tests under Xvfb (XTest, loaded at run time: only its
// library is installed, not its header). Each call returns once the window has received its event
// (false when that has not happened within 3 s), so a test goes on from what the window has seen.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace portico::testing {

class FakePointer {
public:
    FakePointer();
    ~FakePointer();
    FakePointer(const FakePointer&) = delete;
    FakePointer& operator=(const FakePointer&) = delete;

    // False when the display is not X11 or XTest is missing.
    bool usable() const;
    // Moves the pointer to a point of the window's surface.
    bool moveTo(GtkWindow* window, int x, int y);
    // Presses or releases a button (1 the first, 3 the secondary), on the window of the last move.
    bool button(bool press, unsigned int number = 1);
    // One step of the wheel, up or down (buttons 4 and 5), on the window of the last move.
    bool wheel(bool up);
    // A move to the point of the window, then a press and a release of the button.
    bool click(GtkWindow* window, int x, int y, unsigned int number = 1);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace portico::testing

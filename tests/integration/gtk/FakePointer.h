// Real pointer events from the X server for tests under Xvfb (XTest, loaded at run time: only its
// library is installed, not its header). Main thread only.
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
    void moveTo(GtkWindow* window, int x, int y);
    // Presses or releases the first button.
    void button(bool press);
    // One step of the wheel, up or down (buttons 4 and 5).
    void wheel(bool up);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace portico::testing

/*
 * Sends fake X pointer input and confirms it by watching what GTK delivers to the target window.
 * The constructor looks up the X functions at run time; the other calls go through those pointers
 * unchecked, so a test must see usable() return true first. moveTo attaches a watcher to the
 * window, whose callback updates the shared position and counters. The sending methods then spin
 * the main loop until those values show the event, so a move has to come before a button or wheel
 * call.
 */
#include "helpers/gtk/FakePointer.h"

#include "support/MainLoop.h"

#include <dlfcn.h>
#include <gdk/x11/gdkx.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace portico::testing {

struct FakePointer::Impl {
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned int, int, unsigned long);
    using Translate = int (*)(Display*, Window, Window, int, int, int*, int*, Window*);
    using Flush = int (*)(Display*);
    using Root = Window (*)(Display*);
    using Query = int (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);

    // Borrowed from GDK, so the destructor doesn't close it.
    Display* display = nullptr;
    void* xtst = nullptr;
    void* x11 = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;
    Translate translate = nullptr;
    Flush flush = nullptr;
    Root root = nullptr;
    Query query = nullptr;

    // What the window of the last move has received.
    GtkWindow* window = nullptr;
    GtkEventController* watcher = nullptr;
    // Starts outside the window, so the first wait can't be met before an event arrives.
    double seenX = -1;
    double seenY = -1;
    int presses = 0;
    int releases = 0;
    int scrolls = 0;

    // Runs inside the main loop that until() spins, which is how a waiting method sees these
    // fields change.
    static gboolean seen(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
        auto* d = static_cast<Impl*>(data);
        switch (gdk_event_get_event_type(event)) {
        case GDK_MOTION_NOTIFY:
        // A pointer coming in from outside may be reported by an enter event alone, so its
        // position counts too.
        case GDK_ENTER_NOTIFY:
            gdk_event_get_position(event, &d->seenX, &d->seenY);
            break;
        case GDK_BUTTON_PRESS:
            ++d->presses;
            break;
        case GDK_BUTTON_RELEASE:
            ++d->releases;
            break;
        case GDK_SCROLL:
            ++d->scrolls;
            break;
        default:
            break;
        }
        // FALSE lets the event travel on to the window's own widgets; the watcher only observes.
        return FALSE;
    }

    // Changing windows moves the watcher but keeps the counters, as callers compare them with a
    // value taken just before sending.
    void watch(GtkWindow* w) {
        if (w == window) return;
        unwatch();
        // The reference keeps the window alive until unwatch() has taken the controller off, even
        // if the test drops it earlier.
        window = GTK_WINDOW(g_object_ref(w));
        watcher = gtk_event_controller_legacy_new();
        // The capture phase shows the event here before a child widget can claim it.
        gtk_event_controller_set_propagation_phase(watcher, GTK_PHASE_CAPTURE);
        g_signal_connect(watcher, "event", G_CALLBACK(seen), this);
        // The window takes ownership of the controller, so removing it in unwatch() also releases
        // it.
        gtk_widget_add_controller(GTK_WIDGET(window), watcher);
    }
    void unwatch() {
        if (window == nullptr) return;
        gtk_widget_remove_controller(GTK_WIDGET(window), watcher);
        g_object_unref(window);
        window = nullptr;
        watcher = nullptr;
    }
};

namespace {

bool until(const std::function<bool()>& seen) {
    return support::spinUntil(seen, std::chrono::seconds(3));
}

} // namespace

// Each early return leaves function pointers null, which usable() reports as false.
FakePointer::FakePointer() : m_impl(std::make_unique<Impl>()) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    Impl& d = *m_impl;
    d.display = gdk_x11_display_get_xdisplay(display);
    d.xtst = dlopen("libXtst.so.6", RTLD_NOW);
    d.x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (d.xtst == nullptr || d.x11 == nullptr) {
        return;
    }
    d.motion = reinterpret_cast<Impl::Motion>(dlsym(d.xtst, "XTestFakeMotionEvent"));
    d.button = reinterpret_cast<Impl::Button>(dlsym(d.xtst, "XTestFakeButtonEvent"));
    d.translate = reinterpret_cast<Impl::Translate>(dlsym(d.x11, "XTranslateCoordinates"));
    d.flush = reinterpret_cast<Impl::Flush>(dlsym(d.x11, "XFlush"));
    d.root = reinterpret_cast<Impl::Root>(dlsym(d.x11, "XDefaultRootWindow"));
    d.query = reinterpret_cast<Impl::Query>(dlsym(d.x11, "XQueryPointer"));
}

FakePointer::~FakePointer() {
    m_impl->unwatch();
    if (m_impl->xtst != nullptr) {
        dlclose(m_impl->xtst);
    }
    if (m_impl->x11 != nullptr) {
        dlclose(m_impl->x11);
    }
}

bool FakePointer::usable() const {
    const Impl& d = *m_impl;
    return d.display != nullptr && d.motion && d.button && d.translate && d.flush && d.root && d.query;
}

bool FakePointer::moveTo(GtkWindow* window, int x, int y) {
    Impl& d = *m_impl;
    d.watch(window);
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    // XTest moves in root coordinates, so the point is translated from the window's surface first:
    // (10, 20) in a window at (100, 50) becomes (110, 70).
    d.translate(d.display, gdk_x11_surface_get_xid(surface), d.root(d.display), x, y, &rootX, &rootY, &child);
    Window rootWindow = 0;
    int nowX = -1, nowY = -1, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    d.query(d.display, d.root(d.display), &rootWindow, &child, &nowX, &nowY, &windowX, &windowY, &mask);
    if (nowX == rootX && nowY == rootY) return true; // already there: no event comes
    // Screen -1 means the one the pointer is on; the final 0 asks for no delay.
    d.motion(d.display, -1, rootX, rootY, 0);
    // Xlib buffers requests; without the flush the wait could run out before the server gets them.
    d.flush(d.display);
    return until([&] { return std::abs(d.seenX - x) < 1 && std::abs(d.seenY - y) < 1; });
}

bool FakePointer::button(bool press, unsigned int number) {
    Impl& d = *m_impl;
    int& count = press ? d.presses : d.releases;
    // Taken before sending, so an earlier press or release can't satisfy the wait.
    const int before = count;
    d.button(d.display, number, press ? 1 : 0, 0);
    d.flush(d.display);
    return until([&] { return count > before; });
}

bool FakePointer::click(GtkWindow* window, int x, int y, unsigned int number) {
    // A failed step stops the chain: no press after a failed move, no release after an unseen
    // press.
    return moveTo(window, x, y) && button(true, number) && button(false, number);
}

bool FakePointer::wheel(bool up) {
    Impl& d = *m_impl;
    const int before = d.scrolls;
    const unsigned int button = up ? 4 : 5;
    // X reports a wheel step as a button press and release, so both are sent before waiting for
    // the scroll.
    d.button(d.display, button, 1, 0);
    d.button(d.display, button, 0, 0);
    d.flush(d.display);
    return until([&] { return d.scrolls > before; });
}

} // namespace portico::testing

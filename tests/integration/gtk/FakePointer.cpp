/*
 * Sends pointer input through the X server's XTest extension, so that GTK receives it as it would
 * a mouse's. The constructor looks up the functions at run time and leaves their pointers null
 * when the display is not X11 or a library does not load. The sending methods call these pointers
 * unchecked, so usable() has to be true first. Each of them ends with a flush, because Xlib may
 * otherwise hold the request in its buffer.
 */
#include "FakePointer.h"

#include <dlfcn.h>
#include <gdk/x11/gdkx.h>

namespace portico::testing {

struct FakePointer::Impl {
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned int, int, unsigned long);
    using Translate = int (*)(Display*, Window, Window, int, int, int*, int*, Window*);
    using Flush = int (*)(Display*);
    using Root = Window (*)(Display*);

    Display* display = nullptr;
    void* xtst = nullptr;
    void* x11 = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;
    Translate translate = nullptr;
    Flush flush = nullptr;
    Root root = nullptr;
};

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
    // The casts hide any mismatch from the compiler, so the hand-written types in Impl must agree
    // with the libraries' C prototypes.
    d.motion = reinterpret_cast<Impl::Motion>(dlsym(d.xtst, "XTestFakeMotionEvent"));
    d.button = reinterpret_cast<Impl::Button>(dlsym(d.xtst, "XTestFakeButtonEvent"));
    d.translate = reinterpret_cast<Impl::Translate>(dlsym(d.x11, "XTranslateCoordinates"));
    d.flush = reinterpret_cast<Impl::Flush>(dlsym(d.x11, "XFlush"));
    d.root = reinterpret_cast<Impl::Root>(dlsym(d.x11, "XDefaultRootWindow"));
}

FakePointer::~FakePointer() {
    if (m_impl->xtst != nullptr) {
        dlclose(m_impl->xtst);
    }
    if (m_impl->x11 != nullptr) {
        dlclose(m_impl->x11);
    }
}

// The library handles need no test here: if either is null, the constructor returns before the
// lookups and the function pointers stay null.
bool FakePointer::usable() const {
    const Impl& d = *m_impl;
    return d.display != nullptr && d.motion && d.button && d.translate && d.flush && d.root;
}

void FakePointer::moveTo(GtkWindow* window, int x, int y) {
    Impl& d = *m_impl;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    // XTest takes root coordinates: with the window's origin at (100, 50), the point (10, 20)
    // becomes (110, 70). The window must be realized, as it has no surface before.
    d.translate(d.display, gdk_x11_surface_get_xid(surface), d.root(d.display), x, y, &rootX, &rootY, &child);
    d.motion(d.display, -1, rootX, rootY, 0);
    d.flush(d.display);
}

void FakePointer::button(bool press) {
    m_impl->button(m_impl->display, 1, press ? 1 : 0, 0);
    m_impl->flush(m_impl->display);
}

void FakePointer::wheel(bool up) {
    const unsigned int button = up ? 4 : 5;
    m_impl->button(m_impl->display, button, 1, 0);
    // X has no wheel event in the core protocol: a step is a press and a release of the button.
    m_impl->button(m_impl->display, button, 0, 0);
    m_impl->flush(m_impl->display);
}

} // namespace portico::testing

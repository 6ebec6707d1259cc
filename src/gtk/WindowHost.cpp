#include "gtk/WindowHost.h"

#include "gtk/PageDrawn.h"
#include "gtk/Screenshot.h"
#include "gtk/ViewWidget.h"
#include "gtk/WebKitWidget.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/webview/WebView.h"

#include <cmath>
#include <exception>
#include <vector>

namespace portico::gtk {

WindowHost::WindowHost(std::shared_ptr<ui::Window> window) : m_window(std::move(window)) {
    m_gtkWindow = GTK_WINDOW(gtk_window_new());
    g_object_ref_sink(m_gtkWindow);
    showsApplication();
    gtk_window_set_resizable(m_gtkWindow, FALSE);

    m_root = viewWidgetNew(m_window);
    m_entries[m_window.get()] = Entry{m_window, GTK_WIDGET(g_object_ref_sink(m_root)), 0};
    gtk_window_set_child(m_gtkWindow, m_root);
    applyScreenSize();

    // Pointer events are seen before any widget handles them and passed on unchanged, so the
    // touches reach the view tree and the real widgets still get their events.
    m_legacy = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(m_legacy, GTK_PHASE_CAPTURE);
    g_signal_connect(m_legacy, "event", G_CALLBACK(onLegacyEvent), this);
    gtk_widget_add_controller(GTK_WIDGET(m_gtkWindow), m_legacy);
    g_signal_connect(m_gtkWindow, "close-request", G_CALLBACK(onCloseRequestSignal), this);
    g_signal_connect(m_gtkWindow, "notify::is-active", G_CALLBACK(onActiveChanged), this);
    g_signal_connect(m_gtkWindow, "notify::visible", G_CALLBACK(onShownChanged), this);
    g_signal_connect(m_gtkWindow, "realize", G_CALLBACK(onRealize), this);
    g_signal_connect(m_gtkWindow, "unrealize", G_CALLBACK(onUnrealize), this);

    // Web views are shown by the widget of their WebKitGTK engine.
    m_providers.push_back([](ui::View& view) -> GtkWidget* {
        auto* web = dynamic_cast<webview::WebView*>(&view);
        return web != nullptr ? webKitWidget(*web) : nullptr;
    });
    // Text fields are shown by an entry of their own.
    m_providers.push_back([this](ui::View& view) { return textFieldWidget(view); });

    m_window->setNeedsDisplayHandler([this] { sync(); });
    m_window->setPictureHandler(
        [this](std::function<void(ui::ImagePtr)> done) { takePicture(std::move(done)); });
}

// WebKit's widget draws what the engine last handed it, which on a loaded machine may be nothing yet
// (a white page): the picture waits until the page the user sees shows drawn, then for the next
// frame. Web views covered by it (a screen's load-failure page) never draw and are not waited for.
void WindowHost::takePicture(std::function<void(ui::ImagePtr)> done) {
    sync();
    std::vector<GtkWidget*> pages;
    if (auto front = frontWebView()) {
        GtkWidget* widget = webKitWidget(*front);
        if (widget != nullptr && gtk_widget_get_mapped(widget)) pages.push_back(widget);
    }
    std::weak_ptr<bool> alive = m_alive;
    whenPagesHaveDrawn(pages, kPictureWaitSeconds, [this, alive, done] {
        if (alive.expired()) return done(nullptr);
        const bool framed = afterNextFrame(
            m_gtkWindow, [this, alive, done] { done(alive.expired() ? nullptr : renderedPicture()); });
        if (!framed) done(nullptr);
    });
}

std::shared_ptr<webview::WebView> WindowHost::frontWebView() const {
    const auto isShown = [](const std::shared_ptr<ui::View>& view) {
        for (auto v = view; v; v = v->superview())
            if (v->isHidden()) return false;
        return true;
    };
    std::shared_ptr<webview::WebView> front;
    for (const auto& web : ui::findViews<webview::WebView>(m_window))
        if (isShown(web)) front = web;
    return front;
}

ui::ImagePtr WindowHost::renderedPicture() {
    sync();
    GdkTexture* texture = renderWidget(m_root);
    if (texture == nullptr) return nullptr;
    const double points = m_window->bounds().width();
    const double scale = points > 0 ? gdk_texture_get_width(texture) / points : 1.0;
    GBytes* png = gdk_texture_save_to_png_bytes(texture);
    g_object_unref(texture);
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(png, &size));
    auto image = ui::Image::fromData(std::vector<std::uint8_t>(data, data + size), scale);
    g_bytes_unref(png);
    return image;
}

WindowHost::~WindowHost() {
    m_window->setNeedsDisplayHandler({});
    m_window->setPictureHandler({});
    if (m_surface != nullptr) g_signal_handlers_disconnect_by_data(m_surface, this);
    g_signal_handlers_disconnect_by_data(m_gtkWindow, this);
    g_signal_handlers_disconnect_by_data(m_legacy, this);
    m_textFields.clear();
    gtk_window_destroy(m_gtkWindow);
    for (auto& [view, entry] : m_entries) {
        (void)view;
        g_object_unref(entry.widget);
    }
    m_entries.clear();
    g_object_unref(m_gtkWindow);
}

void WindowHost::showsApplication() {
    // The window is the customer's application: its name and its icon, as on the phone's home screen.
    const fnd::Bundle& bundle = fnd::Bundle::main();
    const std::string name = bundle.displayName();
    gtk_window_set_title(m_gtkWindow, name.empty() ? "Portico" : name.c_str());
    if (!bundle.pathForResource(kIconName, "png")) return;
    // The bundle's own pictures stand before the theme's icons, found by their file names: first, so
    // that an icon of the same name elsewhere (an earlier bundle's) is not the one shown.
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(GTK_WIDGET(m_gtkWindow)));
    g_auto(GStrv) paths = gtk_icon_theme_get_search_path(theme);
    std::vector<const char*> ordered = {bundle.path().c_str()};
    for (char** p = paths; p != nullptr && *p != nullptr; ++p)
        if (bundle.path() != *p) ordered.push_back(*p);
    ordered.push_back(nullptr);
    gtk_icon_theme_set_search_path(theme, ordered.data());
    gtk_window_set_icon_name(m_gtkWindow, kIconName);
}

void WindowHost::addNativeWidgetProvider(NativeWidgetProvider provider) {
    m_providers.push_back(std::move(provider));
    sync();
}

void WindowHost::present() {
    sync();
    gtk_window_present(m_gtkWindow);
}

void WindowHost::applyScreenSize() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    const int width = static_cast<int>(std::lround(bounds.width()));
    const int height = static_cast<int>(std::lround(bounds.height()));
    if (width == m_width && height == m_height) {
        return;
    }
    m_width = width;
    m_height = height;
    gtk_widget_set_size_request(m_root, width, height);
    gtk_window_set_default_size(m_gtkWindow, width, height);
}

void WindowHost::sync() {
    // A request made while the widgets are being brought in line (by a native widget's provider, or
    // by whatever a widget's change set off) is not dropped: the same sync runs once more, so that it
    // returns with the tree as it stands then. A tree that keeps asking is left to the window's next
    // display request rather than held here.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    int rounds = 0;
    do {
        m_syncAgain = false;
        syncOnce();
    } while (m_syncAgain && ++rounds < kMaxSyncRounds);
    m_syncing = false;
    if (m_syncAgain) {
        m_syncAgain = false;
        m_window->scheduleDisplay();
    }
}

void WindowHost::syncOnce() {
    try {
        applyScreenSize();
        m_window->layoutTree();
        ++m_generation;
        reconcile(m_window, m_root, nullptr);
        // Widgets of views that left the tree go now.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.generation != m_generation) {
                if (gtk_widget_get_parent(it->second.widget) != nullptr) {
                    gtk_widget_unparent(it->second.widget);
                }
                g_object_unref(it->second.widget);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
        // Entries of text fields that left the tree go with them.
        std::erase_if(m_textFields, [this](const auto& item) {
            return !item.second->field() || m_entries.find(item.first) == m_entries.end();
        });
    } catch (const std::exception& e) {
        log::error("WindowHost", std::string("updating the window failed: ") + e.what());
    }
}

GtkWidget* WindowHost::widgetFor(const std::shared_ptr<ui::View>& view) {
    auto it = m_entries.find(view.get());
    if (it != m_entries.end() && it->second.view.lock() == view) {
        return it->second.widget;
    }
    if (it != m_entries.end()) {
        // The address now belongs to another view: the old widget goes.
        if (gtk_widget_get_parent(it->second.widget) != nullptr) {
            gtk_widget_unparent(it->second.widget);
        }
        g_object_unref(it->second.widget);
        m_entries.erase(it);
    }
    GtkWidget* widget = GTK_WIDGET(g_object_ref_sink(viewWidgetNew(view)));
    m_entries[view.get()] = Entry{view, widget, 0};
    return widget;
}

// Only the widgets of views that changed are updated and redrawn: a full redraw at every change
// would paint the whole window again (the page included) many times per navigation.
void WindowHost::reconcile(const std::shared_ptr<ui::View>& view, GtkWidget* widget, GtkWidget* parent) {
    Entry& entry = m_entries[view.get()];
    entry.generation = m_generation;
    const std::uint64_t shown = view->displayGeneration();
    if (entry.shown != shown) {
        entry.shown = shown;
        viewWidgetUpdate(widget);
        // The parent places the widget by the view's frame and transform.
        if (parent != nullptr) {
            gtk_widget_queue_allocate(parent);
        }
    }
    if (view->isNativeWidget()) {
        viewWidgetSetNativeChild(widget, nativeWidgetFor(*view));
    }
    // A copy: a real widget's provider may change the tree while it is walked.
    const std::vector<ui::ViewPtr> subviews = view->subviews();
    std::vector<GtkWidget*> children;
    children.reserve(subviews.size());
    for (const auto& subview : subviews) {
        GtkWidget* child = widgetFor(subview);
        reconcile(subview, child, widget);
        children.push_back(child);
    }
    viewWidgetSetChildren(widget, children);
}

GtkWidget* WindowHost::textFieldWidget(ui::View& view) {
    auto field = std::dynamic_pointer_cast<ui::TextField>(view.shared_from_this());
    if (!field) {
        return nullptr;
    }
    auto& binding = m_textFields[&view];
    if (!binding || binding->field() != field) {
        binding = std::make_unique<TextFieldBinding>(field);
    }
    binding->update();
    return binding->widget();
}

GtkWidget* WindowHost::nativeWidgetFor(ui::View& view) {
    for (const auto& provider : m_providers) {
        if (GtkWidget* widget = provider(view)) {
            return widget;
        }
    }
    return nullptr;
}

gboolean WindowHost::onLegacyEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer self) {
    try {
        static_cast<WindowHost*>(self)->handleEvent(event);
    } catch (const std::exception& e) {
        log::error("WindowHost", std::string("a touch failed: ") + e.what());
    }
    return FALSE;
}

gboolean WindowHost::onCloseRequestSignal(GtkWindow*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    if (host->onCloseRequest) {
        host->onCloseRequest();
        return TRUE;
    }
    return FALSE;
}

void WindowHost::onActiveChanged(GObject* window, GParamSpec*, gpointer) {
    try {
        auto& application = ui::Application::sharedApplication();
        if (!gtk_window_is_active(GTK_WINDOW(window))) {
            application.resignActive();
        } else if (application.applicationState() == ui::ApplicationState::Background) {
            application.enterForeground(); // the focus came back before the window's state said so
        } else {
            application.becomeActive();
        }
    } catch (const std::exception& e) {
        log::error("WindowHost", std::string("a lifecycle change failed: ") + e.what());
    }
}

void WindowHost::onRealize(GtkWidget*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(host->m_gtkWindow));
    if (surface == nullptr || surface == host->m_surface) return;
    if (host->m_surface != nullptr) g_signal_handlers_disconnect_by_data(host->m_surface, host);
    host->m_surface = surface;
    g_signal_connect(surface, "notify::state", G_CALLBACK(onSurfaceStateChanged), host);
}

void WindowHost::onUnrealize(GtkWidget*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    if (host->m_surface != nullptr) g_signal_handlers_disconnect_by_data(host->m_surface, host);
    host->m_surface = nullptr;
}

void WindowHost::onShownChanged(GObject*, GParamSpec*, gpointer self) {
    static_cast<WindowHost*>(self)->followWindowState();
}

void WindowHost::onSurfaceStateChanged(GObject*, GParamSpec*, gpointer self) {
    static_cast<WindowHost*>(self)->followWindowState();
}

void WindowHost::followWindowState() {
    // A hidden or minimised window is the application in the background; shown again, it comes to
    // the foreground.
    bool minimised = false;
    if (m_surface != nullptr && GDK_IS_TOPLEVEL(m_surface))
        minimised = (gdk_toplevel_get_state(GDK_TOPLEVEL(m_surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
    const bool background = !gtk_widget_get_visible(GTK_WIDGET(m_gtkWindow)) || minimised;
    try {
        auto& application = ui::Application::sharedApplication();
        if (background)
            application.enterBackground();
        else
            application.enterForeground();
    } catch (const std::exception& e) {
        log::error("WindowHost", std::string("a lifecycle change failed: ") + e.what());
    }
}

void WindowHost::handleEvent(GdkEvent* event) {
    switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
        if (gdk_button_event_get_button(event) == GDK_BUTTON_PRIMARY && !m_pointerDown) {
            m_pointerDown = true;
            sendTouch(0, ui::TouchPhase::Began, event);
        }
        break;
    case GDK_MOTION_NOTIFY:
        if (m_pointerDown) {
            sendTouch(0, ui::TouchPhase::Moved, event);
        }
        break;
    case GDK_BUTTON_RELEASE:
        if (gdk_button_event_get_button(event) == GDK_BUTTON_PRIMARY && m_pointerDown) {
            m_pointerDown = false;
            sendTouch(0, ui::TouchPhase::Ended, event);
        }
        break;
    case GDK_GRAB_BROKEN:
        if (m_pointerDown) {
            m_pointerDown = false;
            sendTouch(0, ui::TouchPhase::Cancelled, event);
        }
        break;
    case GDK_TOUCH_BEGIN: {
        const GdkEventSequence* sequence = gdk_event_get_event_sequence(event);
        int identifier = m_nextTouchIdentifier++;
        m_sequences[sequence] = identifier;
        sendTouch(identifier, ui::TouchPhase::Began, event);
        break;
    }
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL: {
        auto it = m_sequences.find(gdk_event_get_event_sequence(event));
        if (it == m_sequences.end()) {
            break;
        }
        GdkEventType type = gdk_event_get_event_type(event);
        ui::TouchPhase phase = type == GDK_TOUCH_UPDATE ? ui::TouchPhase::Moved
                               : type == GDK_TOUCH_END  ? ui::TouchPhase::Ended
                                                        : ui::TouchPhase::Cancelled;
        int identifier = it->second;
        if (phase != ui::TouchPhase::Moved) {
            m_sequences.erase(it);
        }
        sendTouch(identifier, phase, event);
        break;
    }
    default:
        break;
    }
}

void WindowHost::sendTouch(int identifier, ui::TouchPhase phase, GdkEvent* event) {
    double x = 0;
    double y = 0;
    if (!gdk_event_get_position(event, &x, &y)) {
        return;
    }
    // Surface coordinates → the GTK window's → the root view widget's (the window's points).
    double surfaceX = 0;
    double surfaceY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(m_gtkWindow), &surfaceX, &surfaceY);
    double rootX = 0;
    double rootY = 0;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(m_gtkWindow), m_root, x - surfaceX, y - surfaceY, &rootX,
                                          &rootY)) {
        return;
    }
    m_window->sendTouch(identifier, phase, ui::Point{rootX, rootY});
}

} // namespace portico::gtk

// Shows a ui::Window in a GTK window the size of the main screen (in points): each view is a light
// widget placed by its frame and drawn by the ui Painter, web views and text fields are their real
// widgets in z-order. Pointer and touch-screen events become touches of the window; the real widgets
// get their events too. Every change of the view tree shows at once: the window's change hook brings
// the widgets in line. Main thread only.
#pragma once

#include "gtk/ViewWidgetTextField.h"
#include "platform/ui/Window.h"

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace portico::webview {
class WebView;
}

namespace portico::gtk {

class WindowHost {
public:
    // The real widget that shows a native view (nullptr when there is none for it).
    using NativeWidgetProvider = std::function<GtkWidget*(ui::View&)>;

    explicit WindowHost(std::shared_ptr<ui::Window> window);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Adds a source of real widgets for native views (web views, text fields); asked in order.
    void addNativeWidgetProvider(NativeWidgetProvider provider);

    GtkWindow* gtkWindow() const { return m_gtkWindow; }
    const std::shared_ptr<ui::Window>& window() const { return m_window; }

    // Brings the widgets in line with the view tree and shows the GTK window.
    void present();
    // Brings the widgets in line with the view tree now (it also runs on every change). Asked again
    // while it runs, it runs once more before it returns.
    void sync();
    // The shown web view drawn above all others, the page the user sees; nullptr when none shows.
    // Views are drawn in tree order, so it is the last shown one found: the screen's load-failure
    // page waits below the page's container and is the front one only while the container is hidden.
    std::shared_ptr<webview::WebView> frontWebView() const;
    // Called when the user closes the GTK window.
    std::function<void()> onCloseRequest;

private:
    // The view tree as it shows, web content included, to `done` on the main thread: after the
    // window's next frame once the front web view shows its drawn page (or kPictureWaitSeconds have
    // passed); nothing while the window is not shown.
    void takePicture(std::function<void(ui::ImagePtr)> done);
    // Renders the view tree now.
    ui::ImagePtr renderedPicture();
    struct Entry {
        std::weak_ptr<ui::View> view;
        GtkWidget* widget = nullptr; // a reference of our own
        std::uint64_t generation = 0;
        std::uint64_t shown = ~std::uint64_t(0); // the view's display generation the widget shows
    };

    static constexpr int kMaxSyncRounds = 8;
    // How long a picture waits for pages that show nothing drawn yet (the engine has not drawn them
    // into their widgets, as on a loaded machine); a page that stays blank is pictured blank.
    static constexpr double kPictureWaitSeconds = 5;
    // The application's icon in the bundle (AppIcon60x60.png).
    static constexpr const char* kIconName = "AppIcon60x60";

    // Titles the window with the bundle's display name and gives it the bundle's icon.
    void showsApplication();

    void syncOnce();
    GtkWidget* widgetFor(const std::shared_ptr<ui::View>& view);
    void reconcile(const std::shared_ptr<ui::View>& view, GtkWidget* widget, GtkWidget* parent);
    GtkWidget* nativeWidgetFor(ui::View& view);
    GtkWidget* textFieldWidget(ui::View& view);
    void applyScreenSize();
    void handleEvent(GdkEvent* event);
    void sendTouch(int identifier, ui::TouchPhase phase, GdkEvent* event);

    static gboolean onLegacyEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
    static gboolean onCloseRequestSignal(GtkWindow* window, gpointer self);
    // The window gaining or losing the focus makes the application active or inactive.
    static void onActiveChanged(GObject* window, GParamSpec* pspec, gpointer self);
    // The window hidden or minimised sends the application to the background; shown and restored,
    // it comes back to the foreground.
    static void onRealize(GtkWidget* window, gpointer self);
    static void onUnrealize(GtkWidget* window, gpointer self);
    static void onShownChanged(GObject* window, GParamSpec* pspec, gpointer self);
    static void onSurfaceStateChanged(GObject* surface, GParamSpec* pspec, gpointer self);
    void followWindowState();

    std::shared_ptr<ui::Window> m_window;
    GtkWindow* m_gtkWindow = nullptr; // a reference of our own
    GtkWidget* m_root = nullptr;
    GtkEventController* m_legacy = nullptr; // owned by the GTK window
    GdkSurface* m_surface = nullptr;        // the window's surface once realised, owned by GTK
    std::map<const ui::View*, Entry> m_entries;
    std::uint64_t m_generation = 0;
    std::vector<NativeWidgetProvider> m_providers;
    std::map<const ui::View*, std::unique_ptr<TextFieldBinding>> m_textFields;
    bool m_pointerDown = false;
    std::map<const GdkEventSequence*, int> m_sequences;
    int m_nextTouchIdentifier = 1;
    int m_width = 0;
    int m_height = 0;
    bool m_syncing = false;
    bool m_syncAgain = false;                                     // asked for while a sync ran
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // for pictures still being taken
};

} // namespace portico::gtk

#include "gtk/PageDrawn.h"

#include "gtk/Screenshot.h"
#include "platform/foundation/Log.h"

#include <webkit/webkit.h>

#include <exception>
#include <memory>
#include <string>

namespace portico::gtk {

namespace {

// Resolves once the page's fonts are in and two frames have been drawn after that. The first frame
// lets a style change of the load event start its font loads.
constexpr const char* kReadyToBeSeen = "await new Promise(function (r) { requestAnimationFrame(r); });"
                                       "await document.fonts.ready;"
                                       "await new Promise(function (r) { requestAnimationFrame(r); });"
                                       "await new Promise(function (r) { requestAnimationFrame(r); });"
                                       "return true;";
// A world of its own, so that the page's scripts cannot stand in for the document's font set.
constexpr const char* kWorld = "portico-page-drawn";
// How long a page that shows nothing yet (one flat colour) is left before it is pictured again.
constexpr guint kBlankRetryMs = 200;
// How many of the window's frames the widget may take to show the engine's picture before the page is
// pictured again (it may have changed meanwhile).
constexpr int kFramesPerPicture = 30;

class PageDrawnWait {
public:
    PageDrawnWait(GtkWidget* webView, std::function<void()> then)
        : m_webView(GTK_WIDGET(g_object_ref(webView))), m_then(std::move(then)) {}
    ~PageDrawnWait() {
        g_clear_object(&m_engine);
        g_clear_object(&m_steady);
        g_object_unref(m_webView);
    }

    // Takes ownership of itself until `then` has run or the widget leaves the screen.
    void start(std::unique_ptr<PageDrawnWait> self) {
        m_clock = gtk_widget_get_frame_clock(m_webView);
        if (m_clock == nullptr) return; // not shown: nothing happens
        m_paintHandler = g_signal_connect_swapped(m_clock, "after-paint", G_CALLBACK(afterPaint), this);
        m_unmapHandler = g_signal_connect_swapped(m_webView, "unmap", G_CALLBACK(unmapped), this);
        self.release();
        ++m_pending;
        webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(m_webView), kReadyToBeSeen, -1,
                                                       nullptr, kWorld, nullptr, nullptr, pageReady, this);
    }

private:
    static void afterPaint(PageDrawnWait* self) { self->check(); }
    static void unmapped(PageDrawnWait* self) { self->end(false); }

    static void pageReady(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<PageDrawnWait*>(data);
        g_autoptr(GError) error = nullptr;
        // Only that the page answered matters; its value is dropped.
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        g_clear_object(&value);
        --self->m_pending;
        // A page that runs no scripts of ours (or went meanwhile) is pictured as it is.
        if (error != nullptr)
            log::debug("PageDrawn", std::string("the page's readiness is unknown: ") + error->message);
        if (!self->m_done) self->askTheEngine();
        self->deleteWhenIdle();
    }

    // The widget must show the engine's picture of a page that shows something and has held still
    // between two of the engine's pictures.
    void check() {
        if (m_done || m_steady == nullptr) return;
        g_autoptr(GdkTexture) shown = renderWidget(m_webView);
        // The steady picture shows something, so a widget of one colour does not show it yet, however
        // few of the compared points the page's text covers.
        if (shown != nullptr && !isOneColour(shown) && showSamePicture(shown, m_steady)) return end(true);
        if (++m_framesWaited >= kFramesPerPicture && m_pending == 0) return askTheEngine();
        gtk_widget_queue_draw(m_webView); // the next frame is checked too, also while the page is idle
    }

    // The engine's own picture of the visible page.
    void askTheEngine() {
        m_framesWaited = 0;
        ++m_pending;
        webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(m_webView), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, engineAnswered, this);
    }

    static void engineAnswered(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<PageDrawnWait*>(data);
        g_autoptr(GError) error = nullptr;
        GdkTexture* picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        --self->m_pending;
        if (!self->m_done)
            self->takePicture(picture);
        else if (picture != nullptr)
            g_object_unref(picture);
        self->deleteWhenIdle();
    }

    // A blank page (one flat colour: nothing drawn yet, or text still hidden) is asked again a moment
    // later; a page that shows something is asked once more to see that it holds still.
    void takePicture(GdkTexture* picture) {
        if (picture == nullptr || isOneColour(picture)) {
            if (picture != nullptr) g_object_unref(picture);
            g_clear_object(&m_engine);
            ++m_pending;
            g_timeout_add(kBlankRetryMs, askAgain, this);
            return;
        }
        const bool still = m_engine != nullptr && showSamePicture(m_engine, picture);
        g_clear_object(&m_engine);
        m_engine = picture;
        if (!still) return askTheEngine();
        g_clear_object(&m_steady);
        m_steady = GDK_TEXTURE(g_object_ref(picture));
        gtk_widget_queue_draw(m_webView);
    }

    static gboolean askAgain(gpointer data) {
        auto* self = static_cast<PageDrawnWait*>(data);
        --self->m_pending;
        if (!self->m_done) self->askTheEngine();
        self->deleteWhenIdle();
        return G_SOURCE_REMOVE;
    }

    // Drawn: `then` runs; left the screen: the wait just ends.
    void end(bool drawn) {
        if (m_done) return;
        m_done = true;
        g_signal_handler_disconnect(m_clock, m_paintHandler);
        g_signal_handler_disconnect(m_webView, m_unmapHandler);
        m_clock = nullptr;
        if (drawn) {
            try {
                m_then();
            } catch (const std::exception& e) {
                log::error("PageDrawn", std::string("waiting for the page failed: ") + e.what());
            }
        }
        deleteWhenIdle();
    }

    // The page's and the engine's answers may still be on their way when the wait is over.
    void deleteWhenIdle() {
        if (m_done && m_pending == 0) delete this;
    }

    GtkWidget* m_webView;
    std::function<void()> m_then;
    GdkFrameClock* m_clock = nullptr;
    gulong m_paintHandler = 0;
    gulong m_unmapHandler = 0;
    GdkTexture* m_engine = nullptr; // the engine's latest picture of the page
    GdkTexture* m_steady = nullptr; // the picture the page held between two of the engine's pictures
    int m_pending = 0;              // answers of the page and the engine, and retries, on their way
    int m_framesWaited = 0;
    bool m_done = false;
};

} // namespace

void whenPageHasDrawn(GtkWidget* webView, std::function<void()> then) {
    if (webView == nullptr || !WEBKIT_IS_WEB_VIEW(webView)) return;
    auto wait = std::make_unique<PageDrawnWait>(webView, std::move(then));
    PageDrawnWait* raw = wait.get();
    raw->start(std::move(wait));
}

namespace {

// The pages still to be drawn and the time-out, shared by the waits and the timer.
struct PagesWait {
    std::size_t left = 0;
    std::function<void()> then;
    guint timer = 0;

    // Runs `then` the first time only.
    void finish() {
        if (!then) return;
        if (timer != 0) g_source_remove(timer);
        timer = 0;
        auto run = std::move(then);
        then = nullptr;
        try {
            run();
        } catch (const std::exception& e) {
            log::error("PageDrawn", std::string("waiting for the pages failed: ") + e.what());
        }
    }
    static gboolean timedOut(gpointer data) {
        auto wait = *static_cast<std::shared_ptr<PagesWait>*>(data);
        wait->timer = 0; // the source ends as this returns
        log::info("PageDrawn", "the pages did not show a drawn picture in time; taken as they are");
        wait->finish();
        return G_SOURCE_REMOVE;
    }
    static void forget(gpointer data) { delete static_cast<std::shared_ptr<PagesWait>*>(data); }
};

} // namespace

void whenPagesHaveDrawn(const std::vector<GtkWidget*>& webViews, double timeoutSeconds,
                        std::function<void()> then) {
    auto wait = std::make_shared<PagesWait>();
    wait->left = webViews.size();
    wait->then = std::move(then);
    if (webViews.empty()) return wait->finish();
    wait->timer =
        g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(timeoutSeconds * 1000), PagesWait::timedOut,
                           new std::shared_ptr<PagesWait>(wait), PagesWait::forget);
    for (GtkWidget* webView : webViews)
        whenPageHasDrawn(webView, [wait] {
            if (--wait->left == 0) wait->finish();
        });
}

} // namespace portico::gtk

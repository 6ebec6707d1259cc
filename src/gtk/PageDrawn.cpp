#include "gtk/PageDrawn.h"

#include "gtk/Screenshot.h"
#include "platform/foundation/Log.h"

#include <webkit/webkit.h>

#include <exception>
#include <memory>
#include <string>

namespace portico::gtk {

namespace {

class PageDrawnWait {
public:
    PageDrawnWait(GtkWidget* webView, std::function<void()> then)
        : m_webView(GTK_WIDGET(g_object_ref(webView))), m_then(std::move(then)) {}
    ~PageDrawnWait() {
        if (m_clock != nullptr) g_signal_handler_disconnect(m_clock, m_handler);
        g_object_unref(m_webView);
    }

    // Takes ownership of itself until `then` has run or the widget's window goes.
    void start(std::unique_ptr<PageDrawnWait> self) {
        m_clock = gtk_widget_get_frame_clock(m_webView);
        if (m_clock == nullptr) return; // not shown: nothing happens
        m_handler = g_signal_connect_swapped(m_clock, "after-paint", G_CALLBACK(afterPaint), this);
        self.release();
        gtk_widget_queue_draw(m_webView);
        askTheEngine();
    }

private:
    static void afterPaint(PageDrawnWait* self) { self->check(); }

    void check() {
        if (m_done) return;
        g_autoptr(GdkTexture) shown = renderWidget(m_webView);
        if (m_engineIsFlat || (shown != nullptr && !isOneColour(shown))) finish();
    }

    // The engine's own picture of the visible page; a page that is one flat colour never shows more.
    void askTheEngine() {
        webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(m_webView), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, engineAnswered, this);
        ++m_pendingSnapshots;
    }

    static void engineAnswered(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<PageDrawnWait*>(data);
        g_autoptr(GError) error = nullptr;
        g_autoptr(GdkTexture) picture =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        --self->m_pendingSnapshots;
        if (!self->m_done) {
            // Without the engine's picture the widget's own must show more than one colour.
            self->m_engineIsFlat = picture != nullptr && isOneColour(picture);
            gtk_widget_queue_draw(self->m_webView);
        }
        self->deleteWhenIdle();
    }

    void finish() {
        m_done = true;
        g_signal_handler_disconnect(m_clock, m_handler);
        m_clock = nullptr;
        try {
            m_then();
        } catch (const std::exception& e) {
            log::error("PageDrawn", std::string("waiting for the page failed: ") + e.what());
        }
        deleteWhenIdle();
    }

    // The engine's answer may still be on its way when the wait is over.
    void deleteWhenIdle() {
        if (m_done && m_pendingSnapshots == 0) delete this;
    }

    GtkWidget* m_webView;
    std::function<void()> m_then;
    GdkFrameClock* m_clock = nullptr;
    gulong m_handler = 0;
    int m_pendingSnapshots = 0;
    bool m_engineIsFlat = false;
    bool m_done = false;
};

} // namespace

void whenPageHasDrawn(GtkWidget* webView, std::function<void()> then) {
    if (webView == nullptr || !WEBKIT_IS_WEB_VIEW(webView)) return;
    auto wait = std::make_unique<PageDrawnWait>(webView, std::move(then));
    PageDrawnWait* raw = wait.get();
    raw->start(std::move(wait));
}

} // namespace portico::gtk

// Waiting for a web view's widget to show the page: a page with text is in the widget's picture when
// the wait ends, also when its text shows only a moment after the load; a page that stays one flat
// colour (blank) does not end the wait.
#include "gtk/PageDrawn.h"
#include "gtk/Screenshot.h"
#include "gtk/WebKitWidget.h"
#include "platform/webview/WebView.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace portico::gtk {
namespace {

using namespace std::chrono_literals;
using support::spinUntil;

// 1 when the widget's picture is one colour, 2 when it shows more.
int coloursShown(GtkWidget* widget) {
    g_autoptr(GdkTexture) picture = renderWidget(widget);
    return picture != nullptr && !isOneColour(picture) ? 2 : 1;
}

TEST(PageDrawnTest, TheWaitEndsWhenTheWidgetShowsThePage) {
    struct Case {
        const char* what;
        const char* html;
        bool drawn;  // the wait ends within the test's time
        int colours; // in the widget's picture when the wait has ended
    };
    const std::vector<Case> cases = {
        {"text", "<html><body><h1>Heading</h1><p>Some text of the page.</p></body></html>", true, 2},
        // As pages that fade in or are built by their scripts: blank for a moment after the load.
        {"text shown a moment after the load",
         "<html><body style='visibility:hidden' onload=\"setTimeout(function(){"
         "document.body.style.visibility='visible'},700)\"><h1>Heading</h1><p>Some text.</p></body></html>",
         true, 2},
        {"one flat colour", "<html><body style='background:#3366cc'></body></html>", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto webView = std::make_shared<webview::WebView>(ui::Rect(0, 0, 375, 667));
        GtkWidget* widget = webKitWidget(*webView);
        ASSERT_NE(widget, nullptr);
        GtkWindow* window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 375, 667);
        gtk_window_set_child(window, widget);
        gtk_window_present(window);
        webView->loadHTMLString(c.html, "http://127.0.0.1/");
        ASSERT_TRUE(
            spinUntil([&] { return !webView->isLoading() && webView->estimatedProgress() >= 1.0; }, 30s));

        bool drawn = false;
        int colours = 0;
        whenPageHasDrawn(widget, [&] {
            drawn = true;
            colours = coloursShown(widget);
        });
        if (c.drawn)
            EXPECT_TRUE(spinUntil([&] { return drawn; }, 30s));
        else
            support::spinFor(3s);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(colours, c.colours);
        // The window going ends a wait still running, without its callback.
        gtk_window_destroy(window);
        webView.reset();
    }
    support::spinFor(500ms);
}

} // namespace
} // namespace portico::gtk

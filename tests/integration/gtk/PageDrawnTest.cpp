// Waiting for a web view's widget to show the page: a page with text is in the widget's picture when
// the wait ends, and a page of one flat colour ends the wait too.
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
        int colours; // in the widget's picture when the wait has ended
    };
    const std::vector<Case> cases = {
        {"text", "<html><body><h1>Heading</h1><p>Some text of the page.</p></body></html>", 2},
        {"one flat colour", "<html><body style='background:#3366cc'></body></html>", 1},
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
        EXPECT_TRUE(spinUntil([&] { return drawn; }, 30s));
        EXPECT_EQ(colours, c.colours);
        gtk_window_destroy(window);
        webView.reset();
    }
}

} // namespace
} // namespace portico::gtk

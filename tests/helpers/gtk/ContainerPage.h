// A web page container shown in a GTK window on WebKitGTK, with the helpers the integration tests
// share: load a page and wait for it, evaluate script in it, and have the page (or its child frame)
// call a bridge command and read what arrives in the page's function.
//
// A command family's integration table adds rows (command, body, frame, expected answer) run through
// call(), not programs. Main thread only; every wait has a time-out.
#pragma once

#include "platform/foundation/Value.h"
#include "support/LoopbackServer.h"
#include "web/PWKWebView.h"

#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace portico::testing {

class ContainerPage {
public:
    enum class Frame { Top, Child };

    // The customer's page for bridge calls: a top page and a child frame of the same site, each with
    // the page function "answered" that keeps what it receives. Serve it, then load(kBridgePage).
    static constexpr const char* kBridgePage = "/bridge.html";
    static void serveBridgePage(support::LoopbackServer& server);

    ContainerPage();
    ~ContainerPage();
    ContainerPage(const ContainerPage&) = delete;
    ContainerPage& operator=(const ContainerPage&) = delete;

    // Loads the address in the container and waits until `ready` (a script condition) holds.
    bool load(const std::string& url, const std::string& ready = "document.readyState==='complete'");
    // Loads kBridgePage from the server and waits until both frames can be answered.
    bool loadBridgePage(const support::LoopbackServer& server);

    // The value of the script in the top page (null when it fails or does not finish in time).
    fnd::Value evaluate(const std::string& script);
    bool waitFor(const std::string& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The frame calls QZMJSBridge(body), with "callbackMethod": "answered" unless the body names one;
    // the text that arrived in the frame's "answered", or nothing within `wait`.
    std::optional<std::string> call(fnd::Value body, Frame frame = Frame::Top,
                                    std::chrono::milliseconds wait = std::chrono::seconds(5));

    PWKWebView& container() { return *m_container; }

private:
    std::shared_ptr<PWKWebView> m_container;
    GtkWindow* m_window = nullptr;
};

} // namespace portico::testing

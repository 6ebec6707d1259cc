// The real application on the demo bundle against WebKitGTK under Xvfb: a fresh app home, the demo
// bundle's own settings with the site on a loopback server that serves the demo site, and start() to
// bring up the window as the program does.
#pragma once

#include "app/AppDelegate.h"
#include "gtk/WindowHost.h"
#include "helpers/PorticoTest.h"
#include "platform/webview/WebView.h"
#include "support/LoopbackServer.h"
#include "web/ViewController.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace portico::testing {

class DemoAppTest : public PorticoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program's start (command handlers, then the application delegate) with a window shown
    // through the GTK host; false when the start failed.
    bool start();
    // Installs the demo settings with these keys added or replaced (before start()).
    void addSettings(const fnd::Value& extra);
    // The web page screen on top of the home tab; nullptr before start() or when the frame differs.
    static std::shared_ptr<ViewController> homeScreen();
    // start(), then waits until the home tab shows the site's main page loaded: its screen, or its web
    // view; nullptr when the start failed or the page did not come within 30 s.
    std::shared_ptr<ViewController> startOnMainScreen();
    std::shared_ptr<webview::WebView> startOnMainPage();
    // The value of a script in the page; null when it failed or did not answer within 10 s.
    static fnd::Value evaluate(webview::WebView& web, const std::string& script);
    // The page posts a bridge command; its function "gotIt" keeps every answer (earlier ones dropped).
    static void post(webview::WebView& web, fnd::Value body);
    // The first answer kept since the last post within the wait.
    static std::optional<std::string> firstAnswer(webview::WebView& web,
                                                  std::chrono::seconds wait = std::chrono::seconds(20));
    // The screen on top of everything the key window shows.
    static std::shared_ptr<ui::ViewController> topScreen();

    std::string m_home;
    fnd::Value m_settings; // the settings installed
    support::LoopbackServer m_server;
    std::shared_ptr<ui::Window> m_window;
    std::unique_ptr<gtk::WindowHost> m_host;
};

} // namespace portico::testing

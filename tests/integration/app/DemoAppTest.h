// The real application on the demo bundle against WebKitGTK under Xvfb: a fresh app home, the demo
// bundle's own settings with the site on a loopback server that serves the demo site, and start() to
// bring up the window as the program does.
#pragma once

#include "app/AppDelegate.h"
#include "gtk/WindowHost.h"
#include "helpers/PorticoTest.h"
#include "support/LoopbackServer.h"
#include "web/ViewController.h"

#include <memory>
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

    std::string m_home;
    fnd::Value m_settings; // the settings installed
    support::LoopbackServer m_server;
    std::shared_ptr<ui::Window> m_window;
    std::unique_ptr<gtk::WindowHost> m_host;
};

} // namespace portico::testing

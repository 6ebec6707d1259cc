// portico: shows one customer's web site as a native app.
//
//   portico [--bundle DIR] [--home DIR] [--device iphone8|iphonex|ipad] [--screenshot FILE]
//           [--exit-after SECONDS] [--key-file FILE]
//
// Sets up the platform (GTK, the GLib scheduler, the WebKitGTK engine, the bundle, the app home and
// the screen), builds the screens with launchApplication() and runs the GLib main loop. With
// --screenshot the window is written as a PNG once the first page has finished loading, and the
// program ends; --exit-after ends it after that many seconds (with status 1 when a screenshot was
// asked for and not written).
#include "app/CommandLine.h"
#include "app/Launch.h"
#include "gtk/DesktopServices.h"
#include "gtk/ResourceExtension.h"
#include "gtk/Screenshot.h"
#include "gtk/WebKitEngine.h"
#include "gtk/WindowHost.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/GLibScheduler.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"
#include "settings/GetPlist.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace portico;

// Time between the first finished page load and the screenshot, so that the page and the frame
// around it have drawn.
constexpr double kScreenshotSettleSeconds = 0.8;
constexpr double kLoadPollSeconds = 0.1;

// The demo bundle of the build: <folder of the program>/bundles/demo.
fs::path defaultBundle(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        self = fs::absolute(argv0, ec);
    }
    return self.parent_path() / "bundles" / "demo";
}

// True when the view and every view above it are shown.
bool isShown(const std::shared_ptr<ui::View>& view) {
    for (auto v = view; v; v = v->superview()) {
        if (v->isHidden()) return false;
    }
    return true;
}

// True once a shown web view of the window has finished loading a page (the screen's hidden
// load-failure page does not count).
bool someWebViewHasLoaded(const std::shared_ptr<ui::Window>& window) {
    for (const auto& web : ui::findViews<webview::WebView>(window)) {
        if (isShown(web) && !web->URL().empty() && !web->isLoading() && web->estimatedProgress() >= 1.0) {
            return true;
        }
    }
    return false;
}

// Writes the screenshot once the first page has loaded, then ends the program.
class ScreenshotWhenLoaded {
public:
    ScreenshotWhenLoaded(gtk::WindowHost& host, fs::path file) : m_host(host), m_file(std::move(file)) {
        m_poll = fnd::Scheduler::main().every(kLoadPollSeconds, [this] { poll(); });
    }
    ~ScreenshotWhenLoaded() {
        fnd::Scheduler::main().cancel(m_poll);
        fnd::Scheduler::main().cancel(m_settle);
    }
    bool written() const { return m_written; }

private:
    void poll() {
        if (m_settle != 0 || !someWebViewHasLoaded(m_host.window())) {
            return;
        }
        fnd::Scheduler::main().cancel(m_poll);
        m_poll = 0;
        m_settle = fnd::Scheduler::main().after(kScreenshotSettleSeconds, [this] { shoot(); });
    }
    void shoot() {
        std::weak_ptr<bool> alive = m_alive;
        gtk::saveWindowScreenshotAfterNextFrame(
            m_host.gtkWindow(), m_file, [this, alive](fnd::Status status) {
                if (alive.expired()) {
                    return;
                }
                if (!status.ok()) {
                    std::fprintf(stderr, "portico: %s\n", status.error().message.c_str());
                    ui::Application::sharedApplication().terminate(1);
                    return;
                }
                m_written = true;
                std::printf("portico: screenshot written to %s\n", m_file.c_str());
                std::fflush(stdout);
                ui::Application::sharedApplication().terminate(0);
            });
    }

    gtk::WindowHost& m_host;
    fs::path m_file;
    fnd::Scheduler::TimerId m_poll = 0;
    fnd::Scheduler::TimerId m_settle = 0;
    bool m_written = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // for the frame callback
};

int run(const LaunchOptions& options, const char* argv0) {
    if (!gtk_init_check()) {
        std::fprintf(stderr, "portico: cannot open a display (set DISPLAY, or run under xvfb-run)\n");
        return 1;
    }
    fs::path bundle = options.bundle.empty() ? defaultBundle(argv0) : options.bundle;
    std::error_code ec;
    if (!fs::is_directory(bundle, ec)) {
        std::fprintf(stderr, "portico: the bundle %s does not exist\n", bundle.c_str());
        return 1;
    }

    auto previous = fnd::Scheduler::install(std::make_unique<fnd::GLibScheduler>());
    previous.reset();
    gtk::installWebKitEngine();
    gtk::installLocalResourceRouting();
    fnd::Bundle::setMain(fs::absolute(bundle, ec).string());
    if (!options.home.empty()) {
        fnd::Paths::setHome(fs::absolute(options.home, ec).string());
    }
    ui::Screen::setMainScreen(
        std::make_shared<ui::Screen>(ui::Screen::presetNamed(deviceName(options.device))));
    if (!options.keyFile.empty()) {
        GetPlist::setKeyFile(fs::absolute(options.keyFile, ec).string());
    }

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int exitCode = 0;
    gtk::installDesktopServices([loop, &exitCode](int code) {
        exitCode = code;
        g_main_loop_quit(loop);
    });
    auto& application = ui::Application::sharedApplication();

    auto window = std::make_shared<ui::Window>();
    {
        gtk::WindowHost host(window);
        host.onCloseRequest = [] { ui::Application::sharedApplication().terminate(0); };
        launchApplication(options, window);
        application.didFinishLaunching();
        host.present();
        application.becomeActive();

        std::unique_ptr<ScreenshotWhenLoaded> screenshot;
        if (!options.screenshot.empty()) {
            screenshot = std::make_unique<ScreenshotWhenLoaded>(host, options.screenshot);
        }
        fnd::Scheduler::TimerId exitTimer = 0;
        if (options.exitAfter) {
            exitTimer = fnd::Scheduler::main().after(*options.exitAfter, [&screenshot] {
                bool missing = screenshot && !screenshot->written();
                if (missing) {
                    std::fprintf(stderr,
                                 "portico: no page finished loading in time; no screenshot written\n");
                }
                ui::Application::sharedApplication().terminate(missing ? 1 : 0);
            });
        }

        g_main_loop_run(loop);
        fnd::Scheduler::main().cancel(exitTimer);
        screenshot.reset();
        window->setRootViewController(nullptr);
    }
    g_main_loop_unref(loop);
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    auto parsed = parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "portico: %s\n%s", parsed.error().message.c_str(), kPorticoUsage);
        return 2;
    }
    if (parsed->help) {
        std::fputs(kPorticoUsage, stdout);
        return 0;
    }
    try {
        return run(*parsed, argv[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "portico: %s\n", e.what());
        return 1;
    }
}

/*
 * Takes a launch from its options to an exit status. The bundle and data folder are settled first,
 * because the application name is derived from both; a program that finds the name owned elsewhere
 * forwards its requests and returns before it needs a display. Otherwise the platform backends go
 * in, the launch function fills the window, and the GLib loop runs until the callback given to the
 * desktop services stores a status and quits it. The screenshot and the time-out both end through
 * the application's terminate. Teardown detaches handlers and timers before the window host they
 * refer to goes.
 */
#include "gtk/Program.h"

#include "gtk/DesktopClipboard.h"
#include "gtk/DesktopFilePicker.h"
#include "gtk/DesktopServices.h"
#include "gtk/GstAudioInput.h"
#include "gtk/GstCameraSource.h"
#include "gtk/GstMediaProbe.h"
#include "gtk/GstVideoPlayer.h"
#include "gtk/PageDrawn.h"
#include "gtk/ProgramInstance.h"
#include "gtk/ResourceExtension.h"
#include "gtk/Screenshot.h"
#include "gtk/WebKitEngine.h"
#include "gtk/WebKitWidget.h"
#include "gtk/WindowHost.h"
#include "gtk/WindowRenderer.h"
#include "platform/device/Backlight.h"
#include "platform/device/EdsContactStore.h"
#include "platform/device/GeoClueLocation.h"
#include "platform/device/SensorProxyMotion.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/GLibScheduler.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

namespace portico::gtk {

namespace {

namespace fs = std::filesystem;

constexpr double kLoadPollSeconds = 0.1;

// The demo bundle of the build: <folder of the program>/bundles/demo.
fs::path defaultBundle(const std::string& argv0) {
    std::error_code ec;
    // The link names the running executable wherever it was started from: /opt/portico/portico
    // gives /opt/portico/bundles/demo. If it cannot be read, argv0 is made absolute instead, which
    // depends on the working directory.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        self = fs::absolute(argv0, ec);
    }
    return self.parent_path() / "bundles" / "demo";
}

// The front web view (see WindowHost::frontWebView) once it has finished loading a page; nullptr
// before.
std::shared_ptr<webview::WebView> loadedFrontWebView(const WindowHost& host) {
    auto front = host.frontWebView();
    // A view that was not given a page yet is not loading either, so the empty address has to be
    // ruled out as well.
    if (front && !front->URL().empty() && !front->isLoading() && front->estimatedProgress() >= 1.0) {
        return front;
    }
    return nullptr;
}

// Writes the screenshot once the first page has loaded and drawn, then ends the program.
class ScreenshotWhenLoaded {
public:
    // Polling starts at once and captures this object, so the GLib scheduler must be installed
    // before one is built.
    ScreenshotWhenLoaded(WindowHost& host, fs::path file) : m_host(host), m_file(std::move(file)) {
        m_poll = fnd::Scheduler::main().every(kLoadPollSeconds, [this] { poll(); });
    }
    ~ScreenshotWhenLoaded() { fnd::Scheduler::main().cancel(m_poll); }
    bool written() const { return m_written; }

private:
    void poll() {
        auto web = loadedFrontWebView(m_host);
        if (!web) {
            return;
        }
        // Polling stops before the wait for drawing begins; otherwise each further tick would
        // start another wait and another screenshot.
        fnd::Scheduler::main().cancel(m_poll);
        m_poll = 0;
        // The wait can outlast this object. The weak pointer expires with m_alive, so the callback
        // finds that out before it touches any member.
        std::weak_ptr<bool> alive = m_alive;
        GtkWidget* widget = webKitWidget(*web);
        // With no widget to watch there is no drawing to wait for, and the picture is taken
        // straight away.
        if (widget == nullptr) return shoot();
        whenPageHasDrawn(widget, [this, alive] {
            if (!alive.expired()) shoot();
        });
    }
    void shoot() {
        std::weak_ptr<bool> alive = m_alive;
        saveWindowScreenshotAfterNextFrame(m_host.gtkWindow(), m_file, [this, alive](fnd::Status status) {
            if (alive.expired()) {
                return;
            }
            // A failed write ends the program with status 1 and leaves m_written false.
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

    WindowHost& m_host;
    fs::path m_file;
    fnd::Scheduler::TimerId m_poll = 0;
    bool m_written = false;
    // Owned here alone; the callbacks hold weak pointers to it, so its end marks the end of this
    // object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // for the page's and the frame's callbacks
};

// What another program hands over is bytes; only UTF-8 text is taken, whether this program opens it
// itself or forwards it to the running one (D-Bus carries only UTF-8).
bool isIncomingText(const std::string& text, const char* what) {
    if (fnd::isValidUTF8(text)) return true;
    log::warn("program", std::string("refused an incoming ") + what + " that is not UTF-8 text");
    return false;
}

// A later program on a running instance's data folder: hands over what it was given and ends.
int forwardToRunningInstance(ProgramInstance& instance, const ProgramOptions& options) {
    // A screenshot needs a window of this program's own, so the request fails with status 1 and
    // nothing is forwarded, addresses included.
    if (!options.screenshot.empty()) {
        std::fprintf(stderr, "portico: another portico runs on the data folder %s; no screenshot taken\n",
                     fnd::Paths::home().c_str());
        return 1;
    }
    // Refused addresses are dropped one by one. If nothing is left and there is no payload,
    // forward() still brings the running instance to the front.
    std::vector<std::string> urls;
    for (const auto& url : options.urls)
        if (isIncomingText(url, "address")) urls.push_back(url);
    std::optional<std::string> push;
    if (options.push && isIncomingText(*options.push, "push payload")) push = options.push;
    instance.forward(urls, push);
    return 0;
}

// Serves both this program's own addresses and those a later program forwards, so both pass the
// same text check.
void openIncoming(const std::string& url) {
    if (!isIncomingText(url, "address")) return;
    if (ui::Application::sharedApplication().handleIncomingURL(url)) return;
    log::info("program", "no part of the application takes an address of " + fnd::addressForLog(url));
}

// The addresses and the payload of the program's own command line, once the window is up.
void handleOwnRequests(const ProgramOptions& options) {
    for (const auto& url : options.urls)
        openIncoming(url);
    if (options.push && options.deliverPush && isIncomingText(*options.push, "push payload"))
        options.deliverPush(*options.push);
}

int run(const ProgramOptions& options, const LaunchFunction& launch) {
    fs::path bundle = options.bundle.empty() ? defaultBundle(options.argv0) : options.bundle;
    std::error_code ec;
    if (!fs::is_directory(bundle, ec)) {
        std::fprintf(stderr, "portico: the bundle %s does not exist\n", bundle.c_str());
        return 1;
    }
    fnd::Bundle::setMain(fs::absolute(bundle, ec).string());
    // The home is made absolute before the application name is computed from it, so that the same
    // relative path given in two working directories does not produce one name for two folders.
    if (!options.home.empty()) {
        fnd::Paths::setHome(fs::absolute(options.home, ec).string());
    }
    // Needs the bundle and the home set above. It comes before GTK is initialised, so a later
    // program can forward its requests without a display.
    ProgramInstance instance(applicationIdFor(fnd::Bundle::main().bundleIdentifier(), fnd::Paths::home()));
    if (instance.isRemote()) return forwardToRunningInstance(instance, options);
    if (!gtk_init_check()) {
        std::fprintf(stderr, "portico: cannot open a display (set DISPLAY, or run under xvfb-run)\n");
        return 1;
    }
    chooseWindowRenderer(gdk_display_get_default());

    // The timers below are set on the main scheduler and have to fire from the GLib loop, so the
    // replacement comes before any of them. The scheduler it displaces is destroyed here instead
    // of at the end of the function.
    auto previous = fnd::Scheduler::install(std::make_unique<fnd::GLibScheduler>());
    previous.reset();
    // The backends go in before launch() builds the screens that may use them.
    installWebKitEngine();
    installLocalResourceRouting();
    installDesktopClipboard();
    installDesktopFilePicker();
    installGStreamerVideo();
    installGStreamerCamera(options.cameraFile.empty() ? "" : fs::absolute(options.cameraFile, ec).string());
    installGStreamerMediaProbe();
    installGStreamerAudioInput();
    // The main screen has to exist before the backlight is installed, since that call takes it as
    // its argument.
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::presetNamed(options.device)));
    device::installBacklight(ui::Screen::mainScreen());
    // GeoClue's agent asks the user, about the application of this name, whether it may know where
    // they are.
    device::installGeoClueLocation(g_get_prgname() ? g_get_prgname() : "portico");
    device::installSensorProxyMotion();
    device::ContactStore::install(device::makeDesktopContactStore(fnd::Paths::library() + "/Contacts.vcf"));

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    int exitCode = 0;
    // Carries the application's status out of the loop: terminate(1) leaves 1 in exitCode, which
    // is returned once the loop has quit.
    installDesktopServices([loop, &exitCode](int code) {
        exitCode = code;
        g_main_loop_quit(loop);
    });
    auto& application = ui::Application::sharedApplication();

    auto window = std::make_shared<ui::Window>();
    {
        // The block bounds the host's life: the window is declared outside it and outlives the
        // host, while the handlers, the screenshot and the exit timer must be done with the host
        // before the block ends.
        WindowHost host(window);
        host.onCloseRequest = [] { ui::Application::sharedApplication().terminate(0); };
        if (auto launched = launch(window); !launched.ok()) {
            std::fprintf(stderr, "portico: the application cannot start: %s\n",
                         launched.error().message.c_str());
            // Takes the application's screens out of the window while the host still exists, as
            // the normal way out does.
            window->setRootViewController(nullptr);
            g_main_loop_unref(loop);
            return 1;
        }
        application.didFinishLaunching();
        host.present();
        application.becomeActive();
        // In the order open, push, activate. The last one refers to the local host, so the
        // handlers must be cleared before it goes; deliverPush may be empty, which the instance
        // checks before calling.
        instance.setHandlers({
            openIncoming,
            options.deliverPush,
            [&host] { host.present(); },
        });
        handleOwnRequests(options);

        std::unique_ptr<ScreenshotWhenLoaded> screenshot;
        if (!options.screenshot.empty()) {
            screenshot = std::make_unique<ScreenshotWhenLoaded>(host, options.screenshot);
        }
        fnd::Scheduler::TimerId exitTimer = 0;
        if (options.exitAfter) {
            // A screenshot still being written counts as missing. With exitAfter at 5 and the file
            // written after 3 seconds, the program has already ended with 0; with no file after 5,
            // it ends with 1.
            exitTimer = fnd::Scheduler::main().after(*options.exitAfter, [&screenshot] {
                bool missing = screenshot && !screenshot->written();
                if (missing) {
                    std::fprintf(stderr,
                                 "portico: no page was loaded and drawn in time; no screenshot written\n");
                }
                ui::Application::sharedApplication().terminate(missing ? 1 : 0);
            });
        }

        g_main_loop_run(loop);
        // From here on a late request finds empty handlers instead of a reference to the host.
        instance.setHandlers({});
        // The timer's function refers to the local screenshot pointer, so it is cancelled before
        // that goes; the id is still 0 when no exitAfter was given.
        fnd::Scheduler::main().cancel(exitTimer);
        // Cancels the poll and expires the alive mark, so a pending drawing or frame callback does
        // nothing.
        screenshot.reset();
        window->setRootViewController(nullptr);
    }
    g_main_loop_unref(loop);
    return exitCode;
}

} // namespace

void showDesktopNotification(const std::string& title, const std::string& body) {
    ProgramInstance::showNotification(title, body);
}

int runProgram(const ProgramOptions& options, const LaunchFunction& launch) {
    // Everything the application and its web processes write (settings, cookies, web storage, caches)
    // is the user's alone: files 0600, folders 0700, whatever umask the program was started with.
    ::umask(077);
    // Exceptions from setup or launch become a message and status 1 instead of ending the process
    // abnormally.
    try {
        return run(options, launch);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "portico: %s\n", e.what());
        return 1;
    }
}

} // namespace portico::gtk

// Another program talks to the running application: a later `portico` on the same data folder hands
// its address (`portico <scheme>://url=...`) or its push payload (`--push FILE.json`) to the running
// instance over a private session bus. The running instance here is this test process with the demo
// application started in it and the secondary page's maker seam plugged with the web page screen; the
// later program is the real `portico`. What opens is seen in the loopback server's request log.
#include "DemoAppTest.h"
#include "helpers/TestDaemon.h"

#include "app/PushPayload.h"
#include "gtk/ProgramInstance.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "support/MainLoop.h"
#include "web/SecondaryPage.h"
#include "web/ViewController.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace portico {
namespace {

using namespace std::chrono_literals;

// A private dbus-daemon as this process's session bus. It serves until the process ends: the
// process's connection to it (GIO keeps one per process) and the web engine's bus proxies live that
// long, and losing the bus under them would end the run. Later tests do not see it in the
// environment.
class PrivateSessionBus {
public:
    // The bus, started at the first call; nullptr when no dbus-daemon starts.
    static PrivateSessionBus* shared() {
        static PrivateSessionBus bus;
        return bus.m_bus.address().empty() ? nullptr : &bus;
    }
    // The session bus of this process and of the programs it starts, for a while. The process's
    // connection is made so that its loss does not end the process (GIO's default for the session
    // bus).
    void useAsSessionBus() const {
        g_setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().c_str(), TRUE);
        if (GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(connection, FALSE);
            g_object_unref(connection);
        }
    }
    static void stopUsing() { g_unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

private:
    testing::PrivateMessageBus m_bus;
};

// The real program, run while this process's main loop runs (a later program asks the running
// instance, which is this process, for its actions).
class PorticoRun {
public:
    // errors: a file that takes what the program writes to its standard error ("": it is this
    // process's).
    explicit PorticoRun(const std::vector<std::string>& args, const std::string& errors = {}) {
        std::vector<std::string> all = {std::string(PORTICO_BINARY_DIR) + "/portico"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!spawn(argv.data(), errors)) return;
        // The watch owns the status it fills, since it can outlive this object.
        g_child_watch_add_full(
            G_PRIORITY_DEFAULT, m_pid,
            [](GPid child, gint wait, gpointer data) {
                auto& out = *static_cast<std::shared_ptr<std::optional<int>>*>(data);
                *out =
                    g_spawn_check_wait_status(wait, nullptr) ? 0 : (WIFEXITED(wait) ? WEXITSTATUS(wait) : -1);
                g_spawn_close_pid(child);
            },
            new std::shared_ptr<std::optional<int>>(m_status),
            [](gpointer data) { delete static_cast<std::shared_ptr<std::optional<int>>*>(data); });
    }
    ~PorticoRun() { stop(SIGKILL); }

    // Its exit status once it has ended; killed, and nothing, when it has not ended in time.
    std::optional<int> end(std::chrono::seconds timeout = 30s) {
        if (m_pid <= 0) return std::nullopt;
        if (support::spinUntil([&] { return m_status->has_value(); }, timeout)) return *m_status;
        stop(SIGKILL);
        return std::nullopt;
    }
    // Ends it with the signal and waits for it.
    void stop(int signal) {
        if (m_pid <= 0 || m_status->has_value()) return;
        kill(m_pid, signal);
        support::spinUntil([&] { return m_status->has_value(); }, 5s);
    }

private:
    bool spawn(char** argv, const std::string& errors) {
        if (errors.empty())
            return g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &m_pid,
                                 nullptr);
        const int errorFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (errorFd < 0) return false;
        const bool spawned = g_spawn_async_with_fds(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                                    nullptr, nullptr, &m_pid, -1, -1, errorFd, nullptr);
        ::close(errorFd);
        return spawned;
    }

    GPid m_pid = 0;
    std::shared_ptr<std::optional<int>> m_status = std::make_shared<std::optional<int>>();
};

std::optional<int> runPortico(const std::vector<std::string>& args) {
    return PorticoRun(args).end();
}

class ApplicationEventsTest : public testing::DemoAppTest {
protected:
    void SetUp() override {
        DemoAppTest::SetUp();
        if (HasFatalFailure()) return;
        auto* bus = PrivateSessionBus::shared();
        ASSERT_TRUE(bus) << "no private session bus (dbus-daemon)";
        bus->useAsSessionBus();
        m_server.server().set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard lock(m_lock);
            m_requests.push_back(request.target);
        });
        ASSERT_TRUE(start());
        // This process is the running instance of the demo bundle on this data folder, wired as the
        // program wires it.
        m_instance = std::make_unique<gtk::ProgramInstance>(
            gtk::applicationIdFor(fnd::Bundle::main().bundleIdentifier(), m_home));
        ASSERT_FALSE(m_instance->isRemote());
        m_instance->setHandlers({
            [](const std::string& url) { ui::Application::sharedApplication().handleIncomingURL(url); },
            [this](const std::string& payload) {
                (void)deliverPushPayload(payload, [this](const std::string& title, const std::string& body) {
                    m_notifications.push_back(title + "|" + body);
                });
            },
            {},
        });
    }
    void TearDown() override {
        m_instance.reset();
        DemoAppTest::TearDown();
    }
    bool seen(const std::string& target) {
        std::lock_guard lock(m_lock);
        return std::find(m_requests.begin(), m_requests.end(), target) != m_requests.end();
    }
    bool requested(const std::string& target) {
        return support::spinUntil([&] { return seen(target); }, 20s);
    }
    std::vector<std::string> programArgs() const {
        return {"--bundle", std::string(PORTICO_BINARY_DIR) + "/bundles/demo", "--home", m_home};
    }

    static void TearDownTestSuite() { PrivateSessionBus::stopUsing(); }

    std::unique_ptr<gtk::ProgramInstance> m_instance;
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_notifications;
};

TEST_F(ApplicationEventsTest, OwnSchemeAddressFromAnotherProgramOpensTheSecondaryPage) {
    auto args = programArgs();
    args.push_back("porticodemo://url=" + m_server.url("/second.html?from=link"));
    EXPECT_EQ(runPortico(args), std::optional<int>(0));
    EXPECT_TRUE(requested("/second.html?from=link"));
}

// The first program of a data folder opens the address of its own command line once its window is up.
TEST_F(ApplicationEventsTest, TheFirstProgramOfADataFolderOpensItsOwnAddress) {
    const std::string home = m_home + "-first";
    PorticoRun first({"--bundle", std::string(PORTICO_BINARY_DIR) + "/bundles/demo", "--home", home,
                      "porticodemo://url=" + m_server.url("/second.html?from=start")});
    EXPECT_TRUE(support::spinUntil([&] { return seen("/second.html?from=start"); }, 40s));
    first.stop(SIGTERM);
    std::filesystem::remove_all(home);
}

// What the program wrote to its standard error so far ("" before it wrote anything).
std::string errorsIn(const std::string& file) {
    const auto said = fnd::readFile(file);
    return said.ok() ? *said : std::string();
}

// The same once it holds `expected` (or the time is up).
std::string errorsOnceTheyHold(const std::string& file, const std::string& expected) {
    std::string said;
    support::spinUntil(
        [&] {
            said = errorsIn(file);
            return said.find(expected) != std::string::npos;
        },
        40s);
    return said;
}

// Bytes that are not UTF-8 text, as an address or a payload handed to a later program, are refused by
// it as the running program refuses them: with its own log lines and without GLib's complaints about
// D-Bus texts.
TEST_F(ApplicationEventsTest, AnAddressOrPayloadThatIsNotUtf8IsRefusedWhenForwarded) {
    const std::string file = m_home + "/push-latin1.json";
    std::ofstream(file) << "{\"aps\":{\"alert\":{\"body\":\"caf\xe9\"}}}";
    const std::string errors = m_home + "/forward-errors.txt";
    auto args = programArgs();
    args.insert(args.end(), {"porticodemo://url=" + m_server.url("/second.html?q=\xff\xfe"), "--push", file});
    EXPECT_EQ(PorticoRun(args, errors).end(), std::optional<int>(0));
    const std::string said = errorsIn(errors);
    EXPECT_EQ(said.find("CRITICAL"), std::string::npos) << said;
    EXPECT_NE(said.find("refused an incoming address that is not UTF-8 text"), std::string::npos) << said;
    EXPECT_NE(said.find("refused an incoming push payload that is not UTF-8 text"), std::string::npos)
        << said;
}

// An address no part of the application takes is logged by its scheme and host only: its path and
// query may hold a token.
TEST_F(ApplicationEventsTest, AnAddressNoPartTakesIsLoggedWithoutItsPathOrQuery) {
    const std::string home = m_home + "-log";
    const std::string errors = m_home + "/first-errors.txt";
    PorticoRun first({"--bundle", std::string(PORTICO_BINARY_DIR) + "/bundles/demo", "--home", home,
                      "https://user:s3cret@login.example.com/s3cret?token=s3cret#s3cret"},
                     errors);
    const std::string said = errorsOnceTheyHold(errors, "no part of the application takes");
    first.stop(SIGTERM);
    std::filesystem::remove_all(home);
    EXPECT_NE(said.find("no part of the application takes an address of https://login.example.com"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
}

TEST_F(ApplicationEventsTest, PushPayloadFromAnotherProgramOpensItsPage) {
    const std::string file = m_home + "/push.json";
    std::ofstream(file) << R"({"aps":{"alert":{"title":"上新","body":"新品到了"}},"type":"2","url":")"
                        << m_server.url("/inner.html?from=push") << R"("})";
    auto args = programArgs();
    args.insert(args.end(), {"--push", file});
    EXPECT_EQ(runPortico(args), std::optional<int>(0));
    // The window takes the focus when the display gives it, so the payload meets either state: not
    // active (the user is in the terminal that ran `portico --push`), the page opens at once and the
    // desktop shows the notification; active, the alert offers "查看", which opens it.
    auto root = AppDelegate::shareInstance().window->rootViewController();
    auto alert = [&] {
        return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
    };
    ASSERT_TRUE(support::spinUntil([&] { return alert() || seen("/inner.html?from=push"); }, 20s));
    if (auto shown = alert()) {
        EXPECT_EQ(shown->title(), "上新");
        EXPECT_TRUE(m_notifications.empty());
        EXPECT_TRUE(shown->tapAction("查看"));
    } else {
        EXPECT_EQ(m_notifications, std::vector<std::string>{"上新|新品到了"});
    }
    EXPECT_TRUE(requested("/inner.html?from=push"));
}

} // namespace
} // namespace portico

namespace portico {
namespace {

// One application per data folder: programs on separate folders never hand their requests to each
// other; an identifier that is not a valid application name still gives a valid one.
TEST(ProgramInstanceIdTest, OnePerDataFolderAndAlwaysValid) {
    const std::string a =
        gtk::applicationIdFor("com.portico.demo", "/home/u/.local/share/portico/com.portico.demo");
    EXPECT_EQ(a.rfind("com.portico.demo.h", 0), 0u) << a;
    EXPECT_EQ(a, gtk::applicationIdFor("com.portico.demo", "/home/u/.local/share/portico/com.portico.demo"));
    EXPECT_NE(a, gtk::applicationIdFor("com.portico.demo", "/tmp/other"));
    for (const char* identifier : {"", "demo", "com.7shop.app", "com..x!y.z", "a.b"})
        EXPECT_TRUE(g_application_id_is_valid(gtk::applicationIdFor(identifier, "/h").c_str())) << identifier;
}

} // namespace
} // namespace portico

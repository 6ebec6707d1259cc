// Other applications and the sound output on a desktop of the test's own: this program runs with its
// XDG data and configuration folders and its PulseAudio address inside one folder (the ctest entry
// "integration_private_desktop" sets them before the program starts, since GLib and libpulse read
// them once). There a desktop file claims a private URL scheme, found through GIO's real lookup, and
// a throwaway PulseAudio server with a null sink is the default output.
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "helpers/PorticoTest.h"
#include "helpers/TestDaemon.h"
#include "helpers/gtk/ContainerPage.h"
#include "platform/device/Launcher.h"
#include "platform/device/Volume.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace portico {
namespace {

using namespace std::chrono_literals;
using fnd::Value;
using testing::ContainerPage;
namespace fs = std::filesystem;

constexpr const char* kScheme = "porticotest";

// The folder the ctest entry gave this program, or nothing when it runs on the user's own desktop.
std::optional<fs::path> privateDesktop() {
    const char* folder = std::getenv("PORTICO_PRIVATE_DESKTOP");
    if (!folder || !*folder) return std::nullopt;
    return fs::path(folder);
}

// What a program prints, run by argument vector (no shell); nothing when it cannot run or fails.
std::optional<std::string> outputOf(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    const gboolean ran = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                      &out, nullptr, &status, nullptr);
    std::optional<std::string> text;
    if (ran && g_spawn_check_wait_status(status, nullptr)) text = out ? out : "";
    g_free(out);
    return text;
}

class PrivateDesktopTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        if (!privateDesktop())
            GTEST_SKIP() << "needs a desktop of its own: run through ctest -R integration_private_desktop";
        PorticoTest::SetUp();
        folder = *privateDesktop();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder / "data" / "applications");
        fs::create_directories(folder / "config");
        fs::permissions(folder, fs::perms::owner_all);
        portico::testing::resetBridgeCommandTable();
        ASSERT_TRUE(plugCommands(BridgeCommandTable::shareInstance()).ok());
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        if (!privateDesktop()) return;
        page.reset();
        PorticoTest::TearDown();
    }

    ContainerPage& open(const Value& settings) {
        Value all = {{"MainUrl", server.url("/index.html")}};
        all.update(settings);
        portico::testing::installSettings(all);
        page = std::make_unique<ContainerPage>();
        ContainerPage::serveBridgePage(server);
        EXPECT_TRUE(page->loadBridgePage(server));
        return *page;
    }

    fs::path folder;
    support::LoopbackServer server;
    std::unique_ptr<ContainerPage> page;
};

// A desktop file for the private scheme whose program writes the address it was given to a file,
// and the MIME cache that installing it writes (update-desktop-database), which GIO reads.
void installSchemeHandler(const fs::path& folder) {
    const fs::path program = folder / "open-app";
    ASSERT_TRUE(fnd::writeFileAtomically(program.string(),
                                         "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.opened.tmp\" && "
                                         "mv \"$0.opened.tmp\" \"$0.opened\"\n")
                    .ok());
    fs::permissions(program, fs::perms::owner_all);
    const std::string desktop = std::string("[Desktop Entry]\nType=Application\nName=Portico test app\n") +
                                "Exec=" + program.string() + " %u\nNoDisplay=true\n" +
                                "MimeType=x-scheme-handler/" + kScheme + ";\n";
    const fs::path applications = folder / "data" / "applications";
    ASSERT_TRUE(fnd::writeFileAtomically((applications / "portico-test-app.desktop").string(), desktop).ok());
    ASSERT_TRUE(fnd::writeFileAtomically((applications / "mimeinfo.cache").string(),
                                         std::string("[MIME Cache]\nx-scheme-handler/") + kScheme +
                                             "=portico-test-app.desktop;\n")
                    .ok());
}

TEST_F(PrivateDesktopTest, AnAppOfAPrivateSchemeIsFoundAndRun) {
    installSchemeHandler(folder);
    // The customer lists the application among those it asks about.
    const fs::path bundle = folder / "bundle";
    fs::create_directories(bundle);
    ASSERT_TRUE(fnd::plist::writeXmlFile((bundle / "Info.plist").string(),
                                         Value{{"LSApplicationQueriesSchemes", Value::array({kScheme})}})
                    .ok());
    fnd::Bundle::setMain(bundle.string());
    auto previous = device::Launcher::install(device::makeDesktopLauncher());
    auto& p = open({{"isCheckAppInstalled", "1"}, {"isOpenOtherApp", "1"}});
    const std::string address = std::string(kScheme) + "://order?id=7&from=%E4%BD%A0";

    const struct {
        const char* command;
        std::string scheme;
        std::string answer;
    } rows[] = {
        {"checkAppInstalled", address, "{code:1,app:" + address + "}"},
        {"checkAppInstalled", "PorticoTest://", "{code:1,app:PorticoTest://}"},
        {"checkAppInstalled", "porticonone://x", "{code:0,app:porticonone://x}"},
        {"openApp", "porticonone://x", "{code:0,app:porticonone://x}"},
        {"openApp", address, "{code:1,app:" + address + "}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.command) + " " + row.scheme);
        EXPECT_EQ(p.call({{"methodName", row.command}, {"urlScheme", row.scheme}}),
                  std::optional<std::string>(row.answer));
    }
    // The desktop file's program ran with the address exactly as the page sent it.
    const fs::path opened = folder / "open-app.opened";
    ASSERT_TRUE(support::spinUntil([&] { return fs::exists(opened); }, 10s));
    const auto text = fnd::readFile(opened.string());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, address);
    device::Launcher::install(std::move(previous));
}

// A PulseAudio server of the test's own, on the address this program was given, with a null sink.
class ThrowawaySoundServer {
public:
    explicit ThrowawaySoundServer(const fs::path& folder) {
        const char* address = std::getenv("PULSE_SERVER");
        if (!address || std::string(address).rfind("unix:", 0) != 0) {
            m_why = "PULSE_SERVER names no socket of this test";
            return;
        }
        m_socket = std::string(address).substr(5);
        fs::create_directories(folder / "pulse-runtime");
        fs::permissions(folder / "pulse-runtime", fs::perms::owner_all);
        const std::vector<std::string> argv = {"pulseaudio",
                                               "--daemonize=no",
                                               "-n",
                                               "--exit-idle-time=-1",
                                               "--use-pid-file=no",
                                               "--log-level=error",
                                               "--load=module-null-sink sink_name=portico_null",
                                               "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                                                   m_socket};
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        gchar** env = g_get_environ();
        env = g_environ_setenv(env, "XDG_RUNTIME_DIR", (folder / "pulse-runtime").c_str(), TRUE);
        env = g_environ_setenv(env, "HOME", folder.c_str(), TRUE);
        GError* error = nullptr;
        const gboolean started = g_spawn_async(
            nullptr, args.data(), env,
            GSpawnFlags(testing::kTestDaemonFlags | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_DO_NOT_REAP_CHILD),
            testing::endWithTestProgram, nullptr, &m_pid, &error);
        g_strfreev(env);
        if (!started) {
            m_why = std::string("pulseaudio cannot start: ") + (error ? error->message : "?");
            if (error) g_error_free(error);
            return;
        }
        // The socket is made after the sink, so the server is ready once it is there.
        if (!support::spinUntil([this] { return fs::exists(m_socket) || exited(); }, 15s) || exited())
            m_why = "pulseaudio did not come up (it may refuse this user or find no audio setup)";
    }
    ~ThrowawaySoundServer() {
        if (m_pid <= 0 || m_exited) return;
        kill(m_pid, SIGTERM);
        support::spinUntil([this] { return exited(); }, 5s);
        if (!m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ThrowawaySoundServer(const ThrowawaySoundServer&) = delete;
    ThrowawaySoundServer& operator=(const ThrowawaySoundServer&) = delete;

    // Why the server is not there; empty when it runs.
    const std::string& why() const { return m_why; }

    // The default sink's first channel as the server keeps it (0 ... 65536 for 0 ... 100 %).
    std::optional<long> rawVolume() const {
        const auto text = outputOf({"pactl", "get-sink-volume", "@DEFAULT_SINK@"});
        const auto colon = text ? text->find(": ", text->find("front-left")) : std::string::npos;
        if (colon == std::string::npos) return std::nullopt;
        return std::strtol(text->c_str() + colon + 2, nullptr, 10);
    }
    bool setRawVolume(long raw) const {
        return outputOf({"pactl", "set-sink-volume", "@DEFAULT_SINK@", std::to_string(raw)}).has_value();
    }

private:
    bool exited() {
        if (!m_exited && m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_exited = true;
        return m_exited;
    }

    GPid m_pid = 0;
    bool m_exited = false;
    std::string m_socket;
    std::string m_why;
};

std::optional<double> readVolume(device::Volume& volume) {
    return support::awaitAnswer<double>([&](auto done) { volume.getVolume(done); }, 10s);
}

TEST_F(PrivateDesktopTest, WithoutASoundServerTheVolumeIsAModelValue) {
    auto volume = device::makeSoundServerVolume();
    EXPECT_EQ(readVolume(*volume), std::optional<double>(0.5));
    volume->setVolume(0.25);
    EXPECT_EQ(readVolume(*volume), std::optional<double>(0.25));
}

TEST_F(PrivateDesktopTest, TheVolumeCommandsReadAndSetTheSoundServersOutput) {
    ThrowawaySoundServer sound(folder);
    if (!sound.why().empty()) GTEST_SKIP() << "no throwaway PulseAudio server: " << sound.why();
    ASSERT_TRUE(sound.setRawVolume(16384)); // 25 %
    auto previous = device::Volume::install(device::makeSoundServerVolume());
    auto& p = open(Value::object());

    EXPECT_EQ(p.call({{"methodName", "getVolume"}}), std::optional<std::string>("0.250000"));
    const struct {
        Value volume;
        long raw;
        const char* answer;
    } rows[] = {
        {0.75, 49152, "0.750000"},
        {7, 65536, "1.000000"},     // clamped
        {-1, 0, "0.000000"},        // clamped
        {"0.5", 32768, "0.500000"}, // a number sent as text
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.volume.dump());
        p.evaluate("QZMJSBridge({methodName:'setVolume',volume:" + row.volume.dump() + "}),true");
        EXPECT_TRUE(support::spinUntil([&] { return sound.rawVolume() == row.raw; }, 10s))
            << *sound.rawVolume();
        EXPECT_EQ(p.call({{"methodName", "getVolume"}}), std::optional<std::string>(row.answer));
    }
    device::Volume::install(std::move(previous));
}

// A read asked right after a set sees the value set, not the one before it.
TEST_F(PrivateDesktopTest, AReadRightAfterASetSeesTheSetVolume) {
    ThrowawaySoundServer sound(folder);
    if (!sound.why().empty()) GTEST_SKIP() << "no throwaway PulseAudio server: " << sound.why();
    ASSERT_TRUE(sound.setRawVolume(16384));
    auto volume = device::makeSoundServerVolume();
    ASSERT_EQ(readVolume(*volume), std::optional<double>(0.25));
    for (const double value : {0.75, 0.5, 1.0}) {
        SCOPED_TRACE(value);
        volume->setVolume(value);
        EXPECT_EQ(readVolume(*volume), std::optional<double>(value));
    }
}

} // namespace
} // namespace portico

// The `portico` program and the demo server, run as the user runs them: the demo server on its
// port, the app with the demo bundle writing a screenshot.
#include "helpers/TempFolder.h"
#include "helpers/gtk/DemoSettings.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kDemoPort = 8787; // the demo settings' "MainUrl" points here

// A child process that is ended (SIGTERM, then SIGKILL) when the holder goes.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGTERM);
            if (!waitFor(5s)) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
        }
    }

    bool started() const { return m_pid > 0; }
    bool running() {
        poll();
        return m_pid > 0 && !m_status;
    }
    // The exit code once the child has ended within the time-out; -1 for a signal.
    std::optional<int> waitFor(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!poll() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
        }
        return m_status;
    }

private:
    bool poll() {
        if (m_pid <= 0 || m_status) {
            return m_status.has_value();
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return m_status.has_value();
    }

    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// True when nothing listens on the loopback port. The closed connections of an earlier server on it
// linger for a while, but they do not keep the demo server from listening there again.
bool portIsFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool refused =
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
    close(fd);
    return refused;
}

bool waitUntilAnswering(Child& server, int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline && server.running()) {
        if (auto res = client.Get("/")) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

fs::path binary(const char* name) {
    return fs::path(PORTICO_BINARY_DIR) / name;
}

class TempDir {
public:
    TempDir() : m_path(portico::testing::makeTempFolder("app")) {}
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) {
            fs::remove_all(m_path, ec);
        }
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(GdkPixbuf* pixbuf, int x, int y) {
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                      x * gdk_pixbuf_get_n_channels(pixbuf);
    return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

TEST(DemoServerTest, ServesTheSiteAndFixturesButNothingOutside) {
    fs::path server = binary("tools/portico-demo-server");
    if (!fs::exists(server)) {
        GTEST_SKIP() << server << " is not built";
    }
    // A free port of our own: the server is started with --port.
    int port = 0;
    for (int candidate = 18787; candidate < 18887 && port == 0; ++candidate) {
        port = portIsFree(candidate) ? candidate : 0;
    }
    ASSERT_NE(port, 0);
    TempDir tmp;
    fs::create_directories(tmp.path() / "fixtures" / "api");
    std::ofstream(tmp.path() / "fixtures" / "api" / "version.json") << R"({"code":"200"})";
    std::ofstream(tmp.path() / "secret.json") << R"({"secret":true})";

    Child child({server.string(), "--port", std::to_string(port), "--root",
                 std::string(PORTICO_SOURCE_DIR) + "/examples/demo/site", "--fixtures",
                 (tmp.path() / "fixtures").string()});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(waitUntilAnswering(child, port));

    httplib::Client client("127.0.0.1", port);
    auto index = client.Get("/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
    EXPECT_NE(index->body.find("欢迎使用 Portico"), std::string::npos);
    EXPECT_NE(index->get_header_value("Content-Type").find("text/html"), std::string::npos);

    for (const char* path : {"/api/version", "/api/version.json"}) {
        auto get = client.Get(path);
        ASSERT_TRUE(get) << path;
        EXPECT_EQ(get->status, 200) << path;
        EXPECT_EQ(get->body, R"({"code":"200"})") << path;
        EXPECT_NE(get->get_header_value("Content-Type").find("application/json"), std::string::npos);
    }
    auto post = client.Post("/api/version", "a=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->body, R"({"code":"200"})");

    for (const char* path : {"/../secret", "/../secret.json", "/api/../../secret", "/missing"}) {
        auto get = client.Get(path);
        ASSERT_TRUE(get) << path;
        EXPECT_EQ(get->status, 404) << path;
        EXPECT_EQ(get->body.find("secret"), std::string::npos) << path;
    }
}

// The program run as the user runs it, against the demo server on the demo settings' port. The
// server serves every test of the suite: a port just given up stays taken for a minute.
class PorticoAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(binary("portico")) || !fs::exists(binary("tools/portico-demo-server")) ||
            !fs::is_directory(binary("bundles/demo"))) {
            skipReason = "portico, the demo server or the demo bundle is not built";
            return;
        }
        if (!portIsFree(kDemoPort)) {
            skipReason =
                "port " + std::to_string(kDemoPort) + " is busy; the demo settings load their page from it";
            return;
        }
        // The demo bundle without its launch covers, so that the first page is what the screenshot shows.
        bundleFolder = new TempDir;
        const auto written =
            portico::testing::writeDemoBundleWithoutLaunchCovers((bundleFolder->path() / "demo").string());
        if (!written.ok()) {
            skipReason = "the test bundle was not written: " + written.error().message;
            return;
        }
        demo = new Child({binary("tools/portico-demo-server").string(), "--port", std::to_string(kDemoPort),
                          "--root", std::string(PORTICO_SOURCE_DIR) + "/examples/demo/site"});
        answering = demo->started() && waitUntilAnswering(*demo, kDemoPort);
    }
    static void TearDownTestSuite() {
        delete demo;
        demo = nullptr;
        delete bundleFolder;
        bundleFolder = nullptr;
        answering = false;
    }
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        ASSERT_TRUE(answering) << "the demo server does not answer";
    }

    // Runs the program on the demo bundle until it has written the screenshot of the first page.
    std::unique_ptr<Child> runUntilScreenshot() {
        return std::make_unique<Child>(std::vector<std::string>{app.string(), "--bundle", bundle.string(),
                                                                "--home", home.string(), "--screenshot",
                                                                shot.string(), "--exit-after", "30"});
    }

    static inline Child* demo = nullptr;
    static inline TempDir* bundleFolder = nullptr;
    static inline std::string skipReason;
    static inline bool answering = false;
    const fs::path app = binary("portico");
    const fs::path bundle = bundleFolder != nullptr ? bundleFolder->path() / "demo" : fs::path();
    TempDir tmp;
    const fs::path home = tmp.path() / "home";
    const fs::path shot = tmp.path() / "shot.png";
};

TEST_F(PorticoAppTest, DemoBundleScreenshotShowsTheBarAndThePage) {
    auto portico = runUntilScreenshot();
    ASSERT_TRUE(portico->started());
    auto status = portico->waitFor(45s);
    ASSERT_TRUE(status.has_value()) << "portico did not end";
    EXPECT_EQ(*status, 0);
    ASSERT_TRUE(fs::exists(shot));

    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(shot.c_str(), &error);
    ASSERT_NE(pixbuf, nullptr) << (error != nullptr ? error->message : "");
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int scale = width / 375;
    EXPECT_GE(scale, 1);
    EXPECT_EQ(width, 375 * scale);
    EXPECT_EQ(height, 667 * scale);
    if (scale >= 1 && width == 375 * scale && height == 667 * scale) {
        // The demo's bar colour ("NavBarBgColor" 1E88E5) fills the top of the window, behind the
        // status bar as well.
        const Rgb kNavBar{0x1E, 0x88, 0xE5};
        Rgb bar = pixelAt(pixbuf, 10 * scale, 10 * scale);
        EXPECT_TRUE(near(bar, kNavBar)) << bar.r << "," << bar.g << "," << bar.b;
        // The page below the bar is not one flat colour: the heading and text are drawn.
        Rgb first = pixelAt(pixbuf, 0, 120 * scale);
        bool varied = false;
        for (int y = 70 * scale; y < height && !varied; y += 2) {
            for (int x = 0; x < width && !varied; x += 2) {
                varied = !near(pixelAt(pixbuf, x, y), first);
            }
        }
        EXPECT_TRUE(varied) << "the page area is blank";
    }
    g_object_unref(pixbuf);
}

// Started with the usual umask 022, the web engine would leave its storage and caches readable by
// every user of the machine: whatever the program and its web processes create is the user's alone.
TEST_F(PorticoAppTest, EverythingItWritesIsTheUsersAlone) {
    const mode_t started = umask(022);
    auto portico = runUntilScreenshot();
    umask(started);
    ASSERT_TRUE(portico->started());
    ASSERT_EQ(portico->waitFor(45s), std::optional<int>(0));

    // The engine's storage, its cache of the page and the cookie store are among what was written.
    for (const char* written :
         {"Library/WebKit/storage", "Library/Caches/WebKit/WebKitCache", "Library/Cookies"})
        EXPECT_TRUE(fs::exists(home / written)) << written;
    const auto opened = fs::perms::group_all | fs::perms::others_all;
    std::vector<std::string> readableByOthers;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if ((entry.symlink_status().permissions() & opened) != fs::perms::none)
            readableByOthers.push_back(entry.path().lexically_relative(home).string());
    }
    EXPECT_EQ(readableByOthers, std::vector<std::string>());
    EXPECT_EQ(fs::status(home).permissions(), fs::perms::owner_all);
}

} // namespace

// Documents a page downloads and previews, and the video player page's network prompts.
#include "helpers/BridgeHarness.h"

#include "core/NotificationNames.h"
#include "platform/device/DownloadFolder.h"
#include "platform/device/testing/FakeLauncher.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/DocumentDownloads.h"
#include "services/PlayerVC.h"
#include "services/QLPreviewController.h"
#include "support/LoopbackServer.h"
#include "web/PWKWebView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace portico {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fnd::Value;
using testing::BridgeHarness;

// Follows a document from a page's request to its file and its preview, and a player page through
// changes of network. The document tests send bridge calls or call the download code directly, let
// the scheduler run until the transfer has answered, then look at the folder, the evaluated
// scripts and the presented controller. The player tests set a fake network status, post the
// matching notification and count the alerts raised. The download folder, the reachability and the
// launcher are process-wide replacements, so each is put in place before the code that reads it
// runs.
class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder;
        // remove_all clears what an interrupted run left.
        folder = fs::temp_directory_path() / ("portico-documents-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        device::setDownloadFolder(folder.string());
        harness = std::make_unique<BridgeHarness>(Value{{"isjsDownloadFile", "1"}});
        screen = std::make_shared<ui::ViewController>();
        // The tests look for the preview on this screen, so the web container has to hang in its
        // view and the screen in a visible window.
        screen->view()->addSubview(harness->container().shared_from_this());
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Lets work queued during the set-up finish, so that it does not mix with what a test
        // starts.
        harness->scheduler().runPending();
    }
    void TearDown() override {
        // The window and the screen go before the harness because the screen's view shares
        // ownership of the harness's container. The folder is removed last, when the harness can
        // no longer write to it.
        window.reset();
        screen.reset();
        harness.reset();
        device::setDownloadFolder("");
        fs::remove_all(folder);
    }
    std::vector<std::string> scripts() { return harness->engine().evaluatedScripts(); }
    // Lists hidden and partly written files too, so comparing with the exact names also proves
    // that no temporary file stayed behind.
    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    std::unique_ptr<BridgeHarness> harness;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
};

TEST_F(DocumentsTest, AMissingDocumentIsDownloadedWithProgressAndPreviewedTheNextTime) {
    support::LoopbackServer server;
    // The page's address keeps its valid escape: "%20" is asked, not "%2520".
    std::string report;
    // Each line carries the byte offset at which it starts: the first is 15 bytes long, so the
    // second reads "第 15 行". A lost or repeated piece therefore shows in the comparison. The
    // three-byte characters give the preview's cut something to split.
    while (report.size() < 200000)
        report += "第 " + std::to_string(report.size()) + " 行 line\n";
    server.serve("/files/report one.txt", report, "application/octet-stream");
    ASSERT_TRUE(server.start());
    // The name climbs two folders up, but the file must land as report.txt directly in the
    // download folder.
    harness->call({{"methodName", "IOSDownloadOtherFile"},
                   {"fileUrl", server.url("/files/report%20one.txt")},
                   {"fileName", "../../report.txt"},
                   {"callbackMethod", "progress"}});
    const auto path = folder / "report.txt";
    ASSERT_TRUE(harness->scheduler().runUntil([&] { return fs::exists(path); }, 10s));
    // The file can be in place before the last progress script has been evaluated, hence a second
    // wait. Its result is not checked here because the expectation below prints the script that
    // did arrive.
    harness->scheduler().runUntil(
        [&] {
            return scripts().size() > 0 && scripts().back() == BridgeHarness::answer("progress", "1.000000");
        },
        5s);
    EXPECT_EQ(scripts().back(), BridgeHarness::answer("progress", "1.000000"));
    EXPECT_EQ(fs::file_size(path), report.size());
    EXPECT_FALSE(screen->presentedViewController()); // not previewed after the download
    EXPECT_EQ(leftovers(), std::vector<std::string>{"report.txt"});

    // The same request again (the variant that keeps the stored function): the preview, no answer.
    const auto answered = scripts().size();
    // "x" is no address to download from, so the preview can only come from the file already
    // stored under this name.
    harness->call({{"methodName", "IOSDownloadShowOtherFile"}, {"fileUrl", "x"}, {"fileName", "report.txt"}});
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(navigation);
    auto preview = std::dynamic_pointer_cast<QLPreviewController>(navigation->topViewController());
    ASSERT_TRUE(preview);
    // Asks for the view first, so that the text view is read after the page has been built.
    preview->view();
    ASSERT_TRUE(preview->textView);
    // Shown up to the limit, cut at a character's start.
    const std::string shown = preview->textView->text();
    EXPECT_LE(shown.size(), QLPreviewController::kMostTextBytes);
    // A UTF-8 character has at most four bytes, so backing up to a character's start drops at most
    // three: the size lies between the limit less 3 and the limit.
    EXPECT_GT(shown.size(), QLPreviewController::kMostTextBytes - 4);
    EXPECT_EQ(report.substr(0, shown.size()), shown);
    EXPECT_EQ(scripts().size(), answered);
}

TEST_F(DocumentsTest, FailedOrRefusedDownloadsLeaveNoFile) {
    support::LoopbackServer server;
    server.server().Get("/missing.pdf",
                        [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    ASSERT_TRUE(server.start());
    struct Case {
        std::string url, name;
    };
    // An error status, a scheme other than the web's, a port where nothing listens, and a name
    // that yields no path.
    const Case cases[] = {
        {server.url("/missing.pdf"), "a.pdf"},
        {"file:///etc/passwd", "passwd.txt"},
        {"http://127.0.0.1:1/closed.pdf", "b.pdf"},
        {server.url("/missing.pdf"), ".."},
    };
    for (const auto& c : cases) {
        // The result starts as true, so the false expected below can only have come from the
        // callback.
        bool finished = false, arrived = true;
        const std::string path = DocumentDownloads::documentPath(c.name);
        if (path.empty()) continue; // no safe name: nothing to write
        DocumentDownloads::downloadOtherPath(path, c.url, {},
                                             [&](bool ok) { finished = true, arrived = ok; });
        ASSERT_TRUE(harness->scheduler().runUntil([&] { return finished; }, 10s)) << c.url;
        EXPECT_FALSE(arrived) << c.url;
    }
    EXPECT_EQ(DocumentDownloads::documentPath(".."), "");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(DocumentsTest, PreviewsShowPicturesAndTextHandTheRestOnOrOpenNothing) {
    device::testing::ScopedFakeLauncher launcher;
    using K = QLPreviewController::Kind;
    struct Case {
        const char* name;
        K kind;
    };
    // The upper-case extension checks that case is ignored. Scripts and web pages are refused
    // outright instead of being handed to another application.
    for (const auto& c :
         {Case{"a.PNG", K::Picture}, Case{"notes.txt", K::Text}, Case{"b.pdf", K::DefaultApplication},
          Case{"c.docx", K::DefaultApplication}, Case{"d.mp4", K::DefaultApplication},
          Case{"run.sh", K::None}, Case{"page.html", K::None}, Case{"noextension", K::None}}) {
        EXPECT_EQ(QLPreviewController::kindOf(c.name), c.kind) << c.name;
    }
    std::ofstream(folder / "b.pdf") << "%PDF-1.4";
    std::ofstream(folder / "run.sh") << "echo hi";
    // preview() returns false both for a file handed on and for one refused; the launcher's record
    // tells the two apart, as it holds the PDF alone.
    EXPECT_FALSE(QLPreviewController::preview((folder / "b.pdf").string(), screen));
    EXPECT_FALSE(QLPreviewController::preview((folder / "run.sh").string(), screen));
    EXPECT_EQ(launcher->opened(), std::vector<std::string>{"file://" + (folder / "b.pdf").string()});
    EXPECT_FALSE(screen->presentedViewController());
}

// Members are built before the constructor's body, so the harness and the Wi-Fi status are in
// place when the window appears. They are destroyed in reverse order: window and root go before
// the reachability and the harness.
class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() {
        root = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<PlayerVC> open(const std::string& url) {
        auto page = PlayerVC::create(url, "<b>片名</b>");
        root->presentViewController(page, ui::Animated::No);
        page->view();
        return page;
    }
    // Changes the status before posting, so that a page asking for the current network while it
    // handles the notification reads the new one.
    void move(net::NetworkStatus status) {
        reachability->setStatus(status);
        harness.scheduler().runPending();
        fnd::NotificationCenter::defaultCenter().post(notification::kNetworkReachabilityChangedNotification,
                                                      static_cast<int>(status));
    }
    // Counts over the alert history, so alerts already dismissed still count; each matching
    // message adds 1.
    int cellularAlerts() {
        int n = 0;
        for (const auto& alert : ui::testing::alertHistory())
            n += alert->message() == PlayerVC::kCellularMessage;
        return n;
    }

    BridgeHarness harness;
    net::testing::ScopedFakeReachability reachability{net::NetworkStatus::ReachableViaWiFi};
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
};

// The count goes 0 on Wi-Fi, 1 on the first move to cellular, 1 on a repeated notification, 2
// after Wi-Fi and back, and stays 2 once the user has chosen to go on.
TEST_F(PlayerTest, TheCellularNetworkPausesAndAsksOnEachMoveIntoIt) {
    auto page = open("https://video.example.com/a.mp4");
    EXPECT_TRUE(page->playing());
    EXPECT_EQ(page->titleLabel->text(), "<b>片名</b>"); // plain text
    EXPECT_EQ(cellularAlerts(), 0);
    move(net::NetworkStatus::ReachableViaWWAN);
    EXPECT_FALSE(page->playing());
    EXPECT_EQ(cellularAlerts(), 1);
    move(net::NetworkStatus::ReachableViaWWAN); // no move: not asked again
    EXPECT_EQ(cellularAlerts(), 1);
    page->dismissViewController(ui::Animated::No); // the alert goes unanswered
    move(net::NetworkStatus::ReachableViaWiFi);
    move(net::NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(cellularAlerts(), 2);
    // "继续观看": plays and never asks again for this page.
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    alert->tapAction("继续观看");
    EXPECT_TRUE(page->playing());
    move(net::NetworkStatus::ReachableViaWiFi);
    move(net::NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(cellularAlerts(), 2);
    EXPECT_EQ(page->supportedInterfaceOrientations(), ui::kOrientationMaskLandscape);
}

TEST_F(PlayerTest, OpenedOnCellularItAsksAtOnceAndLeavingCloses) {
    // Set before the page opens, so no move takes place: the question has to come from opening
    // alone.
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    auto page = open("https://video.example.com/a.mp4");
    EXPECT_FALSE(page->playing());
    EXPECT_EQ(cellularAlerts(), 1);
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->actions().at(0)->title, "退出观看");
    alert->tapAction("退出观看");
    // Leaving must close the page along with its alert, which leaves the root presenting nothing.
    EXPECT_FALSE(root->presentedViewController());
    // Only web addresses are played; the page still opens.
    auto local = open("file:///etc/passwd");
    // The page exists without a player view, so code using playerView has to allow for null.
    EXPECT_FALSE(local->playerView);
    EXPECT_EQ(PlayerVC::sideInset(true), 44);
    EXPECT_EQ(PlayerVC::sideInset(false), 0);
}

} // namespace
} // namespace portico

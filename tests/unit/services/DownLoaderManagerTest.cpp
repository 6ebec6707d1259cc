// Album downloads: the picture sniff, the progress text, names from answers, and what lands in the
// album (or nowhere) for each kind of answer.
#include "services/DownLoaderManager.h"

#include "platform/device/PhotoAlbum.h"
#include "platform/device/QrDecoder.h"
#include "platform/device/testing/FakeMediaProbe.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "support/LoopbackServer.h"

#include "helpers/BlackAndWhitePng.h"
#include "helpers/CodePictures.h"
#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace portico {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Checks how a download is judged, named and stored. The first tests call pure functions on bytes,
// lengths and headers; the others fetch from a loopback server on real worker threads and run the
// main queue until files show up in temporary album folders. The manager and the album roots are
// shared by the whole process, so the fixture sets both up before a test and resets them after it.
// Where nothing should be stored, a test waits for a fixed time before it looks.
TEST(DownLoaderManagerSniffTest, PicturesByTheirFirstBytes) {
    struct Case {
        std::string bytes;
        bool picture;
    };
    // The RIFF rows give their length because the bytes contain NULs, at which a plain literal
    // would end. RIFF is a container shared with sound files, so bytes 8 to 11 decide: WEBP is a
    // picture, WAVE is not, and 11 bytes are too few to tell.
    const Case cases[] = {
        {"GIF89a", true},
        {"II*\0", true},
        {"MM\0*", true},
        {"\x89PNG", true},
        {"\xff\xd8\xff", true},
        {std::string("RIFF\x10\0\0\0WEBP", 12), true},
        {std::string("RIFF\x10\0\0\0WAVE", 12), false},
        {std::string("RIFF\x10\0\0\0WEB", 11), false},
        {"<html>", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownLoaderManager::contentTypeForImageData(c.bytes), c.picture) << c.bytes;
}

TEST(DownLoaderManagerSniffTest, ProgressTextAndNames) {
    EXPECT_EQ(DownLoaderManager::progressText(25, 100), "0.250000");
    EXPECT_EQ(DownLoaderManager::progressText(25, 0), std::nullopt);
    // A length of -1 must give no text either; dividing by it would report "-25.000000".
    EXPECT_EQ(DownLoaderManager::progressText(25, -1), std::nullopt);
    struct Case {
        std::string disposition, url, name;
    };
    // A name in the header wins over the address. Percent escapes are decoded before the folders
    // are cut off: "%2E%2E%2Fa.mp4" becomes "../a.mp4" and then "a.mp4". The query is dropped, and
    // where neither source leaves a usable name the result is "download".
    const Case cases[] = {
        {"", "https://a.example/v/clip.mp4?x=1", "clip.mp4"},
        {"attachment; filename=\"movie.webm\"", "https://a.example/get", "movie.webm"},
        {"attachment; filename*=UTF-8''%E8%A7%86%E9%A2%91.mp4", "https://a.example/get", "视频.mp4"},
        {"attachment; filename=\"../../a.mp4\"", "https://a.example/get", "a.mp4"},
        {"", "https://a.example/v/%2E%2E%2Fa.mp4", "a.mp4"},
        {"attachment; filename=\"\"", "https://a.example/", "download"},
        {"", "https://a.example/v/..", "download"},
    };
    for (const auto& c : cases) {
        net::HttpResponse response;
        // An empty disposition here means no header at all, which differs from a header whose
        // filename is empty.
        if (!c.disposition.empty()) response.headers.push_back({"Content-Disposition", c.disposition});
        EXPECT_EQ(DownLoaderManager::suggestedFilename(response, c.url), c.name)
            << c.disposition << " " << c.url;
    }
}

// The manager's downloads run against a local server, with album folders under a temporary root
// and a fake probe that decides what counts as a video.
class AlbumDownloadTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        root = fs::temp_directory_path() / ("portico-album-" + std::to_string(::getpid()));
        fs::create_directories(root / "Pictures");
        fs::create_directories(root / "Videos");
        // Has to precede the first download, so that nothing is written to the user's own albums.
        device::PhotoAlbum::setRoots((root / "Pictures").string(), (root / "Videos").string());
        const auto png = portico::testing::codePicture("picture")->pngData();
        server.serve("/p.png", std::string(png.begin(), png.end()), "image/png");
        // These 4000 bytes are no real video; whether they pass as one is up to the fake probe.
        server.serve("/clip.mp4", std::string(4000, 'v'), "video/mp4");
        server.serve("/photo.png", portico::testing::blackAndWhitePng(6000, 4000), "image/png");
        // A successful answer whose address ends in .png but whose body is a web page: the address
        // alone must not decide.
        server.serve("/error.png", "<html>oops</html>", "text/html");
        server.server().Get("/missing.mp4",
                            [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        ASSERT_TRUE(server.start());
        // The callback captures this fixture while the manager outlives it, so TearDown has to
        // clear it.
        DownLoaderManager::DownloadMyManager().DownloadManagerFinish = [this](const std::string& p) {
            progress.push_back(p);
        };
    }
    void TearDown() override {
        DownLoaderManager::DownloadMyManager().DownloadManagerFinish = nullptr;
        device::PhotoAlbum::setRoots("", "");
        fs::remove_all(root);
        PorticoTest::TearDown();
    }
    static std::vector<std::string> filesIn(const fs::path& dir) {
        std::vector<std::string> names;
        // An album folder that does not exist yet counts as empty; iterating over it would throw.
        if (fs::exists(dir))
            for (const auto& e : fs::directory_iterator(dir))
                names.push_back(e.path().filename().string());
        // Directory order is unspecified, so names are sorted before comparing. '-' sorts before
        // '.', which puts "clip-1.mp4" ahead of "clip.mp4".
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path album(device::AlbumKind kind) { return device::PhotoAlbum::folder(kind); }
    // The condition is never true, so this runs for the full 1.5 seconds. It serves tests that
    // expect no file and so have no event to wait for.
    void settle() {
        // Transfers run on real workers; a short run of the main queue lets the last steps land.
        scheduler->runUntil([] { return false; }, 1500ms);
    }

    fnd::testing::ScopedVirtualScheduler scheduler{false};
    // Optional so that a test can replace it with a probe that accepts something else.
    std::optional<device::testing::FakeMediaProbe> probe{std::in_place};
    support::LoopbackServer server;
    fs::path root;
    std::vector<std::string> progress;
};

TEST_F(AlbumDownloadTest, PicturesAndVideosLandInTheirAlbumsWithUniqueNames) {
    auto& manager = DownLoaderManager::DownloadMyManager();
    manager.startDownloadImageWithUrl(server.url("/p.png"));
    manager.startDownloadVedioWithUrl(server.url("/clip.mp4"));
    // The same address twice: the second file must get a name of its own instead of overwriting
    // the first.
    manager.startDownloadVedioWithUrl(server.url("/clip.mp4"));
    // A file being written shows as a hidden one beside the kept ones: the wait is for the kept
    // names alone.
    const std::vector<std::string> videos{"clip-1.mp4", "clip.mp4"};
    ASSERT_TRUE(scheduler->runUntil([&] { return filesIn(album(device::AlbumKind::Video)) == videos; }, 10s))
        << ::testing::PrintToString(filesIn(album(device::AlbumKind::Video)));
    ASSERT_TRUE(scheduler->runUntil(
        [&] {
            const auto pictures = filesIn(album(device::AlbumKind::Picture));
            return pictures.size() == 1 && pictures[0].front() != '.';
        },
        10s));
    EXPECT_EQ(fs::file_size(album(device::AlbumKind::Video) / "clip.mp4"), 4000u);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), "1.000000");
}

TEST_F(AlbumDownloadTest, ACameraPhotoLargerThanAScreenIsKeptWhole) {
    // 24 million pixels: more than any picture a page shows, less than a camera takes.
    DownLoaderManager::DownloadMyManager().startDownloadImageWithUrl(server.url("/photo.png"));
    const fs::path folder = album(device::AlbumKind::Picture);
    // Returns the name once exactly one visible file is there, otherwise an empty string, so it
    // serves both as the wait's condition and as the lookup afterwards.
    auto kept = [&] {
        const auto names = filesIn(folder); // the hidden file being written is not kept yet
        return names.size() == 1 && names[0].front() != '.' ? names[0] : std::string();
    };
    ASSERT_TRUE(scheduler->runUntil([&] { return !kept().empty(); }, 20s));
    const auto saved = fnd::readFile((folder / kept()).string());
    ASSERT_TRUE(saved);
    // Measured from the stored bytes, so a copy scaled down on the way to the album would fail
    // here.
    const auto size = device::imagePixelSize(*saved);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 6000);
    EXPECT_EQ(size->height, 4000);
    EXPECT_EQ(progress.back(), "1.000000");
}

TEST_F(AlbumDownloadTest, FailuresAndAnswersOfTheWrongKindLeaveNoFile) {
    probe.reset();
    probe.emplace(std::vector<std::string>{".never"});
    auto& manager = DownLoaderManager::DownloadMyManager();
    manager.startDownloadVedioWithUrl(server.url("/missing.mp4"));
    manager.startDownloadVedioWithUrl(server.url("/clip.mp4")); // holds no video for this probe
    manager.startDownloadImageWithUrl(server.url("/error.png"));
    manager.startDownloadImageWithUrl("file:///etc/passwd");
    // One question to the probe means the clip has arrived and been judged; the 404 answer must
    // not get that far. The other requests get their time from settle().
    ASSERT_TRUE(scheduler->runUntil([&] { return probe->asked().size() == 1; }, 10s));
    settle();
    EXPECT_TRUE(filesIn(album(device::AlbumKind::Video)).empty());
    EXPECT_TRUE(filesIn(album(device::AlbumKind::Picture)).empty());
    // The cache folder is checked as well, so a rejected transfer may not leave its temporary file
    // there.
    EXPECT_TRUE(filesIn(fnd::Paths::caches()).empty());
}

TEST_F(AlbumDownloadTest, TheSniffAsksForTheFirstBytes) {
    // Optionals keep "not answered yet" apart from "answered false": the wait tests for presence,
    // the expectations read the values.
    std::optional<bool> png, page, gone;
    DownLoaderManager::DownloadMyManager().judgeImageWithUrl(server.url("/p.png"), [&](bool p) { png = p; });
    DownLoaderManager::DownloadMyManager().judgeImageWithUrl(server.url("/error.png"),
                                                             [&](bool p) { page = p; });
    DownLoaderManager::DownloadMyManager().judgeImageWithUrl(server.url("/missing.mp4"),
                                                             [&](bool p) { gone = p; });
    ASSERT_TRUE(scheduler->runUntil([&] { return png && page && gone; }, 10s));
    EXPECT_TRUE(*png);
    EXPECT_FALSE(*page);
    // A failed request must still call back, with false; otherwise the wait above would time out.
    EXPECT_FALSE(*gone);
}

} // namespace
} // namespace portico

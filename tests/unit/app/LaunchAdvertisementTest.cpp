#include "LaunchFixture.h"

#include "core/AdvData.h"
#include "helpers/PngHeader.h"
#include "platform/foundation/Log.h"
#include "platform/net/testing/FakeReachability.h"
#include "support/LoopbackServer.h"

#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace portico::launchtest {
namespace {

using fnd::Value;
using namespace std::chrono_literals;

// The advertisement service and the pictures and video it names, on a loopback server.
class LaunchAdvertisementTest : public LaunchTest {
protected:
    explicit LaunchAdvertisementTest(GlobalQueue global = GlobalQueue::Inline) : LaunchTest(global) {}

    void SetUp() override {
        LaunchTest::SetUp();
        if (m_server.port() > 0) return; // a case of a table: the server runs already
        auto& server = m_server.server();
        server.Post("/adve", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_lock);
            ++m_asked;
            res.status = m_status;
            res.set_content(m_answer, "application/json");
        });
        server.Get("/pic.png", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_lock);
            ++m_pictures;
            res.set_content(m_picture, "image/png");
        });
        server.Get("/movie.mp4", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_lock);
            m_videoRanges.push_back(req.get_header_value("Range"));
            res.set_content("0123456789", "video/mp4");
        });
        ASSERT_TRUE(m_server.start());
        for (int i = 0; i < 2000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(1ms);
        auto png = ui::Image::filled({4, 4}, ui::Color::redColor())->pngData();
        m_picture.assign(png.begin(), png.end());
    }
    std::string pic() const { return m_server.url("/pic.png"); }
    std::string movie() const { return m_server.url("/movie.mp4"); }
    Value settings(Value extra = Value::object()) {
        Value s = {{"isRemoveLaunchImg", "1"},
                   {"is_adve", "1"},
                   {"adveType", "0"},
                   {"startPageTime", "3"},
                   {"api_adve", m_server.url("/adve")}};
        for (const auto& [k, v] : extra.items())
            s[k] = v;
        return s;
    }
    void answer(const std::string& body, int status = 200) {
        std::lock_guard lock(m_lock);
        m_answer = body;
        m_status = status;
    }
    static std::string imageAnswer(const std::string& address, int delayMs = 2000) {
        return R"({"code":"200","datas":{"ad_type":"1","is_video":false,"ad_pic":")" + address +
               R"(","ad_url":"https://shop.example.com/offer","ad_delay_time":)" + std::to_string(delayMs) +
               "}}";
    }
    static std::string videoAnswer(const std::string& address) {
        return R"({"code":"200","datas":{"ad_type":"1","is_video":true,"ad_pic":")" + address +
               R"(","ad_delay_time":3000}})";
    }
    // Runs the launch until the service was asked and what it started (downloads) is over.
    std::shared_ptr<SliderViewController> launch(Value s) {
        auto slider = start(std::move(s));
        EXPECT_TRUE(m_scheduler->runUntil([&] { return asked() > 0; }, 10s));
        m_scheduler->runUntil([] { return false; }, 300ms);
        return slider;
    }
    int asked() {
        std::lock_guard lock(m_lock);
        return m_asked;
    }
    int pictures() {
        std::lock_guard lock(m_lock);
        return m_pictures;
    }
    std::string cachedImagePath() const {
        return fnd::joinPath(fnd::joinPath(fnd::Paths::caches(), "advimage"), "adv.png");
    }
    std::string videoPath() const {
        return fnd::joinPath(LCDownloadManager::downloadFolder(), "qelmwebappVideo.mp4");
    }
    void cacheImage(const std::string& address) {
        ASSERT_TRUE(fnd::ensureDirectory(fnd::joinPath(fnd::Paths::caches(), "advimage")).ok());
        ASSERT_TRUE(fnd::writeFileAtomically(cachedImagePath(), m_picture).ok());
        fnd::UserDefaults::standardUserDefaults().setObject("localImgStr", address);
    }

    net::testing::ScopedFakeReachability m_reachability{net::NetworkStatus::ReachableViaWiFi};
    support::LoopbackServer m_server;
    std::mutex m_lock;
    std::string m_answer = "{}";
    int m_status = 200;
    int m_asked = 0;
    int m_pictures = 0;
    std::string m_picture;
    std::vector<std::string> m_videoRanges;
};

// What a launch shows and keeps for each stored state and answer.
TEST_F(LaunchAdvertisementTest, ImageBranchTable) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();

    // First launch: nothing stored, so nothing is shown; the answer is stored and its image cached.
    answer(imageAnswer(pic()));
    auto slider = launch(settings());
    EXPECT_FALSE(slider->advImageView);
    EXPECT_EQ(fnd::textOf(AdvData::stored(), "ad_pic"), pic());
    EXPECT_TRUE(m_scheduler->runUntil([&] { return defaults.stringForKey("localImgStr") == pic(); }, 10s));
    EXPECT_TRUE(fnd::fileExists(cachedImagePath()));
    advance(3 + 1 + 1);
    EXPECT_FALSE(slider->imageView);
    EXPECT_EQ(count999(), 1);

    // Second launch, same answer: the stored image shows at once from the file for the longer of its
    // 2 seconds and the start page's 3, and the picture is not fetched again.
    // The next run: a fresh home with what the first run left.
    TearDown();
    SetUp();
    AdvData::store({{"ad_type", "1"},
                    {"is_video", false},
                    {"ad_pic", pic()},
                    {"ad_delay_time", 2000},
                    {"ad_url", "https://shop.example.com/offer"}});
    cacheImage(pic());
    answer(imageAnswer(pic()));
    slider = launch(settings());
    ASSERT_TRUE(slider->advImageView);
    EXPECT_EQ(slider->count, 3);
    EXPECT_EQ(pictures(), 1);
    advance(3 + 1 + 0.5);
    EXPECT_FALSE(slider->advImageView);
    EXPECT_FALSE(slider->imageView);
    EXPECT_EQ(count999(), 1);
}

// A delay from the server that no countdown can end on ("1e999" is infinite) or one far too long
// ends within the longest countdown; one that is no number is none.
TEST_F(LaunchAdvertisementTest, ADelayOfNoSensibleLengthEndsWithinAMinute) {
    for (const char* delay : {"1e999", "99999999999999", "-4000", "NaN"}) {
        SCOPED_TRACE(delay);
        TearDown();
        SetUp();
        AdvData::store({{"ad_type", "1"},
                        {"is_video", false},
                        {"ad_pic", pic()},
                        {"ad_delay_time", delay},
                        {"ad_url", "https://shop.example.com/offer"}});
        cacheImage(pic());
        answer(imageAnswer(pic()));
        auto slider = launch(settings());
        ASSERT_TRUE(slider->advImageView);
        EXPECT_GE(slider->count, 3); // the start page's own time at least
        EXPECT_LE(slider->count, 60);
        advance(60 + 1 + 1);
        EXPECT_FALSE(slider->advImageView);
    }
}

class LaunchAdvertisementOnWorkersTest : public LaunchAdvertisementTest {
protected:
    LaunchAdvertisementOnWorkersTest() : LaunchAdvertisementTest(GlobalQueue::Workers) {}
};

// The cached picture came from a server. One that declares 12000 x 12000 pixels in a few bytes is read
// on a worker and refused there from its header, so the start image never stands still while it
// decodes: the launch shows no advertisement, goes on, and fetches the picture again.
TEST_F(LaunchAdvertisementOnWorkersTest, AnOversizedCachedPictureIsRefusedOnAWorker) {
    std::mutex lock;
    std::vector<std::thread::id> refusals;
    log::setSinkForTesting([&](std::string_view line) {
        if (line.find("refused a picture of 12000x12000 pixels") == std::string_view::npos) return;
        std::lock_guard guard(lock);
        refusals.push_back(std::this_thread::get_id());
    });
    AdvData::store({{"ad_type", "1"}, {"is_video", false}, {"ad_pic", pic()}, {"ad_delay_time", 2000}});
    ASSERT_TRUE(fnd::ensureDirectory(fnd::joinPath(fnd::Paths::caches(), "advimage")).ok());
    ASSERT_TRUE(fnd::writeFileAtomically(cachedImagePath(), portico::testing::pngHeader(12000, 12000)).ok());
    fnd::UserDefaults::standardUserDefaults().setObject("localImgStr", pic());
    answer(imageAnswer(pic()));
    auto slider = launch(settings());
    EXPECT_TRUE(m_scheduler->runUntil([&] { return pictures() > 0; }, 10s));
    log::setSinkForTesting({});
    EXPECT_FALSE(slider->advImageView);
    std::lock_guard guard(lock);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0], std::this_thread::get_id());
}

TEST_F(LaunchAdvertisementTest, AStaleCacheShowsNothingAndIsRefilled) {
    AdvData::store({{"ad_type", "1"}, {"is_video", false}, {"ad_pic", pic()}, {"ad_delay_time", 2000}});
    cacheImage("https://old.example.com/a.png");
    answer(imageAnswer(pic()));
    auto slider = launch(settings());
    EXPECT_FALSE(slider->advImageView);
    EXPECT_TRUE(m_scheduler->runUntil(
        [&] { return fnd::UserDefaults::standardUserDefaults().stringForKey("localImgStr") == pic(); }, 10s));
    advance(2);
    EXPECT_FALSE(slider->imageView);
}

// Answers that show nothing: the start page ends, and the stored advertisement is kept or dropped.
TEST_F(LaunchAdvertisementTest, AnswerTable) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        bool keepsStored;       // the advertisement stored before the launch is still there
        const char* storedType; // "ad_type" stored afterwards ("" none)
    };
    const Case cases[] = {
        {"type 2 (no advertising identifier)", R"({"code":"200","datas":{"ad_type":"2","x":null}})", 200,
         false, "2"},
        {"type 3", R"({"code":"200","datas":{"ad_type":"3"}})", 200, false, "3"},
        {"code 500", R"({"code":"500","msg":"no"})", 200, false, ""},
        {"server error", "oops", 500, true, "1"},
        {"truncated", R"({"code":"200","datas":{"ad_ty)", 200, true, "1"},
        {"wrong types", R"({"code":"200","datas":[1,2]})", 200, true, "1"},
        {"numeric code", R"({"code":200,"datas":{"ad_type":"3"}})", 200, false, "3"},
    };
    for (const auto& c : cases) {
        SetUp();
        AdvData::store(
            {{"ad_type", "1"}, {"ad_pic", "https://old.example.com/a.png"}, {"ad_delay_time", 2000}});
        answer(c.body, c.status);
        auto slider = launch(settings());
        advance(3 + 1 + 1);
        EXPECT_FALSE(slider->imageView) << c.name;
        EXPECT_FALSE(slider->advImageView) << c.name;
        EXPECT_EQ(count999(), 1) << c.name;
        const Value stored = AdvData::stored();
        EXPECT_EQ(fnd::textOf(stored, "ad_type").value_or(""), c.storedType) << c.name;
        if (c.keepsStored) {
            EXPECT_EQ(fnd::textOf(stored, "ad_pic"), "https://old.example.com/a.png") << c.name;
        }
        // The defaults file still saves (no null reached it).
        EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults().synchronize()) << c.name;
        TearDown();
    }
}

// Broken files and pictures: no advertisement is shown from them, the launch goes on, the stored
// advertisement stays, and a good cached picture is never replaced by a bad one.
TEST_F(LaunchAdvertisementTest, BrokenCacheAndPictureTable) {
    const std::string kNotAPicture = "<html>not a picture</html>";
    struct Case {
        const char* name;
        std::function<void()> before; // what an earlier launch left
        bool pictureIsBad;            // the service hands out a page instead of a picture
        std::string answered;         // "ad_pic" of the answer ("" the stored one)
        std::string cachedAfter;      // "localImgStr" afterwards
        bool goodFileAfter;           // a decodable picture in the cache afterwards
    };
    const Case cases[] = {
        {"cached picture missing",
         [&] { fnd::UserDefaults::standardUserDefaults().setObject("localImgStr", pic()); }, false, "", pic(),
         true},
        {"cached file not a picture",
         [&] {
             cacheImage(pic());
             ASSERT_TRUE(fnd::writeFileAtomically(cachedImagePath(), kNotAPicture).ok());
         },
         false, "", pic(), true},
        {"new picture not a picture", [&] { cacheImage(pic()); }, true, pic() + "?v=2", pic(), true},
        {"first picture not a picture", [] {}, true, "", "", false},
    };
    for (const auto& c : cases) {
        SetUp();
        AdvData::store({{"ad_type", "1"}, {"is_video", false}, {"ad_pic", pic()}, {"ad_delay_time", 2000}});
        c.before();
        {
            std::lock_guard lock(m_lock);
            if (c.pictureIsBad) m_picture = kNotAPicture;
        }
        const std::string answered = c.answered.empty() ? pic() : c.answered;
        answer(imageAnswer(answered));
        auto slider = launch(settings());
        advance(3 + 1 + 1 + 1);
        EXPECT_FALSE(slider->imageView) << c.name;
        EXPECT_FALSE(slider->advImageView) << c.name;
        EXPECT_EQ(count999(), 1) << c.name;
        EXPECT_EQ(fnd::textOf(AdvData::stored(), "ad_pic"), answered) << c.name;
        m_scheduler->runUntil([] { return false; }, 300ms); // the picture's fetch and write, if any
        EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey("localImgStr").value_or(""),
                  c.cachedAfter)
            << c.name;
        EXPECT_EQ(ui::Image::fromFile(cachedImagePath()) != nullptr, c.goodFileAfter) << c.name;
        TearDown();
        auto png = ui::Image::filled({4, 4}, ui::Color::redColor())->pngData();
        std::lock_guard lock(m_lock);
        m_picture.assign(png.begin(), png.end());
    }
}

// A cached video that does not play: the launch goes on without it and keeps it.
TEST_F(LaunchAdvertisementTest, VideoThatDoesNotPlay) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    AdvData::store({{"ad_type", "1"}, {"is_video", true}, {"ad_pic", movie()}, {"ad_delay_time", 3000}});
    defaults.setObject("videoADVUrl", movie());
    defaults.setBool("AdvVideoDownloadFinish", true);
    ASSERT_TRUE(fnd::writeFileAtomically(videoPath(), "0123456789").ok());
    answer(videoAnswer(movie()));
    auto slider = launch(settings()); // no media backend: every player fails
    advance(3 + 1 + 1);
    EXPECT_FALSE(slider->imageView);
    EXPECT_FALSE(slider->videoADVView);
    EXPECT_EQ(count999(), 1);
    EXPECT_EQ(fnd::textOf(AdvData::stored(), "ad_pic"), movie());
    EXPECT_EQ(*fnd::readFile(videoPath()), "0123456789");
}

// A player that plays whatever it is given.
class PlayingVideo : public ui::VideoPlayer {
public:
    explicit PlayingVideo(Events events) : m_events(std::move(events)) {}
    void play() override { m_events.status(Status::ReadyToPlay); }
    void pause() override {}
    void seekToStart() override {}
    void setVolume(double) override {}

private:
    Events m_events;
};

// The stored video plays while this launch's answer, an image, replaces it in store: the video still
// ends at its countdown and the main page is told the launch is over.
TEST_F(LaunchAdvertisementTest, AStoredVideoEndsAtItsCountdownWhenTodaysAnswerIsAnImage) {
    ui::VideoPlayer::setFactory([](const std::string&, ui::VideoPlayer::Events events) {
        return std::make_unique<PlayingVideo>(std::move(events));
    });
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    AdvData::store({{"ad_type", "1"}, {"is_video", true}, {"ad_pic", movie()}, {"ad_delay_time", 3000}});
    defaults.setObject("videoADVUrl", movie());
    defaults.setBool("AdvVideoDownloadFinish", true);
    ASSERT_TRUE(fnd::writeFileAtomically(videoPath(), "0123456789").ok());
    answer(imageAnswer(pic()));
    auto slider = launch(settings());
    ASSERT_TRUE(slider->videoADVView);
    EXPECT_TRUE(slider->videoADVView->superview());
    EXPECT_FALSE(fnd::boolValue(AdvData::stored().value("is_video", Value(false))));
    advance(3 + 1 + 1);
    EXPECT_FALSE(slider->videoADVView);
    EXPECT_FALSE(slider->adVideoPlayer());
    EXPECT_FALSE(slider->imageView);
    EXPECT_EQ(count999(), 1);
}

// The cached video: downloaded when missing, resumed when unfinished (of a known version), fetched anew
// for a new address;
// shown only when complete.
TEST_F(LaunchAdvertisementTest, VideoCacheTable) {
    struct Case {
        const char* name;
        std::optional<std::string> cachedUrl; // "videoADVUrl"
        bool finished;                        // "AdvVideoDownloadFinish"
        std::string onDisk;
        std::string expectedRange; // of the download request; "-" for no request
        std::string finalFile;
        std::string validator; // kept beside the file: the version its bytes belong to
    };
    const std::string self = "<movie>";
    const Case cases[] = {
        {"nothing cached", std::nullopt, false, "", "", "0123456789"},
        {"same address, done", self, true, "0123456789", "-", "0123456789"},
        {"same address, undone", self, false, "01234", "bytes=5-", "0123456789", "\"m1\""},
        {"same address, undone, version unknown", self, false, "01234", "", "0123456789"},
        {"changed address", "https://old.example.com/v.mp4", true, "zzzz", "", "0123456789"},
    };
    for (const auto& c : cases) {
        SetUp();
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        if (c.cachedUrl) defaults.setObject("videoADVUrl", *c.cachedUrl == self ? movie() : *c.cachedUrl);
        defaults.setBool("AdvVideoDownloadFinish", c.finished);
        if (!c.onDisk.empty()) {
            ASSERT_TRUE(fnd::writeFileAtomically(videoPath(), c.onDisk).ok());
        }
        if (!c.validator.empty()) {
            ASSERT_TRUE(fnd::writeFileAtomically(fnd::joinPath(LCDownloadManager::downloadFolder(),
                                                               ".qelmwebappVideo.mp4.validator"),
                                                 c.validator)
                            .ok());
        }
        answer(videoAnswer(movie()));
        launch(settings());
        {
            std::lock_guard lock(m_lock);
            if (c.expectedRange == "-") {
                EXPECT_TRUE(m_videoRanges.empty()) << c.name;
            } else {
                ASSERT_EQ(m_videoRanges.size(), 1u) << c.name;
                EXPECT_EQ(m_videoRanges[0], c.expectedRange) << c.name;
            }
            m_videoRanges.clear();
        }
        EXPECT_EQ(*fnd::readFile(videoPath()), c.finalFile) << c.name;
        EXPECT_EQ(defaults.stringForKey("videoADVUrl"), movie()) << c.name;
        TearDown();
    }
}

} // namespace
} // namespace portico::launchtest

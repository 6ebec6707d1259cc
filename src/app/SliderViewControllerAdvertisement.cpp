// The launch advertisement of the root container: the request to the customer's advertisement
// service, showing the advertisement stored at an earlier launch (image, bundle GIF or looping
// video), caching the new one for the next launch, taps and the end of the advertisement.
#include "app/SliderViewController.h"
#include "core/AdvData.h"
#include "core/DataRequest.h"
#include "core/ImageLoader.h"
#include "core/NotificationNames.h"
#include "core/helpers/DictionaryHelpers.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VideoPlayer.h"
#include "services/LCDownloadManager.h"
#include "settings/SettingsReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace portico {

namespace {

constexpr const char* kLogArea = "launch";
constexpr const char* kVideoFile = "qelmwebappVideo.mp4";
constexpr double kStopDuration = 0.5;

fnd::UserDefaults& defaults() {
    return fnd::UserDefaults::standardUserDefaults();
}

// A missing key gives "", so callers compare and store plain strings without testing for absence
// first.
std::string text(const fnd::Value& dict, const char* key) {
    return fnd::textOf(dict, key).value_or("");
}

// An answer without "is_video" counts as an image advertisement.
bool isVideo(const fnd::Value& ad) {
    const fnd::Value* value = fnd::find(ad, "is_video");
    return value && fnd::boolValue(*value);
}

double delaySeconds(const fnd::Value& ad) {
    return AdvData::delaySeconds(ad);
}

int startPageSeconds() {
    return AdvData::countdownSeconds(static_cast<double>(settingInt("startPageTime")));
}

// loadAdvImage writes this file and showAdvImage reads it. There is one file for all
// advertisements, so the address kept under "localImgStr" tells which one it belongs to.
std::string advImagePath() {
    return fnd::joinPath(fnd::joinPath(fnd::Paths::caches(), "advimage"), "adv.png");
}

// Must match the folder and name the downloader uses in loadVideoADV. The name is fixed, so one
// video is cached at a time and "videoADVUrl" records its address.
std::string advVideoPath() {
    return fnd::joinPath(LCDownloadManager::downloadFolder(), kVideoFile);
}

bool isWebAddress(const std::string& url) {
    return ImageLoader::isWebAddress(url);
}

} // namespace

// The video advertisement on screen: the player, its layer, the skip button and the countdown.
class VideoAdvertisement {
public:
    std::shared_ptr<ui::VideoPlayer> player;
    std::shared_ptr<ui::PlayerLayer> layer;
    ui::ButtonPtr skip;
    // 0 while no timer runs.
    fnd::Scheduler::TimerId countdown = 0;
    // The seconds shown on the skip button. The ticks lower this value, while the container's own
    // count keeps its starting value until the last tick.
    int remaining = 0;
    // Set by the first stopAdvVideoPlay and not cleared again: the whole object is dropped when
    // the fade completes.
    bool stopping = false;

    // The repeating timer holds only weak pointers, so it would go on firing without effect if it
    // were not cancelled here.
    ~VideoAdvertisement() { fnd::Scheduler::main().cancel(countdown); }
    static std::string title(int seconds) {
        return "  " + settingText("jumpCanRedeploy") + " " + std::to_string(seconds) + "  ";
    }
    // Sizes the button to its title and pins it 20 points from the holder's right edge, at least
    // 40 wide. In a holder 390 wide, a button 70 wide gets x = 390 - 20 - 70 = 300. It must
    // already be in its superview, since x falls back to 0 without one.
    void showTitle() {
        skip->setTitle(title(remaining));
        skip->sizeToFit();
        auto holder = skip->superview();
        const double width = std::max(40.0, skip->width());
        skip->setFrame({holder ? holder->width() - 20 - width : 0, 40, width, 28});
    }
};

void SliderViewController::addADView() {
    getAD();
}

// Asks for the current advertisement but shows the one stored earlier, whose media may already be
// cached. The new answer's media is then fetched and the answer stored, ready for a later launch.
void SliderViewController::getAD() {
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // Wraps a step so that it runs with the container locked for its duration, and does nothing if
    // the container is gone by the time the reply arrives.
    auto withSelf = [weakSelf](auto step) {
        return [weakSelf, step](auto&&... args) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                step(*self, args...);
        };
    };
    DataRequest request;
    request.PostForUrl(
        settingText("api_adve"), fnd::Value(),
        withSelf(
            [](SliderViewController& self, DataRequest::Operation, const std::optional<fnd::Value>& answer) {
                // A refused request drops the stored advertisement, unless the bundled GIF is
                // switched on: then the GIF is shown and the stored one is kept.
                if (!answerSucceeded(answer)) {
                    if (settingOn("isGifADV")) return self.showLocalAdvGif();
                    AdvData::remove();
                    self.startPageTime = 0;
                    return self.removeStartView();
                }
                const fnd::Value* datas = fnd::find(*answer, "datas");
                if (!datas || !datas->is_object()) {
                    // Nothing to show or store: the launch goes on and the stored one stays.
                    self.startPageTime = 0;
                    return self.removeStartView();
                }
                const fnd::Value d = *datas;
                const std::string type = text(d, "ad_type");
                if (type == "2") {
                    if (!self.showIntroductionView) self.postADAPI();
                } else if (type == "1") {
                    // Runs before the caching below and before the store at the end. It reads the
                    // stored advertisement and the cache records, and loadVideoADV clears the
                    // "finished" flag at once, which would make a cached video look unready. While
                    // guide pages are shown nothing is displayed, but the caching still goes on.
                    if (!self.showIntroductionView) self.showADView();
                    const std::string address = text(d, "ad_pic");
                    if (isVideo(d)) {
                        const std::string path = advVideoPath();
                        const auto cached = defaults().stringForKey("videoADVUrl");
                        // Three cases: no recorded address or no file means a fresh download; the
                        // same address is fetched again only if its download never finished; a
                        // different address replaces the file.
                        if (!cached || !fnd::fileExists(path)) {
                            self.loadVideoADV(address);
                        } else if (*cached == address) {
                            if (!defaults().boolForKey("AdvVideoDownloadFinish")) self.loadVideoADV(address);
                        } else {
                            // Both videos share one file name, so the old file goes before the new
                            // address is fetched.
                            std::remove(path.c_str());
                            self.loadVideoADV(address);
                        }
                    } else if (!fnd::fileExists(advImagePath()) ||
                               address != defaults().stringForKey("localImgStr").value_or("")) {
                        // Reached when the picture file is missing or was saved for another
                        // address. An unchanged, cached picture is not loaded again.
                        self.loadAdvImage(address);
                    }
                } else {
                    AdvData::remove();
                    self.startPageTime = 0;
                    self.removeStartView();
                }
                // Replaces the stored advertisement last, because showADView above still needed
                // the previous one.
                AdvData::store(d);
            }),
        withSelf([](SliderViewController& self, DataRequest::Operation, const fnd::Error& error) {
            log::debug(kLogArea, "advertisement request failed: " + error.message);
            // On a transport error the GIF stands in only when nothing is stored. With a stored
            // advertisement, or with the GIF switched off, the start page simply ends.
            const fnd::Value stored = AdvData::stored();
            if (settingOn("isGifADV") && !(stored.is_object() && !stored.empty()))
                return self.showLocalAdvGif();
            self.startPageTime = 0;
            self.removeStartView();
        }));
}

// Picks the display from the stored advertisement: video or image for type "1", otherwise the
// bundled GIF if switched on, otherwise just the start page for its remaining time.
void SliderViewController::showADView() {
    const fnd::Value ad = AdvData::stored();
    if (ad.is_object() && text(ad, "ad_type") == "1") {
        // Kept for the tap handlers, which do nothing while it is empty.
        advUrl = text(ad, "ad_url");
        return isVideo(ad) ? showVideoAdv(ad) : showAdvImage(ad);
    }
    if (settingOn("isGifADV")) return showLocalAdvGif();
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    fnd::Scheduler::main().after(startPageTime, [weakSelf] {
        auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
        if (!self) return;
        // removeAD returns early while startPageTime is not 0, so it is cleared first.
        self->startPageTime = 0;
        self->removeAD();
    });
}

// The cached file counts only if it was saved for this very address. Otherwise the overload below
// is called with a null picture, which takes the uncached path.
void SliderViewController::showAdvImage(const fnd::Value& ad) {
    const std::string address = text(ad, "ad_pic");
    const std::string path = advImagePath();
    if (address != defaults().stringForKey("localImgStr").value_or("") || !fnd::fileExists(path))
        return showAdvImage(ad, nullptr);
    // The cached picture came from a server: it is decoded on a worker, so that no picture stalls the
    // main loop (and the start image with it) while it decodes.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    fnd::Scheduler::main().global([weakSelf, ad, path] {
        ui::ImagePtr image = ui::Image::fromFile(path);
        // Views are touched on the main queue only, so the decoded picture hops back before the
        // container is locked and used.
        fnd::Scheduler::main().async([weakSelf, ad, image] {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                self->showAdvImage(ad, image);
        });
    });
}

void SliderViewController::showAdvImage(const fnd::Value& ad, const ui::ImagePtr& image) {
    if (!image) {
        // Nothing cached for this advertisement: none in this launch; the next one gets it.
        settingOn("isGifADV") ? showLocalAdvGif() : startImageFade();
        return loadAdvImage(text(ad, "ad_pic"));
    }
    // With advTypeString "1" the advertisement's own delay counts alone, as the start image is
    // dropped here. Otherwise the longer of the two times wins: a delay of 3 with 5 start page
    // seconds gives 5, but 3 for type "1".
    double seconds = delaySeconds(ad);
    if (advTypeString == "1") {
        dropStartImage();
        alertPrivacyView();
    } else {
        seconds = std::max(seconds, static_cast<double>(startPageSeconds()));
    }
    if (seconds <= 0) return startImageFade();
    // The cast drops any fraction, so 3.7 seconds would count down from 3.
    count = static_cast<int>(seconds);
    advertisementView(image);
}

// The GIF has no delay of its own and runs for the start page seconds. If the bundle lacks the
// resource, the picture stays null and the countdown still starts.
void SliderViewController::showLocalAdvGif() {
    ui::ImagePtr gif;
    if (const auto path = fnd::Bundle::main().pathForResource(settingText("LauchStartGif")))
        gif = ui::Image::fromFile(*path);
    const int seconds = startPageSeconds();
    if (advTypeString == "1") {
        dropStartImage();
        alertPrivacyView();
    }
    // No time configured means no advertisement: the start image fades instead.
    if (seconds <= 0) return startImageFade();
    count = seconds;
    advertisementView(gif);
}

// The image (or GIF) advertisement over the container with the countdown button; it ends after
// `count` seconds.
void SliderViewController::advertisementView(const ui::ImagePtr& image) {
    advImageView = std::make_shared<ui::ImageView>(view()->bounds());
    advImageView->setContentMode(ui::ContentMode::ScaleToFill);
    advImageView->setImage(image);
    advImageView->setAccessibilityIdentifier("advertisement");
    view()->addSubview(advImageView);
    advImageView->setConstraints(ui::Constraints::fill());
    auto button = timeButton();
    button->setTitle(countdownTitle(count));
    advImageView->addSubview(button);
    // The start page and the advertisement share this timer id. Without the cancel, a start page
    // timer still running would drive timeAction as well and its id would be lost.
    fnd::Scheduler::main().cancel(countDownTimer);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    countDownTimer = fnd::Scheduler::main().every(1, [weakSelf] {
        if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock())) self->timeAction();
    });
    // The link tap and the skip button, a subview of the image, both depend on the image view
    // taking touches.
    advImageView->setUserInteractionEnabled(true);
    advImageView->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer&) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock())) self->goToAdv();
        }));
    // The end is scheduled from the value count has now, separately from the ticks that call
    // timeAction. The animation changes nothing; it is used for its completion, which clears
    // startPageTime and calls removeAD. That call still returns early if count is above 0.
    fnd::Scheduler::main().after(count, [weakSelf] {
        auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
        if (!self) return;
        ui::animate(
            1, [] {},
            [weakSelf](bool) {
                auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
                if (!self) return;
                self->startPageTime = 0;
                self->removeAD();
            });
    });
}

void SliderViewController::showVideoAdv(const fnd::Value& ad) {
    const std::string path = advVideoPath();
    // All three must hold: the recorded address is this one, the download finished, and the file
    // is still there. The address is recorded when a download starts, so it alone does not prove a
    // whole file.
    const bool ready = defaults().stringForKey("videoADVUrl") == text(ad, "ad_pic") &&
                       defaults().boolForKey("AdvVideoDownloadFinish") && fnd::fileExists(path);
    if (!ready) return settingOn("isGifADV") ? showLocalAdvGif() : startImageFade();

    auto video = std::make_shared<VideoAdvertisement>();
    // The container holds the owning reference; the callbacks and the countdown below hold weak
    // ones, so releasing m_video ends them.
    m_video = video;
    videoADVView = std::make_shared<ui::View>(view()->bounds());
    videoADVView->setAccessibilityIdentifier("videoAdvertisement");
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto withSelf = [weakSelf](auto step) {
        return [weakSelf, step](auto&&... args) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                step(*self, args...);
        };
    };
    videoADVView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        withSelf([](SliderViewController& self, ui::GestureRecognizer&) { self.goToVideoAD(); })));

    video->player = ui::VideoPlayer::create(path);
    video->layer = std::make_shared<ui::PlayerLayer>(ui::Screen::mainScreen().bounds());
    video->layer->setPlayer(video->player);
    videoADVView->addSubview(video->layer);
    video->player->onStatus = withSelf([](SliderViewController& self, ui::VideoPlayer::Status status) {
        // The start image is dropped before stopAdvVideoPlay, which shows the privacy statement
        // itself if imageView is still set.
        if (status == ui::VideoPlayer::Status::Failed) {
            self.dropStartImage();
            self.stopAdvVideoPlay();
            self.alertPrivacyView();
        } else if (status == ui::VideoPlayer::Status::ReadyToPlay && self.videoADVView) {
            // The view joins the screen only once the player is ready, so the start image stays
            // visible while the video loads. The check on videoADVView covers a report that comes
            // after the view was released.
            self.view()->addSubview(self.videoADVView);
            if (self.advTypeString == "1") {
                self.dropStartImage();
                self.alertPrivacyView();
            }
        }
    });
    // Loops the video until the countdown or a tap ends it. The player stores this callback and is
    // itself owned by the video object, so a strong capture would form a cycle.
    video->player->onPlayToEnd = [weakVideo = std::weak_ptr<VideoAdvertisement>(video)] {
        if (auto video = weakVideo.lock(); video && video->player) {
            video->player->seekToStart();
            video->player->play();
        }
    };
    video->player->setVolume(1);
    video->player->play();

    video->skip = ui::Button::create(ui::ButtonType::Custom);
    video->skip->setBackgroundColor(ui::Color::white(0, 0.3));
    video->skip->setTag(1);
    video->skip->setClipsToBounds(true);
    video->skip->setCornerRadius(5);
    video->skip->titleLabel()->setFont(ui::Font::systemFont(13));
    video->skip->setTitleColor(ui::Color::whiteColor());
    video->skip->addTarget(withSelf([](SliderViewController& self, ui::Control&) { self.hiddenVideoADV(); }),
                           ui::kControlEventTouchUpInside);
    // Has to come before showTitle, which places the button by its superview's width.
    videoADVView->addSubview(video->skip);

    int seconds = static_cast<int>(delaySeconds(ad));
    if (advTypeString != "1") seconds = std::max(seconds, startPageSeconds());
    video->remaining = seconds;
    // A count above 0 makes removeAD return, which holds the container back until the last tick
    // sets it to 0.
    count = seconds;
    video->showTitle();
    // The countdown runs on the main queue: the first tick at once, then every second.
    std::weak_ptr<VideoAdvertisement> weakVideo = video;
    // Lowers the number, or ends the advertisement once it is 0. From 3, the immediate tick shows
    // 2, the ticks at 1 and 2 seconds show 1 and 0, and the tick at 3 seconds ends it. Without the
    // immediate tick it would last a second longer.
    auto tick = [weakSelf, weakVideo] {
        auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
        auto video = weakVideo.lock();
        if (!self || !video) return;
        if (video->remaining > 0) {
            video->remaining -= 1;
            return video->showTitle();
        }
        fnd::Scheduler::main().cancel(video->countdown);
        // The timer is stopped and both values are cleared before removeAD, which would otherwise
        // return early.
        video->countdown = 0;
        self->count = 0;
        self->startPageTime = 0;
        self->removeAD();
    };
    // Queued, so it runs after this method has returned and the timer id below is set. Even with 0
    // seconds, the first tick can then cancel the timer.
    fnd::Scheduler::main().async(tick);
    video->countdown = fnd::Scheduler::main().every(1, tick);
}

void SliderViewController::hiddenVideoADV() {
    stopAdvVideoPlay();
}

// The common end of a video, reached from the skip button, a tap, a playback failure and removeAD.
// The stopping flag lets the first caller through and turns the others away while the fade runs.
void SliderViewController::stopAdvVideoPlay() {
    auto video = m_video;
    if (!video || video->stopping) return;
    video->stopping = true;
    video->player->pause();
    fnd::Scheduler::main().cancel(video->countdown);
    video->countdown = 0;
    // The start image may still lie underneath. It goes before the fade begins, and the privacy
    // statement follows it.
    if (imageView) {
        dropStartImage();
        alertPrivacyView();
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    ui::animate(
        kStopDuration,
        [this] {
            if (videoADVView) videoADVView->setAlpha(0);
        },
        [weakSelf](bool) {
            auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
            if (!self) return;
            if (self->videoADVView) self->videoADVView->removeFromSuperview();
            self->videoADVView.reset();
            if (auto video = self->m_video) {
                // The handlers are detached before the object is released, so a late report from
                // the player cannot restart playback or add the view again.
                video->player->onStatus = nullptr;
                video->player->onPlayToEnd = nullptr;
            }
            self->m_video.reset();
            self->endOfLaunchWhenUncovered();
        });
}

// Saves the picture for a later launch; nothing is shown from here. A failed load leaves the file
// and the recorded address as they were.
void SliderViewController::loadAdvImage(const std::string& url) {
    ImageLoader::loadImage(url, [url](ui::ImagePtr image) {
        if (!image) return;
        const std::string path = advImagePath();
        // PNG encoding and the file write are done on a worker to keep the main queue free.
        fnd::Scheduler::main().global([image, url, path] {
            const std::vector<std::uint8_t> png = image->pngData();
            const auto folder = fnd::ensureDirectory(fnd::joinPath(fnd::Paths::caches(), "advimage"));
            // Any failure leaves "localImgStr" unchanged, so an answer with this address will load
            // the picture again.
            const bool written =
                !png.empty() && folder.ok() &&
                fnd::writeFileAtomically(
                    path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))
                    .ok();
            // The address names the cached file only once the whole file is in place.
            if (written) defaults().setObject("localImgStr", url);
        });
    });
}

void SliderViewController::loadVideoADV(const std::string& url) {
    // Cleared before the download starts and set only on success. An interrupted or failed
    // download therefore stays marked unfinished, is not played by showVideoAdv, and is fetched
    // again when getAD next receives the same address.
    defaults().setBool("AdvVideoDownloadFinish", false);
    defaults().setObject("videoADVUrl", url);
    LCDownloadManager::downloadFileWithURLString(
        url, kVideoFile,
        [](std::int64_t, std::int64_t, double fraction) {
            log::debug(kLogArea, "下载进度 === " + std::to_string(fraction));
        },
        [](const LCDownloadManager::Operation&, const net::HttpResponse&) {
            defaults().setBool("AdvVideoDownloadFinish", true);
        },
        [](const LCDownloadManager::Operation&, const fnd::Error&) {});
}

// Opens the advertisement's link: outside the application with "selectOpenAdlink" "1", else in the
// main page's secondary web page. Only web addresses open.
static void openAdvertisementLink(const std::string& url) {
    // The link comes from the service's answer, so other schemes are turned away before either way
    // of opening it.
    if (!isWebAddress(url)) {
        log::info(kLogArea, "an advertisement link that is not http(s) is not opened");
        return;
    }
    if (settingText("selectOpenAdlink") == "1") {
        auto& application = ui::Application::sharedApplication();
        if (application.canOpenURL(url)) application.openURL(url);
        return;
    }
    fnd::Value object = fnd::Value::object();
    object["urlString"] = url;
    fnd::NotificationCenter::defaultCenter().post(notification::kQRCodeResult12, object);
}

void SliderViewController::goToAdv() {
    // Without a link a tap does nothing, and the advertisement and its countdown run on.
    if (advUrl.empty()) return;
    if (cliCallArray.is_array() && !cliCallArray.empty())
        log::debug(kLogArea, "advertisement click reported");
    openAdvertisementLink(advUrl);
    tapAction1();
}

void SliderViewController::goToVideoAD() {
    if (advUrl.empty()) return;
    // Starts the fade and cancels the countdown before the link opens, so no later tick calls
    // removeAD.
    stopAdvVideoPlay();
    openAdvertisementLink(advUrl);
}

// Ends the launch display once three conditions hold: count has run down, startPageTime is 0, and
// the ready state is reached. Callers clear the times first; a missing ready state hands this
// method to waitForReadyThen to be run later.
void SliderViewController::removeAD() {
    // With this setting at 0 the launch does not wait for page progress.
    if (settingFloat("HiddeLunchImgProsess") == 0) isReachProgress = true;
    if (count > 0 || startPageTime != 0) return;
    if (!isReachProgress) return waitForReadyThen(&SliderViewController::removeAD);
    const bool gif = settingOn("isGifADV");
    // What is on screen decides, not the stored answer: this launch's answer has replaced the one
    // whose video is playing.
    if (m_video) {
        // With only a video on screen advImageView is null and advImageDisappear returns at once;
        // addObserverFunction posts its signal once per run, so repeated calls are harmless.
        if (gif) {
            advImageDisappear();
            addObserverFunction();
        }
        stopAdvVideoPlay();
    } else {
        if (gif) {
            advImageDisappear();
            addObserverFunction();
        }
        // For type "1" this step is left to the end of the method, after the advertisement has
        // begun to leave, so it is not run twice.
        if (advTypeString != "1") startHomepageDisappear();
        if (advImageView) {
            advImageDisappear();
            addObserverFunction();
        }
    }
    if (advTypeString == "1") startHomepageDisappear();
    if (hiddenLunchResult) hiddenLunchResult(true);
}

void SliderViewController::advImageDisappear() {
    if (!advImageView) return;
    std::string type = settingText("splashAnimator");
    // An unset animation setting falls back to type "0".
    if (type.empty()) type = "0";
    startupHomepageWithView(advImageView, view(), type);
}

// The maker's network advertisement needs the advertising identifier, which this system does not
// have: the start page is told to end.
void SliderViewController::postADAPI() {
    // Clears the start page's own time first, as the other early exits in getAD do before calling
    // removeStartView.
    startPageTime = 0;
    removeStartView();
}

} // namespace portico

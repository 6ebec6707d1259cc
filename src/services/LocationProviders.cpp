/*
 * Turns position fixes from a device location source into a small JSON text and hands it to a
 * result block. The base class owns the source, the filter and the running flag: a start passes
 * two callbacks to the source, a fix returns through fixed(), which finds the subclass's block
 * with finishi(), and an error goes to the subclass's failed(). The providers are shared
 * instances, so mode, filter and block carry over from one start to the next. The block is read
 * when a fix arrives, not at the start.
 */
#include "services/LocationProviders.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"

#include <charconv>

namespace portico {
namespace {

// to_chars ignores the locale, so the decimal sign cannot become a comma: -122.5 gives
// "-122.500000".
std::string sixDecimals(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
    return std::string(text, end);
}

// Without a key window or a root controller the alert is dropped after a log line; the caller is
// not told.
void presentOnRoot(const ui::AlertControllerPtr& alert) {
    alert->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    auto window = ui::Application::sharedApplication().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return log::info("location", "no screen to show the location alert on");
    root->presentViewController(alert, ui::Animated::Yes);
}

} // namespace

// Both values are JSON strings, not numbers; their characters need no escaping. 1.5 and -2 give
// {"Latitude":"1.500000","Longitude":"-2.000000"}.
std::string locationText(double latitude, double longitude) {
    return "{\"Latitude\":\"" + sixDecimals(latitude) + "\",\"Longitude\":\"" + sixDecimals(longitude) +
           "\"}";
}

// goFirst decides both the button order and the style of the refusing button: true puts "go" first
// and makes both Default, false puts a Cancel button first.
void showLocationSettingsAlert(bool goFirst) {
    auto alert =
        ui::AlertController::create(settingText("startlocationtext"), settingText("startlocationmessage"));
    auto go = ui::AlertAction::create(settingText("startlocationyeah"), ui::AlertActionStyle::Default);
    auto no = ui::AlertAction::create(settingText("startlocationnoo"),
                                      goFirst ? ui::AlertActionStyle::Default : ui::AlertActionStyle::Cancel);
    alert->addAction(goFirst ? go : no);
    alert->addAction(goFirst ? no : go);
    presentOnRoot(alert);
}

// The filter reaches the source only through start(), so a running provider starts again; a
// stopped one keeps the value for its next start.
void LocationProvider::setDistance(double metres) {
    m_distance = metres;
    if (m_running) startUpdates();
}

void LocationProvider::startUpdates() {
    if (!m_source) m_source = device::LocationSource::create();
    // Set before start(), so that a fix delivered during that call is not dropped by fixed().
    m_running = true;
    m_source->start(
        m_distance, [this](const device::LocationFix& fix) { fixed(fix); },
        [this](device::LocationError error) { failed(error); });
}

void LocationProvider::stopUpdates() {
    // Cleared before the source stops, so a fix arriving meanwhile is ignored. The source is kept
    // for the next start.
    m_running = false;
    if (m_source) m_source->stop();
}

void LocationProvider::forget() {
    stopUpdates();
    m_source.reset();
    m_keepGPS = false;
    m_distance = 0;
}

void LocationProvider::fixed(const device::LocationFix& fix) {
    if (!m_running) return;
    // One shot: stop first, so a second fix already on its way answers nothing.
    if (!m_keepGPS) stopUpdates();
    // Called after the one-shot stop, so a block that starts the provider again is not undone by
    // it.
    if (const auto& block = finishi()) block(locationText(fix.latitude, fix.longitude));
}

// --- getLocationModel ---

getLocationModel& getLocationModel::location() {
    // Never deleted, so the bare `this` in the source's callbacks stays valid for the life of the
    // process.
    static getLocationModel* shared = new getLocationModel();
    return *shared;
}

void getLocationModel::startWorking() {
    if (!m_source) m_source = device::LocationSource::create();
    if (!m_source->servicesEnabled()) {
        auto alert = ui::AlertController::create("定位服务未开启", "请在手机设置中开启定位服务");
        alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
        // The desktop has no settings page of the application to open.
        alert->addAction(ui::AlertAction::create("去开启", ui::AlertActionStyle::Default));
        return presentOnRoot(alert);
    }
    // Only Denied ends here; every other authorization state goes on to the delayed start.
    if (m_source->authorization() == device::LocationAuthorization::Denied)
        return showLocationSettingsAlert(false);
    // Each start or stop takes a new number, and a waiting start runs only if its own is still
    // current. Start (1) then stop (2) starts nothing; two quick starts (1, 2) lead to one.
    const unsigned generation = ++m_generation;
    fnd::Scheduler::main().after(0.05, [this, generation] {
        if (generation == m_generation) startUpdates();
    });
}

void getLocationModel::stopWorking() {
    ++m_generation; // a start still waiting its 0.05 s does not start
    stopUpdates();
}

void getLocationModel::failed(device::LocationError error) {
    log::info("location", "the position could not be found");
    (void)error;
    // The failure text travels through the same block as positions, so the receiver has to compare
    // it with kFailure. The provider keeps running, and a fix may still follow.
    if (getLocationFinishi) getLocationFinishi(kFailure);
}

// --- BaiduLocation ---

BaiduLocation& BaiduLocation::baiduLocation() {
    static BaiduLocation* shared = new BaiduLocation();
    return *shared;
}

// --- TencentLocation ---

TencentLocation& TencentLocation::location() {
    static TencentLocation* shared = new TencentLocation();
    return *shared;
}

std::string TencentLocation::apiKey() {
    return settingText("tx_location_key");
}

void TencentLocation::failed(device::LocationError error) {
    // Other errors are passed over without a word to the block.
    if (error != device::LocationError::Denied) return;
    // The alert is a screen: it is shown from the main queue whatever thread reported.
    fnd::Scheduler::main().async([] { showLocationSettingsAlert(true); });
}

namespace testing {

void resetLocationProviders() {
    getLocationModel::location().forget();
    // forget() leaves the blocks alone, as they belong to the subclasses, so each is cleared
    // separately.
    getLocationModel::location().getLocationFinishi = nullptr;
    BaiduLocation::baiduLocation().forget();
    BaiduLocation::baiduLocation().BaiduLocationFinishi = nullptr;
    TencentLocation::location().forget();
    TencentLocation::location().TencentLocationFinishi = nullptr;
}

} // namespace testing

} // namespace portico

// Place and motion commands: the position from the provider the settings choose, map applications,
// the motion sensors, and the step count (a desktop has no pedometer: "(null)").
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "platform/net/WifiInfo.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "services/AccelerometerGyro.h"
#include "services/LocationProviders.h"
#include "services/MapTool.h"
#include "settings/SettingsReaders.h"
#include "web/JsonHelpers.h"

#include <map>

namespace portico::commands {

namespace {

// The provider of "loactionService_ios": "2" the system's, "1" Baidu, "0" Tencent; none otherwise.
struct Provider {
    // Not owned: it points at the object that the provider's own accessor returns by reference,
    // and carries the setters shared by the three providers.
    LocationProvider* provider;
    // The three providers name their result setter and their start and stop differently; these
    // wrappers let the commands below treat them alike.
    std::function<void(LocationProvider::Finishi)> setBlock;
    std::function<void()> start, stop;
};

// Reads the setting afresh on each call. The lambdas capture the reference p by reference, which
// binds to the provider object itself, so they stay valid after this function returns.
std::optional<Provider> chosenProvider() {
    const std::string choice = settingText("loactionService_ios");
    if (choice == "2") {
        auto& p = getLocationModel::location();
        return Provider{&p, [&p](auto f) { p.setGetLocationFinishi(std::move(f)); },
                        [&p] { p.startWorking(); }, [&p] { p.stopWorking(); }};
    }
    if (choice == "1") {
        auto& p = BaiduLocation::baiduLocation();
        return Provider{&p, [&p](auto f) { p.setBaiduLocationFinishi(std::move(f)); },
                        [&p] { p.startBaiduLocation(); }, [&p] { p.stopBaiduLocation(); }};
    }
    if (choice == "0") {
        auto& p = TencentLocation::location();
        return Provider{&p, [&p](auto f) { p.setTencentLocationFinishi(std::move(f)); },
                        [&p] { p.startTencentWorking(); }, [&p] { p.stopTentcentWorking(); }};
    }
    // Any other text, such as "3", gives no provider; getLocation and stopLocation then do nothing
    // and the page gets no answer.
    return std::nullopt;
}

// Sets the options and the result block first and starts last, so that the first position already
// finds the block of this call.
void getLocation(BridgeCall& call) {
    auto chosen = chosenProvider();
    if (!chosen) return;
    // The value sent is applied first and may be overruled below: {"keep":true} alone ends as
    // false, while {"keep":true,"distance":10} stays true.
    chosen->provider->setKeepGPS(truthOf(call.body(), "keep"));
    chosen->provider->setDistance(numberOf(call.body(), "distance"));
    // Without a distance the page asked for one position.
    if (!has(call.body(), "distance")) chosen->provider->setKeepGPS(false);
    // The block outlives this call, so it copies the callback name and holds the container weakly;
    // a running provider then does not keep a closed page alive.
    chosen->setBlock(
        [weak = call.weakContainer(), function = call.callbackMethod()](const std::string& text) {
            // An empty text is no position: it is dropped without an answer and the provider goes
            // on.
            if (text.empty()) return;
            auto container = weak.lock();
            // The page that asked has gone: its stream stops rather than run on unseen.
            if (!container) {
                if (auto again = chosenProvider()) again->stop();
                return;
            }
            container->answerPage(function, text);
        });
    chosen->start();
}

// Acts on the provider the setting names at this moment, and sends the page no answer.
void stopLocation(BridgeCall&) {
    if (auto chosen = chosenProvider()) chosen->stop();
}

// An unknown name counts as 0, the same as "AppleMap": "XMap" gives 0, yet the answer still
// carries "XMap", because mapAnswer keeps the text and not the number.
int mapNumber(const std::string& name) {
    static const std::map<std::string, int> kNumbers = {
        {"AppleMap", 0}, {"BDMap", 1}, {"GDMap", 2}, {"GGMap", 3}, {"TXMap", 4}};
    const auto it = kNumbers.find(name);
    return it == kNumbers.end() ? 0 : it->second;
}

// The map answer: {"code":"1" or "0","mapType":<the name as sent>}.
MapTool::Done mapAnswer(BridgeCall& call, const std::string& name) {
    // Everything is captured by value, so MapTool may run the answer after the command has
    // returned.
    return [weak = call.weakContainer(), function = call.callbackMethod(), name](bool ok) {
        auto container = weak.lock();
        if (!container) return;
        const auto text = dataTOjsonString(fnd::Value{{"code", ok ? "1" : "0"}, {"mapType", name}});
        // If the JSON text cannot be made, the page is still answered, with an empty text.
        std::string answer = text.value_or("");
        // JSON writes a line break inside a string as an escape, so a raw one stands only between
        // tokens and can be removed without changing the values.
        std::erase(answer, '\n');
        container->answerPage(function, answer);
    };
}

// The map commands' own gate.
bool mapsOn(BridgeCall& call) {
    // With the setting off, the user gets an alert and the calling command ends at once, without
    // an answer to the page.
    if (settingOn("jsCallNativeNav")) return true;
    auto alert = ui::AlertController::create("提示", "没有开启地图功能");
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    // Without a screen the alert is left out, but the command is still refused.
    if (auto screen = call.container().viewController())
        screen->presentViewController(alert, ui::Animated::Yes);
    return false;
}

void checkMap(BridgeCall& call) {
    if (!mapsOn(call)) return;
    const std::string name = textOf(call.body(), "mapType");
    // The check returns its result directly, so the answer is built and run in one step; openMap
    // and navMap hand the answer to MapTool instead.
    mapAnswer(call, name)(MapTool::cheackMapInstalled(mapNumber(name)));
}

void openMap(BridgeCall& call) {
    if (!mapsOn(call)) return;
    const std::string name = textOf(call.body(), "mapType");
    MapTool::openMap(mapNumber(name), mapAnswer(call, name));
}

void navMap(BridgeCall& call) {
    if (!mapsOn(call)) return;
    const auto& b = call.body();
    const std::string name = textOf(b, "mapType");
    // Coordinates go on as the texts the page sent; nothing here checks that they are numbers.
    MapTool::navgationMap(mapNumber(name), textOf(b, "startlat"), textOf(b, "startlon"), textOf(b, "endlat"),
                          textOf(b, "endlon"), textOf(b, "startName"), textOf(b, "endName"),
                          mapAnswer(call, name));
}

// Answers each reading; once the container has gone, the stream stops.
AccelerometerGyro::Block motionAnswer(BridgeCall& call, void (AccelerometerGyro::*stop)()) {
    // The member pointer lets one function serve both sensors, and each stream stops only its own
    // sensor when its page has gone.
    return [weak = call.weakContainer(), function = call.callbackMethod(), stop](float x, float y, float z) {
        auto container = weak.lock();
        if (!container) return (AccelerometerGyro::sharedGravity().*stop)();
        container->answerPage(function, AccelerometerGyro::readingText(x, y, z));
    };
}

void StartGyro(BridgeCall& call) {
    auto& motion = AccelerometerGyro::sharedGravity();
    // Set before the updates start. The object is shared with StartAccelerate, which sets the same
    // interval, so a change in one place also touches the other sensor.
    motion.setTimeInterval(0.1f);
    motion.startGyroUpdatesBlock(motionAnswer(call, &AccelerometerGyro::stopGyro));
}

void StartAccelerate(BridgeCall& call) {
    auto& motion = AccelerometerGyro::sharedGravity();
    motion.setTimeInterval(0.1f);
    motion.startAccelerometerUpdatesBlock(motionAnswer(call, &AccelerometerGyro::stopAccelerometer));
}

// A desktop has no pedometer: the query gives no data.
void GetStepCount(BridgeCall& call) {
    call.answer("(null)");
}

// The Wi-Fi network's name, or "" off Wi-Fi.
void getWifiSSID(BridgeCall& call) {
    // The name arrives through a block, so the container is held weakly and a page that has closed
    // meanwhile is skipped.
    net::WifiInfo::currentSSID(
        [weak = call.weakContainer(), function = call.callbackMethod()](const std::string& ssid) {
            if (auto container = weak.lock()) container->answerPage(function, ssid);
        });
}

} // namespace

// The two stop rows are written in place because they need nothing from the call and answer
// nothing.
fnd::Status plugPlace(BridgeCommandTable& table) {
    return plugRows(
        table,
        {
            {"getLocation", getLocation},
            {"stopLocation", stopLocation},
            {"checkMap", checkMap},
            {"openMap", openMap},
            {"navMap", navMap},
            {"StartGyro", StartGyro},
            {"StopGyro", [](BridgeCall&) { AccelerometerGyro::sharedGravity().stopGyro(); }},
            {"StartAccelerate", StartAccelerate},
            {"StopAccelerate", [](BridgeCall&) { AccelerometerGyro::sharedGravity().stopAccelerometer(); }},
            {"GetStepCount", GetStepCount},
            {"getWifiSSID", getWifiSSID},
        });
}

} // namespace portico::commands

/*
 * Picks one backlight folder and wraps it in a brightness backend that reads the level from the
 * device's own file but writes it through a D-Bus call to logind. Each new value goes into a model
 * value first. When the bus is missing or a call gets no reply value, a flag in the shared state
 * turns on, and from then on reads answer from the model instead of the file. The device is chosen
 * once, when the backend is made.
 */
#include "platform/device/Backlight.h"

#include "platform/device/DBusCall.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace portico::device {

namespace {

namespace fs = std::filesystem;

// The index here is the sort rank, so "platform" ranks 1; a type not in the list ends up as 3 and
// is skipped.
constexpr std::array<const char*, 3> kTypeOrder = {"firmware", "platform", "raw"};

// A missing file fails at the extraction just as text does, so both give nothing; 0 is a valid
// reading.
std::optional<long> readNumber(const fs::path& file) {
    std::ifstream in(file);
    long value = 0;
    if (!(in >> value) || value < 0) return std::nullopt;
    return value;
}

std::string readWord(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

// Held by shared pointer because a reply can arrive after the backend is gone and still needs a
// flag to write to.
struct LogindState {
    GDBusConnection* bus = nullptr;
    bool refused = false;
};

class LogindBacklight : public ui::Screen::BrightnessBackend {
public:
    LogindBacklight(BacklightDevice device, const std::string& address)
        : m_device(std::move(device)), m_state(std::make_shared<LogindState>()) {
        m_state->bus = dbus::connect(G_BUS_TYPE_SYSTEM, address, "backlight");
        if (!m_state->bus) m_state->refused = true;
        m_model = read().value_or(0.5);
    }

    ~LogindBacklight() override {
        if (m_state->bus) g_object_unref(m_state->bus);
        m_state->bus = nullptr;
    }

    // The file wins until a refusal, so a value just set shows here only once the file has
    // changed.
    double brightness() const override {
        if (m_state->refused) return m_model;
        return read().value_or(m_model);
    }

    void setBrightness(double value) override {
        // Stored before the refusal check, so the brightness still follows the caller when logind
        // is out of use.
        m_model = std::clamp(value, 0.0, 1.0);
        if (m_state->refused) return;
        // With a maximum of 255, 0.5 gives 127.5, which rounds to 128; reading that back gives
        // about 0.502, not 0.5.
        const auto raw =
            static_cast<guint32>(std::lround(m_model * static_cast<double>(m_device.maxBrightness)));
        auto state = m_state;
        dbus::call(m_state->bus, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                   "org.freedesktop.login1.Session", "SetBrightness",
                   g_variant_new("(ssu)", "backlight", m_device.name.c_str(), raw), nullptr,
                   [state](GVariant* reply, const std::string& error) {
                       // With several calls under way, only the first failure logs; the later ones
                       // find the flag set.
                       if (reply || state->refused) return;
                       state->refused = true;
                       log::info("backlight", "logind does not set the brightness (" + error +
                                                  "); the brightness is a model value");
                   });
    }

private:
    std::optional<double> read() const {
        auto now = readNumber(fs::path(m_device.path) / "brightness");
        if (!now || m_device.maxBrightness <= 0) return std::nullopt;
        return std::clamp(static_cast<double>(*now) / static_cast<double>(m_device.maxBrightness), 0.0, 1.0);
    }

    BacklightDevice m_device;
    std::shared_ptr<LogindState> m_state;
    double m_model = 0.5;
};

} // namespace

std::optional<BacklightDevice> chooseBacklight(const std::string& classFolder) {
    std::error_code ec;
    std::vector<std::pair<std::size_t, BacklightDevice>> found;
    // With an error code, a folder that cannot be opened yields an empty range instead of an
    // exception, and the result is nothing.
    for (const auto& entry : fs::directory_iterator(classFolder, ec)) {
        const std::string type = readWord(entry.path() / "type");
        const auto rank = std::find(kTypeOrder.begin(), kTypeOrder.end(), type) - kTypeOrder.begin();
        const auto max = readNumber(entry.path() / "max_brightness");
        // Dropping a maximum of 0 here keeps it from becoming a divisor later.
        if (static_cast<std::size_t>(rank) >= kTypeOrder.size() || !max || *max <= 0) continue;
        found.push_back({static_cast<std::size_t>(rank),
                         BacklightDevice{entry.path().filename().string(), entry.path().string(), *max}});
    }
    if (found.empty()) return std::nullopt;
    // The name breaks ties, so the folder's listing order does not matter; names compare as text,
    // which puts "card10" before "card2".
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
    });
    return found.front().second;
}

std::shared_ptr<ui::Screen::BrightnessBackend> makeBacklight(const std::string& classFolder,
                                                             const std::string& systemBusAddress) {
    auto device = chooseBacklight(classFolder);
    if (!device) return nullptr;
    return std::make_shared<LogindBacklight>(std::move(*device), systemBusAddress);
}

void installBacklight(ui::Screen& screen) {
    if (auto backlight = makeBacklight()) screen.setBrightnessBackend(std::move(backlight));
}

} // namespace portico::device

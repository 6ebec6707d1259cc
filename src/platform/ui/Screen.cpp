/*
 * Answers layout questions about the display from a fixed preset plus an orientation flag. One
 * shared instance serves the whole program and is replaced as a unit; point sizes turn with the
 * flag, while pixel sizes stay portrait. Brightness goes to a backend when one is set and to a
 * stored value otherwise.
 */
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace portico::ui {

namespace {
std::shared_ptr<Screen>& installed() {
    static std::shared_ptr<Screen> screen;
    return screen;
}
} // namespace

Screen::Preset Screen::iphone8() {
    return {"iphone8", {375, 667}, 2, false, {20, 0, 0, 0}, false};
}
Screen::Preset Screen::iphonex() {
    return {"iphonex", {375, 812}, 3, true, {44, 0, 34, 0}, false};
}
Screen::Preset Screen::ipad() {
    return {"ipad", {768, 1024}, 2, false, {20, 0, 0, 0}, true};
}

Screen::Preset Screen::presetNamed(const std::string& name) {
    if (name == "iphonex") return iphonex();
    if (name == "ipad") return ipad();
    return iphone8();
}

Screen::Screen(Preset preset) : m_preset(std::move(preset)) {}

Screen& Screen::mainScreen() {
    auto& s = installed();
    if (!s) s = std::make_shared<Screen>(iphone8());
    return *s;
}

// References handed out earlier by mainScreen still point to the old screen, which lives on only
// if someone else holds it. After a null, the next mainScreen call builds a fresh iphone8 screen.
void Screen::setMainScreen(std::shared_ptr<Screen> screen) {
    installed() = std::move(screen);
}

Rect Screen::bounds() const {
    Size s = m_preset.portraitSize;
    if (m_landscape) std::swap(s.width, s.height);
    return {{0, 0}, s};
}

Size Screen::currentModeSize() const {
    return {std::round(m_preset.portraitSize.width * m_preset.scale),
            std::round(m_preset.portraitSize.height * m_preset.scale)};
}

Rect Screen::nativeBounds() const {
    return {{0, 0}, currentModeSize()};
}

EdgeInsets Screen::safeAreaInsets() const {
    EdgeInsets p = m_preset.portraitSafeArea;
    if (!m_landscape) return p;
    if (!m_preset.notch) return {0, 0, 0, 0};
    // Turned on its side: the notch and the home indicator move to the sides and the bottom.
    return {0, p.top, 21, p.top};
}

double Screen::statusBarHeight() const {
    // In landscape only a pad preset without a notch keeps 20; iphone8 gives 0.
    if (m_landscape) return m_preset.notch || !m_preset.isPad ? 0 : 20;
    return m_preset.notch ? 44 : 20;
}

void Screen::setLandscape(bool landscape) {
    m_landscape = landscape;
}

double Screen::brightness() const {
    return m_backend ? m_backend->brightness() : m_brightness;
}

void Screen::setBrightness(double value) {
    // NaN is caught first because std::clamp would hand it through.
    value = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
    if (m_backend)
        m_backend->setBrightness(value);
    else
        m_brightness = value;
}

} // namespace portico::ui

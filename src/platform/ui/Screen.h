// The screen the app believes it runs on: size in points, scale, the pixel mode, notch and safe
// area, and brightness (backed by the device layer when it installs a backend). Main queue only.
#pragma once

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace portico::ui {

class Screen {
public:
    // Brightness 0...1; the device layer installs a backend that reaches the real display.
    class BrightnessBackend {
    public:
        virtual ~BrightnessBackend() = default;
        virtual double brightness() const = 0;
        virtual void setBrightness(double value) = 0;
    };

    struct Preset {
        std::string name;  // "iphone8", "iphonex", "ipad"
        Size portraitSize; // points
        double scale = 2;
        bool notch = false;
        EdgeInsets portraitSafeArea;
        bool isPad = false;
    };
    static Preset iphone8();
    static Preset iphonex();
    static Preset ipad();
    // A preset by its name; iphone8 for an unknown name.
    static Preset presetNamed(const std::string& name);

    explicit Screen(Preset preset);

    // The installed screen (the iphone8 preset until one is set).
    static Screen& mainScreen();
    static void setMainScreen(std::shared_ptr<Screen> screen);

    const Preset& preset() const { return m_preset; }
    // Bounds in points for the current interface orientation (landscape swaps the axes).
    Rect bounds() const;
    double scale() const { return m_preset.scale; }
    // Pixel size of the screen mode, always portrait (e.g. 1125 × 2436 for iphonex).
    Size currentModeSize() const;
    Rect nativeBounds() const;
    double nativeScale() const { return m_preset.scale; }
    bool hasNotch() const { return m_preset.notch; }
    // The safe area for the current orientation.
    EdgeInsets safeAreaInsets() const;
    // The status bar's height when shown: 44 on a screen with a notch, 20 otherwise; 0 in
    // landscape on a screen with a notch.
    double statusBarHeight() const;
    bool isLandscape() const { return m_landscape; }
    // Set by the application when the interface turns.
    void setLandscape(bool landscape);

    double brightness() const;
    void setBrightness(double value);
    void setBrightnessBackend(std::shared_ptr<BrightnessBackend> backend) { m_backend = std::move(backend); }

private:
    Preset m_preset;
    bool m_landscape = false;
    double m_brightness = 0.5;
    std::shared_ptr<BrightnessBackend> m_backend;
};

} // namespace portico::ui

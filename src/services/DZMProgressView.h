// A small view drawing a download fraction as a circle: a ring (type 0), a pie inside a disc (type 1,
// the default) or a filled sector (any other type), with the percentage ("%i%%") for types 0 and 1.
// Colours, font, type and text offset come from an appearance, shared by every view that has none of
// its own. The view draws again only when its progress or its appearance object changes.
//
// A progress that is not a finite number draws as 0; the percentage is taken from the progress
// clamped to 0...1 before the conversion to an integer.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

namespace portico {

class DZMProgressAppearance {
public:
    DZMProgressAppearance();
    static std::shared_ptr<DZMProgressAppearance> progressAppearance();

    std::int32_t type = 1;
    bool showPercentage = true;
    const ui::Color& schemeColor() const { return m_schemeColor; }
    // Also sets the three colours below from it.
    void setSchemeColor(const ui::Color& color);
    ui::Color progressTintColor;
    ui::Color backgroundTintColor;
    ui::Color percentageTextColor;
    ui::Font percentageTextFont;
    ui::Point percentageTextOffset{0, 0};

private:
    ui::Color m_schemeColor;
};

class DZMProgressView : public ui::ImageView {
public:
    static std::shared_ptr<DZMProgressView> create(ui::Rect frame = {0, 0, 40, 40});
    explicit DZMProgressView(ui::Rect frame); // use create()
    std::string typeName() const override { return "DZMProgressView"; }

    float progress() const { return m_progress; }
    void setProgress(float progress);
    // The view's appearance; the shared one until another is set.
    std::shared_ptr<DZMProgressAppearance> progressAppearance();
    void setProgressAppearance(std::shared_ptr<DZMProgressAppearance> appearance);

    // "%i%%" of the progress (a non-finite progress counts as 0).
    static std::string percentageText(float progress);
    // Where the text's top left goes in bounds of that size for a text tw wide.
    static ui::Point textOrigin(ui::Size bounds, double tw, ui::Point offset);
    // Draws now (also called by every change); the number of drawings so far.
    void redraw();
    int drawings() const { return m_drawings; }
    std::shared_ptr<ui::Label> percentageLabel() const { return m_label; }

private:
    float m_progress = 0;
    std::shared_ptr<DZMProgressAppearance> m_appearance;
    std::shared_ptr<ui::Label> m_label;
    int m_drawings = 0;
};

} // namespace portico

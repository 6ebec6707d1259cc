// The wave in the lower part of the face circle while a face is being checked: two white waves at
// half and 0.6 alpha moving on every tick of a 60 Hz timer. Main queue only.
#pragma once

#include "platform/ui/ImageView.h"

#include <cstdint>
#include <vector>

namespace portico {

class AIPWaterView : public ui::ImageView {
public:
    using ImageView::ImageView;
    ~AIPWaterView() override;
    std::string typeName() const override { return "AIPWaterView"; }

    double offset = 0;
    double speed = 3;
    double waveHeight = 10;
    double waveWidth = 0; // the view's width when 0
    double h = 20;

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer != 0; }
    // One tick: moves the waves and draws them.
    void doAnimation();
    // The two closed outlines of the last tick, in the view's coordinates.
    const std::vector<ui::Point>& shapeLayer() const { return m_first; }
    const std::vector<ui::Point>& shapeLayer2() const { return m_second; }

private:
    std::uint64_t m_timer = 0;
    std::vector<ui::Point> m_first, m_second;
};

} // namespace portico

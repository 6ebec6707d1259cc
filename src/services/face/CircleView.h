// The face circle over the camera picture: solid orange when the face meets the conditions, white with
// an orange dashed ring over it otherwise. Main queue only.
#pragma once

#include "platform/ui/ImageView.h"

namespace portico {

class CircleView : public ui::ImageView {
public:
    using ImageView::ImageView;
    std::string typeName() const override { return "CircleView"; }

    const ui::Rect& circleRect() const { return m_circleRect; }
    // Only stores the rectangle.
    void setCircleRect(const ui::Rect& rect) { m_circleRect = rect; }
    bool conditionStatusFit() const { return m_fit; }
    // A changed value is stored and the circle redrawn on the main queue; the same value does nothing.
    void setConditionStatusFit(bool fit);
    // Draws the circle now.
    void drawRect();
    int redraws() const { return m_redraws; }

private:
    ui::Rect m_circleRect;
    bool m_fit = false;
    int m_redraws = 0;
};

} // namespace portico

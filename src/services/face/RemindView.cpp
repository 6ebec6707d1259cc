/*
 * Lays out the badge's border, sign and text from the view's current height.
 */
#include "services/face/RemindView.h"

#include "platform/ui/ImageView.h"
#include "services/face/FaceColors.h"
#include "services/face/ImageUtils.h"

namespace portico {

void RemindView::build() {
    // The frame must be set before this: a height of 45 puts the sign at y = 9, and the text
    // starts at 20 + 27 + 15 = 62.
    const double h = frame().height();
    setBorderWidth(1);
    setBorderColor(faceOrange());
    setCornerRadius(17);
    auto sign = std::make_shared<ui::ImageView>(ui::Rect(20, (h - 27) / 2, 27, 27));
    sign->setImage(ImageUtils::getImageResourceForName("warning"));
    addSubview(sign);
    auto label = std::make_shared<ui::Label>(ui::Rect(sign->frame().maxX() + 15, sign->frame().y(), 120, 27));
    label->setTextColor(faceOrange());
    label->setFont(ui::Font::systemFont(22));
    label->setText("请正对手机");
    addSubview(label);
}

} // namespace portico

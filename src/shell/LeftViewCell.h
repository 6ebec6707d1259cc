// A row of the side menu: an icon, the title after it, an image at the right and a line under the
// row. With no icon, `titleLeft` is set to −24 and the title takes the icon's place.
//
// Main queue only.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

namespace portico {

class LeftViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "cell";
    // A cell with its parts in place (use this, not the constructor).
    static std::shared_ptr<LeftViewCell> create();
    LeftViewCell();
    std::string typeName() const override { return "LeftViewCell"; }

    static constexpr double kIconLeft = 20;
    static constexpr double kIconSize = 24;
    static constexpr double kTitleLeft = 10;

    std::shared_ptr<ui::ImageView> myImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::ImageView> rightImageView;
    std::shared_ptr<ui::View> lineView;
    // The title's distance from the icon's right edge.
    double titleLeft = kTitleLeft;

    void layoutSubviews() override;
};

} // namespace portico

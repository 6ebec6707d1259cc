/*
 * Makes a menu row's four parts and places them again at each layout pass from the row's current
 * size. The constructor only makes the parts, and create() puts them into the content view.
 * Callers fill in the parts and `titleLeft` afterwards; the latter takes effect at the next
 * layout.
 */
#include "shell/LeftViewCell.h"

#include <algorithm>

namespace portico {

LeftViewCell::LeftViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    myImageView = std::make_shared<ui::ImageView>();
    myImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    nameLabel = std::make_shared<ui::Label>();
    rightImageView = std::make_shared<ui::ImageView>();
    rightImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    lineView = std::make_shared<ui::View>();
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

std::shared_ptr<LeftViewCell> LeftViewCell::create() {
    auto cell = std::make_shared<LeftViewCell>();
    for (const ui::ViewPtr& part : {ui::ViewPtr(cell->myImageView), ui::ViewPtr(cell->nameLabel),
                                    ui::ViewPtr(cell->rightImageView), ui::ViewPtr(cell->lineView)})
        cell->contentView()->addSubview(part);
    return cell;
}

void LeftViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    const double right = 15, rightSize = 16;
    myImageView->setFrame({kIconLeft, (b.height() - kIconSize) / 2, kIconSize, kIconSize});
    rightImageView->setFrame(
        {b.width() - right - rightSize, (b.height() - rightSize) / 2, rightSize, rightSize});
    // With an icon the title starts at 20 + 24 + 10 = 54; with `titleLeft` at -24 it starts at 20,
    // the icon's own left edge.
    const double titleX = kIconLeft + kIconSize + titleLeft;
    // The title ends 8 points before the right image, so that image must be placed first. In a row
    // 300 wide the image is at 269 and the title gets 269 - 8 - 54 = 207; the lower limit keeps a
    // narrow row from giving a negative width.
    nameLabel->setFrame({titleX, 0, std::max(0.0, rightImageView->x() - 8 - titleX), b.height()});
    lineView->setFrame({0, b.height() - 0.5, b.width(), 0.5});
}

} // namespace portico

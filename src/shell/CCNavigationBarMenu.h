// A drop-down menu for the area below a navigation bar: a small white triangle pointing up at its
// anchor, under it a table of rows with an icon and a title, over a lightly dimmed screen. Choosing
// a row closes the menu and reports the item; a tap on the dimmed area only closes it. No screen
// opens it yet; it is one of the shell's controls.
//
// The owner keeps the menu while it is shown (the window holds only its views).
//
// Main queue only.
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico {

class CCNavigationBarMenuItem {
public:
    static std::shared_ptr<CCNavigationBarMenuItem> navigationBarMenuItemWithImage(ui::ImagePtr image,
                                                                                   const std::string& title);
    ui::ImagePtr image;
    std::string title;
    ui::Color titleColor = ui::Color::redColor();
    ui::Font titleFont = ui::Font::systemFont(13);
};
using CCNavigationBarMenuItemPtr = std::shared_ptr<CCNavigationBarMenuItem>;

class CCNavigationBarMenuTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CCNavigationBarMenuTableViewCell";
    // A cell with its image view and label in place.
    static std::shared_ptr<CCNavigationBarMenuTableViewCell> create();
    CCNavigationBarMenuTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}
    std::string typeName() const override { return "CCNavigationBarMenuTableViewCell"; }

    std::shared_ptr<ui::ImageView> itemImageView;
    std::shared_ptr<ui::Label> itemTitleLabel;
    void setModel(const CCNavigationBarMenuItem& item);
    void layoutSubviews() override;
};

class CCNavigationBarMenu : public std::enable_shared_from_this<CCNavigationBarMenu>,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate {
public:
    using SelectBlock = std::function<void(CCNavigationBarMenu&, const CCNavigationBarMenuItemPtr&)>;

    // A menu with its top-left corner at origin (window coordinates) and that width.
    static std::shared_ptr<CCNavigationBarMenu> initWithOrigin(ui::Point origin, double width);
    CCNavigationBarMenu(ui::Point origin, double width);

    const std::vector<CCNavigationBarMenuItemPtr>& items() const { return m_items; }
    void setItems(std::vector<CCNavigationBarMenuItemPtr> items);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    const ui::Color& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const ui::Color& color);
    SelectBlock didSelectMenuItem;
    ui::Point origin;
    double width;
    const ui::Rect& triangleFrame() const { return m_triangleFrame; }
    // Only stores the frame; the triangle moves when it is drawn again.
    void setTriangleFrame(const ui::Rect& frame) { m_triangleFrame = frame; }
    // Stores the frame and draws the triangle again at once.
    void settriangleFrame(const ui::Rect& frame);

    const ui::ViewPtr& maskView() const { return m_maskView; }
    const ui::ViewPtr& contentView() const { return m_contentView; }
    const ui::ViewPtr& triangleView() const { return m_triangleView; }
    const ui::TableViewPtr& tableView() const { return m_tableView; }

    void show();
    void dismiss();

    long numberOfRowsInSection(ui::TableView&, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return m_rowHeight; }
    void willDisplayCell(ui::TableView&, const ui::TableViewCellPtr& cell, ui::IndexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void build();
    void applytriangleView();
    void updateHeights();

    std::vector<CCNavigationBarMenuItemPtr> m_items;
    double m_rowHeight = 60;
    ui::Color m_separatorColor = ui::Color::rgba(1, 1, 0, 1);
    ui::Rect m_triangleFrame;
    ui::ViewPtr m_maskView;
    ui::ViewPtr m_contentView;
    ui::ViewPtr m_triangleView;
    ui::TableViewPtr m_tableView;
};

} // namespace portico

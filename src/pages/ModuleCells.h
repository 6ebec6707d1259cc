// The module cells of the home and list pages, one class per row kind, and the item views they are
// made of. Sizes are points of the 375 × 667 design scaled by AutoScale; S is the screen's width.
//
// Main queue only.
#pragma once

#include "pages/ModuleCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Indicators.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <vector>

namespace portico {

// --- Item views ---

// An icon with its caption under it (the grid's item).
class NavigationItemView : public ui::View {
public:
    using ui::View::View;
    std::string typeName() const override { return "NavigationItemView"; }
    void drawViewWithImage(const std::string& image, const std::string& text, double cornerRadius,
                           double font, const std::optional<ui::Color>& textColor, float imgH, float imgW);
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> label;
};

// A picture with its caption over its lower edge; reports its link as soon as a touch begins.
class MultiMapItemView : public ui::View {
public:
    using ui::View::View;
    std::string typeName() const override { return "MultiMapItemView"; }
    void drawViewWithImage(const std::string& image, const std::string& text, float imgW, float imgH,
                           const std::string& link, float font, const RecordColor& titlecolor);
    std::string link;
    std::function<void(const std::string& link)> didSelectMultiMapViewItem;
    void touchesBegan(const ui::Touches& touches) override;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> label;
};

// One two-text row: a line aligned left and a line aligned right.
class TwoTextItemView : public ui::View {
public:
    using ui::View::View;
    std::string typeName() const override { return "TwoTextItemView"; }
    void drawView(const TwoTextItemModel& item);
    std::shared_ptr<ui::Label> leftLabel, rightLabel;
};

// A paged row of pictures with dots that slides by itself and reports the tapped picture.
class BannerView : public ui::View {
public:
    ~BannerView() override;
    std::string typeName() const override { return "BannerView"; }
    static constexpr double kSlideSeconds = 3;
    void setImageURLStringsGroup(const std::vector<std::string>& urls);
    std::size_t count() const { return m_pages.size(); }
    long currentIndex() const;
    void ensureViews();
    void scrollToIndex(long index);
    std::function<void(long index)> didSelectItemAtIndex;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ScrollView> m_scroll;
    std::shared_ptr<ui::PageControl> m_dots;
    std::vector<std::shared_ptr<ui::ImageView>> m_pages;
    std::vector<std::shared_ptr<ui::Button>> m_taps;
    std::uint64_t m_timer = 0;
};

// --- Cells ---

class PageScrollCollectionViewCell : public ModuleCell {
public:
    std::string typeName() const override { return "PageScrollCollectionViewCell"; }
    void setModel(const PageRecordPtr& model) override;
    std::shared_ptr<BannerView> banner;
};

class NavigationCollectionViewCell : public ModuleCell {
public:
    std::string typeName() const override { return "NavigationCollectionViewCell"; }
    void drawNavigationView() override;
};

class GoodsViewCollectionViewCell : public ModuleCell {
public:
    std::string typeName() const override { return "GoodsViewCollectionViewCell"; }
    // The picture and the two labels, made once with their first frames.
    void drawGoodsView();
    void setModel(const PageRecordPtr& model) override;
    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> nameLabel, descriptionLabel;
};

class FourMapCollectionViewCell : public ModuleCell {
public:
    std::string typeName() const override { return "FourMapCollectionViewCell"; }
    void drawNavigationView() override;
};

class ThreeMapCollectionViewCell : public ModuleCell {
public:
    std::string typeName() const override { return "ThreeMapCollectionViewCell"; }
    void drawNavigationView() override;
};

class ImgRowCollectionViewCell : public ModuleCell {
public:
    std::string typeName() const override { return "ImgRowCollectionViewCell"; }
    void setModel(const PageRecordPtr& model) override;
    std::shared_ptr<ui::ImageView> imgView;
};

class TwoTextCollectionViewCell : public ModuleCell {
public:
    std::string typeName() const override { return "TwoTextCollectionViewCell"; }
    void setModel(const PageRecordPtr& model) override;
};

// The title cells: an icon at each end of the title line, pictures, a subtitle. The icons take their
// loaded size (at most ah(20) high) and what hangs below the left icon follows it.
class TitleImgCellBase : public ModuleCell {
public:
    void drawNavigationView() override;
    void layoutSubviews() override;
    std::shared_ptr<ui::ImageView> leftIcon, rightIcon;
    std::shared_ptr<ui::Label> titleLabel, subtitleLabel;
    std::vector<std::shared_ptr<ui::ImageView>> pictures;
    std::vector<std::shared_ptr<ui::Button>> buttons;
    // The icon size for a loaded picture of w × h points.
    static ui::Size iconSize(ui::Size picture);

protected:
    // Pictures shown and the frames below the header, from the left icon's bottom.
    virtual std::size_t pictureCount(std::size_t items) const = 0;
    virtual void placeBody(double iconBottom, double titleBottom) = 0;
    virtual void report(std::size_t index, const std::string& link) = 0;

private:
    void sizeIcon(const std::shared_ptr<ui::ImageView>& icon, const ui::ImagePtr& image);
    ui::Size m_leftIcon, m_rightIcon;
    bool m_leftSized = false, m_rightSized = false; // the icon's picture has come (or failed)
};

class TitleImgCollectionViewCell : public TitleImgCellBase {
public:
    std::string typeName() const override { return "TitleImgCollectionViewCell"; }

protected:
    std::size_t pictureCount(std::size_t items) const override { return items > 0 ? 1 : 0; }
    void placeBody(double iconBottom, double titleBottom) override;
    void report(std::size_t index, const std::string& link) override;
};

class TitleImg2CollectionViewCell : public TitleImgCellBase {
public:
    std::string typeName() const override { return "TitleImg2CollectionViewCell"; }

protected:
    std::size_t pictureCount(std::size_t items) const override { return items >= 2 ? 2 : 0; }
    void placeBody(double iconBottom, double titleBottom) override;
    void report(std::size_t index, const std::string& link) override;
};

class TitleImg3CollectionViewCell : public TitleImgCellBase {
public:
    std::string typeName() const override { return "TitleImg3CollectionViewCell"; }

protected:
    std::size_t pictureCount(std::size_t items) const override { return items >= 3 ? 3 : 0; }
    void placeBody(double iconBottom, double titleBottom) override;
    void report(std::size_t index, const std::string& link) override;
};

// The picture-and-lines cells: a picture and three or four lines of text; a record with fewer items
// than lines leaves the missing lines empty.
class LinesCellBase : public ModuleCell {
public:
    void setModel(const PageRecordPtr& model) override;
    void layoutSubviews() override;
    std::shared_ptr<ui::ImageView> picture;
    std::vector<std::shared_ptr<ui::Label>> lines;

protected:
    virtual std::size_t lineCount() const = 0;
    // The frames of the picture and the lines in a cell of this width; false: the kind gets none.
    virtual bool place(double width) = 0;
    virtual std::optional<ui::TextAlignment> alignmentOf(const std::string& type) const = 0;
};

class ListLeftImgCollectionViewCell : public LinesCellBase {
public:
    std::string typeName() const override { return "ListLeftImgCollectionViewCell"; }

protected:
    std::size_t lineCount() const override { return 3; }
    bool place(double width) override;
    std::optional<ui::TextAlignment> alignmentOf(const std::string& type) const override;
};

class GoodsView2CollectionViewCell : public LinesCellBase {
public:
    std::string typeName() const override { return "GoodsView2CollectionViewCell"; }

protected:
    std::size_t lineCount() const override { return 4; }
    bool place(double width) override;
    std::optional<ui::TextAlignment> alignmentOf(const std::string& type) const override;
};

class GoodsView3CollectionViewCell : public LinesCellBase {
public:
    std::string typeName() const override { return "GoodsView3CollectionViewCell"; }

protected:
    std::size_t lineCount() const override { return 4; }
    bool place(double width) override;
    std::optional<ui::TextAlignment> alignmentOf(const std::string& type) const override;
};

} // namespace portico

// The two panes of the category page: on the left the list of categories from "nativeLinkageApiUrl"
// (the chosen one marked), on the right the paged grid of the chosen category's goods, each a
// picture with its name under it.
//
// The left list's last good answer, and page 1 of each category, are kept and shown when the server
// cannot be reached. Only the latest request of the grid is applied: an answer of the previous
// category, or one overtaken by a newer request, is dropped.
//
// Main queue only.
#pragma once

#include "pages/PageData.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico {

class BHCategoryLeftTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "BHCategoryLeftTableViewCell";
    BHCategoryLeftTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}
    std::string typeName() const override { return "BHCategoryLeftTableViewCell"; }
    // A pooled cell of the table, or a new one.
    static std::shared_ptr<BHCategoryLeftTableViewCell> cellWithTableView(ui::TableView& table);
    void creatSubViews();
    std::shared_ptr<ui::Label> titleLabel;
    ui::ViewPtr leftLine; // the marker of the chosen row
};

class BHCategoryLeftTabelView : public ui::TableView,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static std::shared_ptr<BHCategoryLeftTabelView> create(const ui::Rect& frame);
    std::string typeName() const override { return "BHCategoryLeftTabelView"; }

    std::vector<fnd::Value> dataArray; // the category objects of the last list
    long selectedRow() const { return m_selectedRow; }
    void setSelectedRow(long row);
    // What the page does when a category is chosen (by the user, or row 0 when a list arrives).
    std::function<void(ui::IndexPath)> CellSelectedBlock;

    void getDataListApiUrl1();
    // Shows the "list" of an answer (or of the stored copy); anything else empties the pane.
    void updateDataWithDic(const fnd::Value& answer);
    static PageCopy copy();

    long numberOfRowsInSection(ui::TableView&, long) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;

private:
    using ui::TableView::TableView;
    long m_selectedRow = 0;
    LatestRequest m_requests;
};

class BHCategoryRightCollectionCell : public ui::CollectionViewCell {
public:
    std::string typeName() const override { return "BHCategoryRightCollectionCell"; }
    void createUI();
    std::shared_ptr<ui::ImageView> goodImageView;
    std::shared_ptr<ui::Label> goodNameLabel;
};

class BHCategoryRightCollectionView : public ui::CollectionView,
                                      public ui::CollectionViewDataSource,
                                      public ui::CollectionViewDelegate {
public:
    static std::shared_ptr<BHCategoryRightCollectionView> create(const ui::Rect& frame,
                                                                 const ui::CollectionViewFlowLayout& layout);
    std::string typeName() const override { return "BHCategoryRightCollectionView"; }

    static constexpr const char* kIdleText = "点击或者上拉刷新";
    static constexpr const char* kLoadingText = "加载中 ...";
    static constexpr const char* kNoMoreText = "没有更多";

    int all = 0, current = 0;
    std::vector<fnd::Value> dataArray; // the goods items shown, page after page
    int eachLineNum = 4;
    std::string url; // the chosen category's link
    int page = 1;

    void setFootRefresh();
    ui::RefreshFooterPtr footer() const { return refreshFooter(); }
    void getDataListApiUrl2();
    void loadMoreData();
    void updateDataWithDic(const fnd::Value& answer);
    // The address of a page of the category: the link, "&", the parameter name, "=", the number;
    // nothing when that is no http(s) address (no category yet).
    std::optional<std::string> pageAddress(int number) const;
    PageCopy copy() const;
    void showHUDImage();
    void hiddenHUDImage();
    ui::ProgressHUDPtr hud() const { return m_hud; }
    std::uint64_t requestCount() const { return m_requests.count(); }

    long numberOfItemsInSection(ui::CollectionView&, long) override;
    ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override;

private:
    using ui::CollectionView::CollectionView;
    ui::ProgressHUDPtr m_hud;
    LatestRequest m_requests;
};

} // namespace portico

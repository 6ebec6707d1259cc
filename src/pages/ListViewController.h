// The native list page: one list of items of the answer's module type, loaded page by page from
// "nativeListApiUrl" with the page number in the parameter "nativeListApiParam"; a footer at the end
// loads the next page and its rows are inserted after the others. Page 1 of each address is kept
// and shown when the server cannot be reached; a further page that fails adds nothing and is asked
// again next time.
//
// Main queue only.
#pragma once

#include "pages/ModulePage.h"
#include "platform/ui/RefreshFooter.h"

namespace portico {

class ListViewController : public ModulePage {
public:
    ListViewController() : ModulePage(NativeKind::List, PageKindId::List) {}
    std::string typeName() const override { return "ListViewController"; }

    static constexpr const char* kIdleText = "点击或者上拉刷新";
    static constexpr const char* kLoadingText = "加载中 ...";
    static constexpr const char* kNoMoreText = "没有更多";

    std::int32_t page = 1;
    std::string listType;

    void reload() override;
    void getData() override;
    // The footer's action: the next page.
    void loadMoreData();
    // Appends the rows of one page ("all_data", or the stored copy) and inserts them.
    void updateDataWithDic(const fnd::Value& allData);
    // The request address of a page: the data address, "&", the parameter name, "=", the number.
    std::optional<std::string> pageAddress(std::int32_t number) const;
    PageCopy copy() const;
    ui::RefreshFooterPtr footer() const { return collectionView ? collectionView->refreshFooter() : nullptr; }

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
    long numberOfItemsInSection(ui::CollectionView&, long section) override;
    ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, long section) override;
    double minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, long section) override;
    double minimumLineSpacingForSectionAtIndex(ui::CollectionView&, long section) override;
    void didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;

protected:
    void prepareList() override;
};

} // namespace portico

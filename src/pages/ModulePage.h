// What the home and list pages share beyond the frame: the collection view of module rows with its
// pull-to-refresh header, the filling of a cell of a row and taps.
//
// Main queue only.
#pragma once

#include "pages/ModuleCell.h"
#include "pages/NativePageFrame.h"
#include "pages/PageData.h"
#include "pages/PageModules.h"
#include "platform/ui/CollectionView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace portico {

class ModulePage : public NativePageFrame,
                   public ui::CollectionViewDataSource,
                   public ui::CollectionViewDelegate,
                   public ModuleItemDelegate {
public:
    ModulePage(NativeKind kind, PageKindId pageKind) : NativePageFrame(kind), m_pageKind(pageKind) {}

    std::shared_ptr<ui::CollectionView> collectionView;
    std::vector<PageRow> dataArray;
    const std::vector<std::string>& cellArray() const { return cellArrayOf(m_pageKind); }

    // Empties the rows (and the collection view at once) and loads again.
    void reload() override;
    virtual void getData() = 0;

    // The module cells' item taps (heard on the home page only).
    void didSelectQuartetViewItem(const PageItemModel& item) override { jumpWithLink(item.link); }
    void didSelectFourMapViewItem(const std::string& link) override { jumpWithLink(link); }
    void didSelectThreeMapViewItem(const std::string& link) override { jumpWithLink(link); }
    void didSelectTitleImgViewItem(const std::string& link) override { jumpWithLink(link); }
    void didSelectTitleImg2ViewItem(const std::string& link) override { jumpWithLink(link); }
    void didSelectTitleImg3ViewItem(const std::string& link) override { jumpWithLink(link); }

    bool shouldSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override { return true; }

protected:
    void loadContent() override;
    // After the collection view is made and placed, before the first load (the list's footer).
    virtual void prepareList() {}
    // A cell of the row for the item, prepared as its kind asks.
    ui::CollectionViewCellPtr fillCell(ui::CollectionView& view, const PageRow& row, ui::IndexPath path);
    void openTap(const PageRow& row, long item);

    PageKindId m_pageKind;
};

} // namespace portico

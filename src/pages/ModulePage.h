// What the home and list pages share beyond the frame: the collection view of module rows with its
// pull-to-refresh header, the filling of a cell of a row, taps, and the loading of one JSON answer in
// which only the latest request counts (an answer overtaken by a reload or a newer request is
// dropped) and a failure falls back to the page's stored copy.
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

    // The number of requests started (for tests of dropped answers).
    std::uint64_t requestCount() const { return m_generation; }

protected:
    void loadContent() override;
    // After the collection view is made and placed, before the first load (the list's footer).
    virtual void prepareList() {}
    // A cell of the row for the item, prepared as its kind asks.
    ui::CollectionViewCellPtr fillCell(ui::CollectionView& view, const PageRow& row, ui::IndexPath path);
    void openTap(const PageRow& row, long item);

    // GETs the address (none: fails at once). Exactly one of the blocks runs, on the main queue, and
    // only while this is still the latest request of the page.
    void request(const std::optional<std::string>& address,
                 std::function<void(const fnd::Value& answer)> success, std::function<void()> failure);
    // The common end of a failure: the launch screen ends and the indicator hides.
    void endAfterFailure();

    PageKindId m_pageKind;

private:
    std::uint64_t m_generation = 0;
};

} // namespace portico

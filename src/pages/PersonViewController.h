// The member centre: the header cell (avatar and name, or the login button; button rows and the icon
// row) over the member entries of the answer at "nativeMemberApiUrl", as a grid ("type" "1") or as
// rows. The data is asked anew each time the page comes on screen and on pull-to-refresh; the last
// good answer is kept and shown when the server cannot be reached. An answer saying that nobody is
// signed in opens the login address; the logout address signs out.
//
// Main queue only.
#pragma once

#include "pages/NativePageFrame.h"
#include "pages/PageData.h"
#include "pages/PageModules.h"
#include "pages/PersonCells.h"
#include "platform/ui/CollectionView.h"

#include <optional>
#include <string>
#include <vector>

namespace portico {

class PersonViewController : public NativePageFrame,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate,
                             public PersonTopCollectionViewCellDelegate {
public:
    PersonViewController() : NativePageFrame(NativeKind::Member) {}
    std::string typeName() const override { return "PersonViewController"; }

    static constexpr const char* kTopKind = "PersonTopModel";
    static constexpr const char* kEntryKind = "PersonViewModel";
    static const std::vector<std::string>& cellArray();

    std::shared_ptr<ui::CollectionView> collectionView;
    // The header entry first, then one entry per member entry.
    std::vector<PageRow> dataArray;
    std::string type; // "1": the entries as a grid
    int num = 4;      // the grid's columns

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void reload() override;
    void getUserData();
    // Fills the entries from an "all_data" object (anything else: nobody signed in, no entries).
    void updateDataWithDic(const fnd::Value& allData);
    // The request address: the setting's address, "&complex=" and the view type; nothing when that
    // is not an http(s) address.
    static std::optional<std::string> dataAddress();
    static PageCopy copy();

    void loginAction(ui::Button& button) override;
    void quitAction(ui::Button& button) override;

    long numberOfItemsInSection(ui::CollectionView&, long) override;
    ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, long) override {
        return ui::EdgeInsets{};
    }
    double minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, long) override { return 0; }
    double minimumLineSpacingForSectionAtIndex(ui::CollectionView&, long) override { return 0; }
    bool shouldSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override { return true; }
    void didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;

protected:
    void loadContent() override;

private:
    const PageRow* rowAt(long item) const;
};

} // namespace portico

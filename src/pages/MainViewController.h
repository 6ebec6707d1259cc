// The native home page: the modules of the answer at "nativeMainApiUrl" as sections of a collection
// view, each module kind in its cell, a band of the list colour between sections; the last good
// answer kept per address and shown when the server cannot be reached.
//
// Main queue only.
#pragma once

#include "pages/ModulePage.h"

namespace portico {

class MainViewController : public ModulePage {
public:
    MainViewController() : ModulePage(NativeKind::Main, PageKindId::Home) {}
    std::string typeName() const override { return "MainViewController"; }

    void viewDidLoad() override;
    void getData() override;
    // Appends the rows of an answer (or of the stored copy) and shows them.
    void updateDataWithDic(const fnd::Value& answer);
    // The side menu's link: shown in an alert when it is no web address and the page is the shown one.
    void QRCodeResult(const fnd::Value& object);
    // The stored copy of this page's address.
    PageCopy copy() const;

    // Data source and layout.
    long numberOfSectionsInCollectionView(ui::CollectionView&) override;
    long numberOfItemsInSection(ui::CollectionView&, long section) override;
    ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;
    ui::CollectionReusableViewPtr viewForSupplementaryElement(ui::CollectionView& view,
                                                              const std::string& kind,
                                                              ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;
    std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, long section) override;
    double minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, long section) override;
    double minimumLineSpacingForSectionAtIndex(ui::CollectionView&, long section) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, long section) override;
    void didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) override;

protected:
    void prepareList() override;

private:
    const PageRow* rowAt(long section) const;
    fnd::NotificationCenter::Observer m_sideMenuLinks;
};

} // namespace portico

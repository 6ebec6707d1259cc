// The two-pane category page: the categories of "nativeLinkageApiUrl" on the left, the paged goods
// grid of the chosen one on the right. A new list shows its first category; choosing another starts
// its grid again from page 1. It hears no tab-bar function buttons and offers no share message.
//
// Main queue only.
#pragma once

#include "pages/CategoryPanes.h"
#include "pages/NativePageFrame.h"

namespace portico {

class ClassificationListViewController : public NativePageFrame {
public:
    ClassificationListViewController() : NativePageFrame(NativeKind::Linkage) {}
    std::string typeName() const override { return "ClassificationListViewController"; }

    std::shared_ptr<BHCategoryLeftTabelView> leftView;
    std::shared_ptr<BHCategoryRightCollectionView> rightView;

    // The left pane asks for its list again.
    void reload() override;
    void setupSubviews();

protected:
    void loadContent() override { setupSubviews(); }
};

} // namespace portico

// The share panel's grid: one button per item on the first page and, for a group, a second page
// one screen width to the right. Buttons move in one after another, fall away when the panel
// closes, grow under the finger and are chosen on release inside; a finger that moved inside a button
// marks the next release as no choice (btnCanceled).
//
// Threads: main queue only.
#pragma once

#include "accounts/YCustomBtn.h"
#include "accounts/YItem.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <vector>

namespace portico {

class YCenterView;

class YCenterViewDataSource {
public:
    virtual ~YCenterViewDataSource() = default;
    virtual int numberOfItemsWithCenterView(YCenterView& centerView) = 0;
    virtual YItemPtr itemWithCenterView(YCenterView& centerView, int item) = 0;
};

class YCenterViewDelegate {
public:
    virtual ~YCenterViewDelegate() = default;
    virtual void didSelectItemWithCenterView(YCenterView& centerView, const YItemPtr& item) = 0;
    virtual void didSelectMoreWithCenterView(YCenterView& centerView,
                                             const std::shared_ptr<YGroup>& group) = 0;
};

class YCenterView : public ui::ScrollView {
public:
    explicit YCenterView(ui::Rect frame) : ui::ScrollView(frame) {}
    std::string typeName() const override { return "YCenterView"; }

    std::weak_ptr<YCenterViewDataSource> dataSource;
    std::weak_ptr<YCenterViewDelegate> centerDelegate;
    std::vector<std::shared_ptr<YCustomBtn>> homeBtns;
    std::vector<std::shared_ptr<YCustomBtn>> moreBtns;
    std::vector<std::shared_ptr<YCustomBtn>> visableBtnArray;
    std::shared_ptr<YGroup> currentGroup;
    bool btnCanceled = false;

    void reloadData();
    void layoutBtnsWith(const std::vector<YItemPtr>& items, bool isMore);
    void scrollBack();
    void dismis();
    void btnPositonAnimation(bool remove);
    void moveInAnimation();
    void removeAnimation();

    void didTouchBtn(YCustomBtn& button);
    void didCancelBtn(YCustomBtn& button);
    void didClickBtn(YCustomBtn& button);

private:
    void hostTakesTouches();
};

} // namespace portico

// The share panel: over the host view (the asking screen's window), a grey dim layer in the key
// window, the grid of items above the cancel bar. A chosen item goes to the select block, then the
// panel closes; a touch on the panel outside the grid (the cancel bar included) closes it.
//
// Without a host view nothing is shown and no dim layer is left behind.
//
// Threads: main queue only.
#pragma once

#include "accounts/YBottomBar.h"
#include "accounts/YCenterView.h"
#include "accounts/YItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico {

class YPopView : public ui::View {
public:
    using SelectBlock = std::function<void(const YItemPtr& item)>;

    explicit YPopView(ui::Rect frame) : ui::View(frame) {}
    std::string typeName() const override { return "YPopView"; }

    // Shows a new panel over the view with the items (1 to 8); nothing without a view.
    static std::shared_ptr<YPopView> showToView(const ui::ViewPtr& view, std::vector<YItemPtr> items,
                                                SelectBlock selectBlock);
    static std::shared_ptr<YPopView> showToView(const ui::ViewPtr& view,
                                                const std::vector<std::string>& images,
                                                const std::vector<std::string>& titles,
                                                SelectBlock selectBlock);
    // After 0.3 s the view fades out over 0.03 s and leaves its superview.
    static void hideWithView(const ui::ViewPtr& view);
    // Closes every share panel directly in the view.
    static void hideFromView(const ui::ViewPtr& view);
    void hide();
    void showItems();
    void hideItems();
    // Builds the background, the dim layer, the grid and the bar for the frame and the item count.
    void initWithFrame(ui::Rect frame, int count);

    void touchesBegan(const ui::Touches& touches) override;

    std::weak_ptr<ui::ImageView> background;
    std::shared_ptr<YCenterView> centerView;
    std::vector<YItemPtr> items;
    SelectBlock selectBlock;
    std::weak_ptr<YBottomBar> bottomBar;
    ui::ViewPtr blackView;

private:
    class GridSide;
    void close();
    void choose(const YItemPtr& item);
    void chooseGroup(const std::shared_ptr<YGroup>& group);
    void dimAway();
    std::shared_ptr<GridSide> m_gridSide;
};

} // namespace portico

// The bar under the share panel's grid: the "取消" button across the screen's width (it takes no
// touches of its own, so a touch on it closes the panel as a touch above the grid does) and a thin
// line along its top. Main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <functional>

namespace portico {

class YBottomBar : public ui::View {
public:
    static constexpr const char* kCancel = "取消";

    explicit YBottomBar(ui::Rect frame);
    std::string typeName() const override { return "YBottomBar"; }
    // Builds the button and the line; call once the bar is owned by a shared pointer.
    void build();

    bool isMoreBar() const { return m_isMoreBar; }
    // On a group page the cancel button fades away; back on the first page it returns.
    void setIsMoreBar(bool isMoreBar);
    void btnResetPosition();
    void close();

    std::function<void()> backClick;
    std::function<void()> closeClick;
    std::shared_ptr<ui::Button> closeBtn;

private:
    bool m_isMoreBar = false;
};

} // namespace portico

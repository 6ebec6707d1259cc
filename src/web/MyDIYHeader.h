// The application's one pull-to-refresh header: the animated bundle picture "refresh.gif", with the
// state text beside it when the setting "refreshType" is "0", 50 points high. The web container
// gives one to every window; the native pages put one on their lists.
//
// The picture's size is decoded once, when the header is prepared; a missing or undecodable picture
// counts as 30 × 30.
//
// Main queue only.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"

#include <memory>

namespace portico {

class MyDIYHeader : public ui::RefreshHeader {
public:
    std::string typeName() const override { return "MyDIYHeader"; }

    static constexpr double kHeight = 50;
    static constexpr const char* kIdleText = "下拉可以刷新";
    static constexpr const char* kPullingText = "松开立即刷新";
    static constexpr const char* kRefreshingText = "正在加载数据...";

    std::shared_ptr<ui::ImageView> headerImage() const { return m_headerImage.lock(); }
    std::shared_ptr<ui::Label> label() const { return m_label.lock(); }
    // The picture's own size in pixels (zero when there is none).
    ui::Size pictureSize() const { return m_pictureSize; }

    void prepare() override;
    void placeSubviews() override;
    void setState(ui::RefreshState state) override;
    void setPullingPercent(double percent) override;

private:
    void showPicture();

    std::weak_ptr<ui::ImageView> m_headerImage;
    std::weak_ptr<ui::Label> m_label;
    ui::Size m_pictureSize;
};

} // namespace portico

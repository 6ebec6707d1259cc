// One page of the photo browser: a zoomable view of one picture. The picture comes from its address
// through the image loader (the progress ring shows while it is not in the loader's cache), or is
// given ready-made; a failure offers "重新加载". The picture is fitted into the page without
// enlarging it and kept centred while zoomed (1 to 3, by pinch or double tap).
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "services/DZMProgressView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace portico {

// One picture of the browser.
struct DZMPhoto {
    std::string url;        // "" when the address did not parse
    ui::ImagePtr image;     // used when there is no address
    std::int64_t index = 0; // position in the list, set by the paging screen
    bool isFirst = false;   // the first shown photo, until its first centring
    bool isSave = false;
};
using DZMPhotoPtr = std::shared_ptr<DZMPhoto>;

class DZMPhotoView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kRetry = "重新加载";
    static std::shared_ptr<DZMPhotoView> create(ui::Rect frame = {});
    std::string typeName() const override { return "DZMPhotoView"; }

    void setPhoto(const DZMPhotoPtr& photo);
    DZMPhotoPtr photo() const { return m_photo.lock(); }
    void clearZoomScale();
    void adjustImageViewFrame();
    // Zooms to the maximum around the point (image view coordinates), or back to the minimum.
    void doubleTap(ui::Point inImageView);
    void clickFail();

    // The fitted size of a w × h picture in a W × H page: its own size unless it is larger, then the
    // largest that fits with the picture's proportions.
    static ui::Size fittedSize(ui::Size picture, ui::Size page);

    void layoutSubviews() override;
    ui::ViewPtr viewForZoomingInScrollView(ui::ScrollView&) override { return imageView; }
    void scrollViewDidZoom(ui::ScrollView&) override;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<DZMProgressView> progressView;
    std::shared_ptr<ui::Button> failButton;

private:
    void creatUI();
    void showLoaded(const ui::ImagePtr& image);

    std::weak_ptr<DZMPhoto> m_photo;
};

class DZMPhotoViewerController : public ui::ViewController {
public:
    static std::shared_ptr<DZMPhotoViewerController> viewerController(const DZMPhotoPtr& photo);
    std::string typeName() const override { return "DZMPhotoViewerController"; }
    void viewDidLoad() override;
    void viewWillTransitionToSize(ui::Size size) override;
    void clearZoomScale();
    DZMPhotoPtr photo() const { return m_photo.lock(); }
    std::shared_ptr<DZMPhotoView> photoView;

private:
    std::weak_ptr<DZMPhoto> m_photo;
};

} // namespace portico

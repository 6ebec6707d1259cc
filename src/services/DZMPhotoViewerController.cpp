/*
 * Loads one photo into a scroll view, fits it to the page and keeps it centred while it is zoomed.
 * setPhoto resets the page and starts the load, showLoaded takes the outcome, and both end in
 * clearZoomScale, which returns to the minimum scale and has adjustImageViewFrame compute the
 * fitted frame. That fit works only at the minimum scale, so a layout pass does not undo a zoom;
 * scrollViewDidZoom does the centring in both states. The view and its controller hold the photo
 * weakly, so whoever made the list must keep it alive.
 */
#include "services/DZMPhotoViewerController.h"

#include "core/ImageLoader.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Font.h"

#include <cmath>

namespace portico {

std::shared_ptr<DZMPhotoView> DZMPhotoView::create(ui::Rect frame) {
    auto view = std::make_shared<DZMPhotoView>();
    view->setFrame(frame);
    // The subviews are built here and not in a constructor, because creatUI calls
    // shared_from_this, which works only once a shared_ptr owns the view.
    view->creatUI();
    return view;
}

void DZMPhotoView::creatUI() {
    scrollView = std::make_shared<ui::ScrollView>(bounds());
    scrollView->setConstraints(ui::Constraints::fill());
    scrollView->maximumZoomScale = 3;
    scrollView->minimumZoomScale = 1;
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->showsVerticalScrollIndicator = false;
    scrollView->setDelegate(std::static_pointer_cast<DZMPhotoView>(shared_from_this()));
    addSubview(scrollView);

    imageView = std::make_shared<ui::ImageView>();
    // The picture stays hidden until adjustImageViewFrame or scrollViewDidZoom has given it a
    // frame, so it is not seen at a wrong size or place.
    imageView->setHidden(true);
    imageView->setUserInteractionEnabled(true);
    scrollView->addSubview(imageView);

    progressView = DZMProgressView::create({0, 0, 60, 60});
    progressView->setProgress(0);
    progressView->setHidden(true);
    progressView->setConstraints({.centerX = ui::Pin::fixed(0), .centerY = ui::Pin::fixed(0)});
    addSubview(progressView);

    const ui::Font font = ui::Font::systemFont(15);
    const ui::Size title = font.measure(kRetry);
    // The button is the measured title plus 5 points on each side: a title of 60 x 18 gives a
    // button of 70 x 28.
    failButton = ui::Button::create(ui::ButtonType::Custom, {0, 0, title.width + 10, title.height + 10});
    failButton->setTitle(kRetry);
    failButton->setTitleColor(ui::Color::whiteColor());
    failButton->titleLabel()->setFont(font);
    failButton->setCornerRadius(5);
    failButton->setBorderColor(ui::Color::whiteColor());
    failButton->setBorderWidth(1);
    failButton->setClipsToBounds(true);
    failButton->setHidden(true);
    failButton->setConstraints({.centerX = ui::Pin::fixed(0), .centerY = ui::Pin::fixed(0)});
    // The button and the recognizers belong to this view, so their handlers hold it weakly to
    // avoid a cycle.
    std::weak_ptr<View> weak = shared_from_this();
    failButton->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<DZMPhotoView>(weak.lock())) self->clickFail();
        },
        ui::kControlEventTouchUpInside);
    addSubview(failButton);

    auto doubleTapRecognizer = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto self = std::static_pointer_cast<DZMPhotoView>(weak.lock());
        // The point is taken in the image view's own coordinates, which is what doubleTap needs to
        // scale it into a content offset.
        if (self && g.state() == ui::GestureState::Ended)
            self->doubleTap(g.locationInView(self->imageView.get()));
    });
    doubleTapRecognizer->numberOfTapsRequired = 2;
    // A single tap does nothing; it waits for the double tap to fail.
    auto singleTapRecognizer = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer&) {});
    singleTapRecognizer->requireGestureRecognizerToFail(doubleTapRecognizer);
    addGestureRecognizer(singleTapRecognizer);
    addGestureRecognizer(doubleTapRecognizer);
}

// All three subviews are hidden first, so nothing of an earlier photo or failure shows through.
// Null then leaves the page blank. An address takes precedence over a ready-made image, which is
// used only when the address is empty.
void DZMPhotoView::setPhoto(const DZMPhotoPtr& photo) {
    m_photo = photo;
    imageView->setHidden(true);
    progressView->setHidden(true);
    failButton->setHidden(true);
    if (!photo) return;
    if (photo->url.empty()) {
        if (!photo->image) return; // the page stays empty
        imageView->setImage(photo->image);
        clearZoomScale();
        return;
    }
    progressView->setProgress(0);
    // The ring shows only while the picture must come from the network.
    progressView->setHidden(ImageLoader::cachedImage(photo->url) != nullptr);
    std::weak_ptr<View> weak = shared_from_this();
    // The load may finish after the page has been dropped by the paging screen, so the completion
    // holds the view weakly and does nothing once it is gone.
    ImageLoader::setImageWithURL(imageView, photo->url, nullptr, [weak](ui::ImagePtr image) {
        if (auto self = std::static_pointer_cast<DZMPhotoView>(weak.lock())) self->showLoaded(image);
    });
    clearZoomScale();
}

// On success the picture is not set here, since the loader was given the image view; only the ring
// is hidden and the fit redone. On failure the image is cleared, which makes adjustImageViewFrame
// return early, and the retry button appears.
void DZMPhotoView::showLoaded(const ui::ImagePtr& image) {
    progressView->setHidden(true);
    // A picture without pixels is no picture.
    if (!image || image->size().width <= 0 || image->size().height <= 0) {
        imageView->setImage(nullptr);
        failButton->setHidden(false);
    }
    clearZoomScale();
}

void DZMPhotoView::clickFail() {
    // Running setPhoto again with the same photo hides the button and repeats the whole load. If
    // the photo has since been released, this passes null and the page becomes blank.
    setPhoto(photo());
}

void DZMPhotoView::clearZoomScale() {
    // The scale goes back first because adjustImageViewFrame does nothing at any other scale. It
    // also sets the real content size again, replacing the zero set here; without an image the
    // size stays zero.
    scrollView->setZoomScale(scrollView->minimumZoomScale, ui::Animated::Yes);
    scrollView->setContentSize({0, 0});
    setNeedsLayout();
    adjustImageViewFrame();
}

void DZMPhotoView::layoutSubviews() {
    ui::View::layoutSubviews();
    adjustImageViewFrame();
}

// The tighter side decides. A 4000 x 3000 picture in a 400 x 800 page is limited by width and
// becomes 400 x 300; one of 1000 x 4000 is limited by height and becomes 200 x 800; one of 300 x
// 200 keeps its size. An empty picture or a page without height gives 0 x 0, which also avoids the
// divisions by zero.
ui::Size DZMPhotoView::fittedSize(ui::Size picture, ui::Size page) {
    double w = picture.width, h = picture.height;
    const double W = page.width, H = page.height;
    if (w <= 0 || h <= 0 || H <= 0) return {0, 0};
    if (W < w || H < h) {
        if (W / H > w / h) return {H * w / h, H};
        return {W, W * h / w};
    }
    return {w, h};
}

void DZMPhotoView::adjustImageViewFrame() {
    const auto image = imageView->image();
    if (!image || scrollView->zoomScale() != scrollView->minimumZoomScale) return;
    auto photo = m_photo.lock();
    // A photo marked isFirst is left hidden here and revealed by scrollViewDidZoom, after its
    // origin has been rounded.
    if (!photo || !photo->isFirst) imageView->setHidden(false);
    const ui::Size page = bounds().size;
    const ui::Size fitted = fittedSize(image->size(), page);
    // Zooming works through the view's transform, and a frame is only meaningful without one, so
    // it is reset before the frame is set.
    imageView->setTransform(ui::AffineTransform::identity());
    imageView->setFrame(
        {(page.width - fitted.width) / 2, (page.height - fitted.height) / 2, fitted.width, fitted.height});
    scrollView->setContentSize(fitted);
    // Called directly to round the origin just set: a height of 300 in a page of 801 is first
    // placed at 250.5 and then moved to 250.
    scrollViewDidZoom(*scrollView);
}

// Each axis is handled separately. A 400 x 300 fit zoomed to 2 is 800 x 600: in a 400 x 800 page x
// becomes 0, so the whole width can be scrolled to, and y becomes 100, so the picture stays
// centred.
void DZMPhotoView::scrollViewDidZoom(ui::ScrollView&) {
    if (!imageView->image()) return;
    const ui::Size page = bounds().size;
    const ui::Rect frame = imageView->frame();
    // Centred in whole points, computed in 32-bit floats.
    const float x =
        page.width > frame.size.width
            ? std::floor((static_cast<float>(page.width) - static_cast<float>(frame.size.width)) / 2)
            : 0.0f;
    const float y =
        page.height > frame.size.height
            ? std::floor((static_cast<float>(page.height) - static_cast<float>(frame.size.height)) / 2)
            : 0.0f;
    // The origin is written only when it differs, and the mark below is cleared at once, so
    // repeated calls during a pinch do little work.
    if (frame.origin.x != x || frame.origin.y != y) imageView->setOrigin({x, y});
    if (auto photo = m_photo.lock(); photo && photo->isFirst) {
        photo->isFirst = false;
        imageView->setHidden(false);
    }
}

void DZMPhotoView::doubleTap(ui::Point at) {
    if (scrollView->zoomScale() == scrollView->minimumZoomScale) {
        const double scale = scrollView->maximumZoomScale;
        scrollView->setZoomScale(scale, ui::Animated::Yes);
        const ui::Size page = bounds().size;
        // The tapped point should end up in the middle of the page. A tap at x = 300 with scale 3
        // and a page 400 wide gives 900 - 200 = 700. Near an edge the result can lie outside the
        // content: x = 20 gives -140.
        scrollView->setContentOffset({at.x * scale - page.width / 2, at.y * scale - page.height / 2});
        scrollView->setContentOffset(scrollView->contentOffset()); // clamped
    } else {
        scrollView->setZoomScale(scrollView->minimumZoomScale, ui::Animated::Yes);
        adjustImageViewFrame();
    }
}

std::shared_ptr<DZMPhotoViewerController>
DZMPhotoViewerController::viewerController(const DZMPhotoPtr& photo) {
    auto controller = std::make_shared<DZMPhotoViewerController>();
    // The photo is stored before the view is loaded, because viewDidLoad hands it on to the photo
    // view. If it has been released by then, the page is blank.
    controller->m_photo = photo;
    return controller;
}

void DZMPhotoViewerController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::clear());
    photoView = DZMPhotoView::create(root->bounds());
    photoView->setConstraints(ui::Constraints::fill());
    root->addSubview(photoView);
    photoView->setPhoto(m_photo.lock());
}

void DZMPhotoViewerController::viewWillTransitionToSize(ui::Size) {
    // The zoom goes back once the turn has been laid out.
    fnd::Scheduler::main().async([weak = std::weak_ptr<ui::ViewController>(shared_from_this())] {
        if (auto self = std::static_pointer_cast<DZMPhotoViewerController>(weak.lock()))
            self->clearZoomScale();
    });
}

void DZMPhotoViewerController::clearZoomScale() {
    // The paging screen may ask this of a neighbour whose view has not been loaded yet; there is
    // no zoom to undo then.
    if (photoView) photoView->clearZoomScale();
}

} // namespace portico

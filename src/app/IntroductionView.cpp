/*
 * Builds a paging scroll view with one image per page and an enter button above it, and ends the
 * guide by fading itself out. Each scroll event updates the page control's current page, which
 * decides whether the button shows, and then checks for a pull past the end. Taps and pulls meet
 * in enterApp, which lets only the first one through. The view must be owned by a shared_ptr
 * before it is built, so callers use initWithImage.
 */
#include "app/IntroductionView.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"

namespace portico {

namespace {
constexpr double kPageControlHeight = 30;
constexpr double kFade = 0.4;
constexpr double kEnterFade = 1;
} // namespace

IntroductionView::IntroductionView() : ui::View(ui::Screen::mainScreen().bounds()) {}

std::shared_ptr<IntroductionView> IntroductionView::initWithImage(std::vector<std::string> images,
                                                                  ui::ButtonPtr button) {
    auto view = std::make_shared<IntroductionView>();
    view->imageArray = std::move(images);
    view->enterButton = std::move(button);
    // Building waits until the shared_ptr exists, because build calls shared_from_this, which
    // would throw in the constructor.
    view->build();
    return view;
}

void IntroductionView::build() {
    pagingScrollView = std::make_shared<ui::ScrollView>(bounds());
    pagingScrollView->setDelegate(std::static_pointer_cast<IntroductionView>(shared_from_this()));
    pagingScrollView->pagingEnabled = true;
    pagingScrollView->showsHorizontalScrollIndicator = false;
    addSubview(pagingScrollView);
    pageControl = std::make_shared<ui::PageControl>(frameOfPageControl());
    pageControl->setUserInteractionEnabled(false);
    // Though hidden, the page control still counts pages, and its alpha records whether the
    // last-page state is on.
    pageControl->setHidden(true);
    addSubview(pageControl);
    if (!enterButton) {
        enterButton = ui::Button::create(ui::ButtonType::Custom, frame());
        enterButton->setBackgroundColor(ui::Color::clear());
    }
    // The view owns the button and the button owns this handler, so a strong reference would keep
    // both alive for good.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    enterButton->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = std::static_pointer_cast<IntroductionView>(weakSelf.lock())) self->enterApp();
        },
        ui::kControlEventTouchUpInside);
    enterButton->setHidden(!tapEnters(settingText("enterType")));
    addSubview(enterButton);
    reloadPages();
    setBackgroundColor(ui::Color::whiteColor());
}

ui::Size IntroductionView::contentSizeOfScrollView() const {
    return {width() * static_cast<double>(imageArray.size()), height()};
}

ui::Rect IntroductionView::frameOfPageControl() const {
    return {0, bounds().height() - kPageControlHeight, bounds().width(), kPageControlHeight};
}

ui::Rect IntroductionView::frameOfEnterButton() const {
    ui::Size size = enterButton ? enterButton->frame().size : ui::Size{0, 0};
    // A button without a size gets 60 percent of the width and 40 points of height: on 375 x 667
    // that is 225 x 40 at x 75 and y 597, just above the page control.
    if (size.width == 0 && size.height == 0) size = {0.6 * width(), 40};
    return {width() * 0.5 - size.width * 0.5, frameOfPageControl().y() - size.height, size.width,
            size.height};
}

void IntroductionView::reloadPages() {
    pageControl->setNumberOfPages(static_cast<long>(imageArray.size()));
    ui::Size content = contentSizeOfScrollView();
    double x = 0;
    for (const auto& name : imageArray) {
        auto page = std::make_shared<ui::ImageView>(ui::Rect{x, 0, width(), height()});
        page->setTag(kPageTag);
        page->setContentMode(ui::ContentMode::ScaleAspectFill);
        page->setClipsToBounds(true);
        page->setImage(imageNamed(name));
        pagingScrollView->addSubview(page);
        x += page->width();
    }
    // A single page is already the last one, so the button shows at once without waiting for a
    // scroll.
    if (imageArray.size() == 1) {
        enterButton->setAlpha(1);
        pageControl->setAlpha(0);
    } else {
        enterButton->setAlpha(0);
    }
    // One page is made a point wider, so that it can still be pulled.
    if (content.width == pagingScrollView->width()) content.width += 1;
    pagingScrollView->setContentSize(content);
}

void IntroductionView::layoutSubviews() {
    ui::View::layoutSubviews();
    enterButton->setFrame(frameOfEnterButton());
    pageControl->setFrame(frameOfPageControl());
    pagingScrollView->setFrame(bounds());
    double x = 0;
    for (const auto& page : pagingScrollView->subviews()) {
        // Only tagged pages move x on; other subviews of the scroll view must not leave a gap. At
        // width 375 the pages start at 0, 375, 750 and so on.
        if (page->tag() != kPageTag) continue;
        page->setFrame({x, 0, width(), height()});
        x += width();
    }
}

bool IntroductionView::isLast(const ui::PageControl& control) const {
    // currentPage counts from 0, so with three pages the last is 2.
    return control.numberOfPages() == control.currentPage() + 1;
}

void IntroductionView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double offset = scrollView.contentOffset().x;
    // The cast drops the fraction: at width 375 an offset of 749 is still page 1, and page 2
    // begins at 750. The guard avoids dividing by a zero width.
    if (width() > 0) pageControl->setCurrentPage(static_cast<long>(offset / width()));
    pagingScrollViewDidChangePages(scrollView);
    // With three pages of 375 points the content is 1125 wide, so the offset must exceed 1125 -
    // 375 + 30 = 780.
    if (offset > scrollView.contentSize().width - scrollView.width() + kPullToEnter &&
        pullEnters(settingText("enterType")))
        enterApp();
}

void IntroductionView::pagingScrollViewDidChangePages(ui::ScrollView&) {
    if (isLast(*pageControl)) {
        // A fade starts only from the opposite end state: alpha 1 when the last page is reached, 0
        // when it is left.
        if (pageControl->alpha() == 1) {
            enterButton->setAlpha(0);
            ui::animate(kFade, [&] {
                enterButton->setAlpha(1);
                pageControl->setAlpha(0);
            });
        }
    } else if (pageControl->alpha() == 0) {
        ui::animate(kFade, [&] {
            enterButton->setAlpha(0);
            pageControl->setAlpha(1);
        });
    }
}

void IntroductionView::enterApp() {
    // Further taps, and the scroll events that keep coming during a pull, would otherwise start
    // the fade again.
    if (m_entering) return;
    m_entering = true;
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    ui::animate(
        kEnterFade,
        [&] {
            setAlpha(0);
            pageControl->setAlpha(0);
        },
        [weakSelf](bool) {
            auto self = std::static_pointer_cast<IntroductionView>(weakSelf.lock());
            if (!self) return;
            self->removeFromSuperview();
            // The view is removed first, so the callback finds the guide gone. Moving the callback
            // out also releases what it captured once it has run.
            if (auto done = std::move(self->onEnter)) done();
        });
}

} // namespace portico

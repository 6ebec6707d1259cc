/*
 * Shows a list of photos as sideways pages, with viewers only for the current page and its direct
 * neighbours. show() has the page controller built and presented; viewDidLoad builds the pager and
 * shows the first page through didShowPage, and a swipe that comes to rest calls didShowPage again
 * with the page worked out from the scroll offset. That method sets m_current first, because
 * keepPagesAround and placePages then choose, create and position the viewers from it. The browser
 * holds itself through m_strongSelf until hidden() reports back, while the controller refers to it
 * weakly.
 */
#include "services/DZMPhotoBrowser.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "web/ScreenServices.h"

#include <cmath>
#include <cstdio>

namespace portico {

std::shared_ptr<DZMPhotoBrowser> DZMPhotoBrowser::create() {
    return std::make_shared<DZMPhotoBrowser>();
}

// The result has one entry per address, bad ones included, so positions in the list still match
// the opener's index. A photo left without an address and without a ready-made image gives a blank
// page, not an error or a retry button.
std::vector<DZMPhotoPtr> DZMPhotoBrowser::photosOf(const std::vector<std::string>& urls) {
    std::vector<DZMPhotoPtr> photos;
    for (const auto& url : urls) {
        auto photo = std::make_shared<DZMPhoto>();
        // An address that does not parse leaves the page empty.
        if (fnd::Url::parse(url)) photo->url = url;
        photos.push_back(photo);
    }
    return photos;
}

// The browser must already be owned by a shared_ptr, as create() gives it, because both
// weak_from_this and shared_from_this depend on that. The photos are passed by value, which copies
// the pointers only: the screen and the browser share the same photo objects.
void DZMPhotoBrowser::show() {
    if (photos.empty()) return;
    ui::Application::sharedApplication().setStatusBarHidden(true);
    auto screen =
        DZMPhotoPageController::pageController(photos, initSelectIndex, weak_from_this(), orientation);
    if (!screen) return;
    // The screen has only a weak reference to the browser, so this self-reference is what keeps it
    // alive once the opener's pointer goes. It is taken only after a screen exists, since without
    // one nothing would ever call pageControllerDidHidden to release it.
    m_strongSelf = shared_from_this();
    screen->setTitles(titles);
}

// Dropping the self-reference may release the last owner, so the caller must hold its own strong
// pointer during this call, as hidden() does.
void DZMPhotoBrowser::pageControllerDidHidden() {
    m_strongSelf.reset();
}

void DZMPhotoBrowser::plugIntoScreens() {
    // Each call makes its own browser. The local pointer ends with the lambda, and from then on
    // the browser lives by the self-reference taken in show().
    ScreenServices::shared().showPhotos = [](const std::vector<std::string>& urls, std::size_t index) {
        auto browser = create();
        browser->photos = photosOf(urls);
        browser->initSelectIndex = static_cast<std::int64_t>(index);
        browser->show();
    };
}

std::shared_ptr<DZMPhotoPageController>
DZMPhotoPageController::pageController(std::vector<DZMPhotoPtr> photos, std::int64_t selectIndex,
                                       std::weak_ptr<DZMPhotoBrowser> delegate, int orientation) {
    auto window = ui::Application::sharedApplication().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return nullptr;
    auto screen = std::make_shared<DZMPhotoPageController>();
    // A first index outside the list starts at the first picture.
    if (selectIndex < 0 || selectIndex >= static_cast<std::int64_t>(photos.size())) selectIndex = 0;
    // The index is written into the shared photo objects, so the browser's own list sees it too.
    for (std::size_t i = 0; i < photos.size(); ++i)
        photos[i]->index = static_cast<std::int64_t>(i);
    // The photos, the index and the orientation are set before view() is asked for, because
    // viewDidLoad reads m_photos and m_selectIndex to show the first page. With the list still
    // empty it would show none.
    screen->m_photos = std::move(photos);
    screen->m_selectIndex = selectIndex;
    screen->m_current = selectIndex;
    screen->m_delegate = std::move(delegate);
    screen->m_orientation = orientation;
    screen->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    screen->view()->setBackgroundColor(ui::Color::black());
    root->presentViewController(screen, ui::Animated::No);
    return screen;
}

void DZMPhotoPageController::setTitles(std::vector<std::string> titles) {
    m_titles = std::move(titles);
    // The label exists only once viewDidLoad has run. Titles given earlier are just stored, and
    // didShowPage picks them up by index.
    if (!m_titles.empty() && imgTitleLabel) imgTitleLabel->setText(m_titles.front());
}

// A view counts as landscape only when it is strictly wider than high, so a square one gets the
// portrait offset. For example, 812 x 375 gives 0, while 375 x 812 gives 30 with a notch and 20
// without.
double DZMPhotoPageController::headerTop(ui::Size view, bool notch) {
    if (view.width > view.height) return 0; // landscape
    return notch ? 30 : 20;
}

void DZMPhotoPageController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::clear());

    pager = std::make_shared<ui::ScrollView>(root->bounds());
    pager->pagingEnabled = true;
    pager->showsHorizontalScrollIndicator = false;
    pager->showsVerticalScrollIndicator = false;
    pager->setDelegate(std::static_pointer_cast<DZMPhotoPageController>(shared_from_this()));
    root->addSubview(pager);

    const bool notch = ui::Screen::mainScreen().hasNotch();
    navView = std::make_shared<ui::View>();
    navView->setBackgroundColor(ui::Color::clear());
    navView->setConstraints({.top = ui::Pin::fixed(headerTop(root->bounds().size, notch)),
                             .left = ui::Pin::fixed(0),
                             .right = ui::Pin::fixed(0),
                             .height = ui::Pin::fixed(44)});
    root->addSubview(navView);

    imgTitleLabel = std::make_shared<ui::Label>();
    imgTitleLabel->setTextColor(ui::Color::whiteColor());
    imgTitleLabel->setFont(ui::Font::systemFont(18));
    imgTitleLabel->setTextAlignment(ui::TextAlignment::Center);
    imgTitleLabel->setConstraints(ui::Constraints::fill());
    navView->addSubview(imgTitleLabel);

    pageLabel = std::make_shared<ui::Label>();
    pageLabel->setTextColor(ui::Color::whiteColor());
    pageLabel->setTextAlignment(ui::TextAlignment::Center);
    pageLabel->setConstraints({.left = ui::Pin::fixed(0),
                               .bottom = ui::Pin::fixed(30),
                               .right = ui::Pin::fixed(0),
                               .height = ui::Pin::fixed(20)});
    root->addSubview(pageLabel);

    backBtn = ui::Button::create(ui::ButtonType::Custom);
    if (auto picture = imageNamed("backBtn.png")) {
        backBtn->setImage(picture);
    } else {
        backBtn->titleLabel()->setFont(ui::Font::systemFont(24));
        backBtn->setTitleColor(ui::Color::whiteColor());
        backBtn->setTitle("<");
    }
    backBtn->setConstraints({.top = ui::Pin::fixed(0),
                             .left = ui::Pin::fixed(0),
                             .bottom = ui::Pin::fixed(0),
                             .width = ui::Pin::fixed(50)});
    // The handler holds the screen weakly. The screen owns the button and the button its handler,
    // so a strong pointer here would form a cycle and the screen would never be freed.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    backBtn->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<DZMPhotoPageController>(weak.lock())) self->hidden();
        },
        ui::kControlEventTouchUpInside);
    navView->addSubview(backBtn);

    // This comes last because didShowPage writes to pageLabel and imgTitleLabel and adds pages to
    // the pager, so all three must exist by now.
    if (!m_photos.empty()) didShowPage(m_selectIndex);
}

// Layout runs again when the view's size changes, as on a rotation. Both the header's top and the
// page stride depend on that size, so they are worked out afresh here; the header's constraints
// are replaced only if they differ.
void DZMPhotoPageController::viewDidLayoutSubviews() {
    auto root = view();
    auto constraints = navView->constraints();
    constraints.top = ui::Pin::fixed(headerTop(root->bounds().size, ui::Screen::mainScreen().hasNotch()));
    if (constraints != navView->constraints()) navView->setConstraints(constraints);
    placePages();
}

// The pager is one page wider than the view by the gap, so each page ends with its gap.
void DZMPhotoPageController::placePages() {
    auto root = view();
    const ui::Size size = root->bounds().size;
    // With a view 390 wide the stride is 400: page 2 starts at x = 800, its picture area is 390
    // wide and the last 10 points are the gap. Three photos give a content width of 1200.
    const double stride = size.width + kPageSpacing;
    pager->setFrame({0, 0, stride, size.height});
    pager->setContentSize({stride * static_cast<double>(m_photos.size()), size.height});
    for (auto& [index, page] : m_pages)
        page->view()->setFrame({stride * static_cast<double>(index), 0, size.width, size.height});
    // The offset is derived from m_current, not from the old offset, so after a width change the
    // same page is still the one in view. It also means m_current must be up to date before this
    // method is called.
    pager->setContentOffset({stride * static_cast<double>(m_current), 0});
}

std::shared_ptr<DZMPhotoViewerController> DZMPhotoPageController::GetViewController(std::int64_t index,
                                                                                    bool isNext) {
    // The index is that of the page being left, not of the page wanted. From page 0, going back
    // asks for -1 and gives null, so the list does not wrap round.
    const std::int64_t wanted = isNext ? index + 1 : index - 1;
    if (wanted < 0 || wanted >= static_cast<std::int64_t>(m_photos.size())) return nullptr;
    return DZMPhotoViewerController::viewerController(m_photos[static_cast<std::size_t>(wanted)]);
}

std::shared_ptr<DZMPhotoViewerController> DZMPhotoPageController::viewerAt(std::int64_t index) const {
    const auto it = m_pages.find(index);
    return it == m_pages.end() ? nullptr : it->second;
}

// Pages live while they are the shown one or its neighbours; the others are dropped.
void DZMPhotoPageController::keepPagesAround(std::int64_t index) {
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (std::llabs(it->first - index) > 1) {
            it->second->view()->removeFromSuperview();
            it->second->removeFromParentViewController();
            // erase gives the next valid iterator, so the loop must not advance by itself in this
            // branch.
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    auto add = [this](std::int64_t at, std::shared_ptr<DZMPhotoViewerController> page) {
        // Null stands for a neighbour beyond either end of the list. A page already kept stays as
        // it is, and the new viewer made for it is thrown away.
        if (!page || m_pages.count(at)) return;
        addChildViewController(page);
        pager->addSubview(page->view());
        page->didMoveToParentViewController(shared_from_this());
        m_pages[at] = std::move(page);
    };
    if (index >= 0 && index < static_cast<std::int64_t>(m_photos.size()) && !m_pages.count(index))
        add(index, DZMPhotoViewerController::viewerController(m_photos[static_cast<std::size_t>(index)]));
    add(index - 1, GetViewController(index, false));
    add(index + 1, GetViewController(index, true));
    placePages();
}

// An index outside the list changes nothing, so m_current stays valid for the photo list. The
// label counts from one: index 0 of 5 photos reads "1/5".
void DZMPhotoPageController::didShowPage(std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(m_photos.size())) return;
    m_current = index;
    keepPagesAround(index);
    char text[64];
    std::snprintf(text, sizeof text, "%lld/%zu", static_cast<long long>(index + 1), m_photos.size());
    pageLabel->setText(text);
    // A page without a title keeps the title shown before.
    if (index < static_cast<std::int64_t>(m_titles.size()))
        imgTitleLabel->setText(m_titles[static_cast<std::size_t>(index)]);
}

void DZMPhotoPageController::scrollViewWillBeginDragging(ui::ScrollView&) {
    // The pages that may come in start unzoomed.
    for (std::int64_t neighbour : {m_current - 1, m_current + 1})
        if (auto page = viewerAt(neighbour)) page->clearZoomScale();
}

void DZMPhotoPageController::scrollViewDidEndDecelerating(ui::ScrollView& scroll) {
    // The pager's own width already includes the gap, so it equals the stride used in placePages.
    // An offset of 805 with a stride of 400 rounds to page 2. A width of zero, before any layout,
    // would divide by zero and is left out.
    const double stride = scroll.bounds().size.width;
    if (stride <= 0) return;
    didShowPage(static_cast<std::int64_t>(std::lround(scroll.contentOffset().x / stride)));
}

void DZMPhotoPageController::hidden() {
    ui::Application::sharedApplication().setStatusBarHidden(false);
    // The strong pointer is taken before the screen is dismissed and held to the end, so the
    // browser outlives the call in which it drops its own reference.
    auto delegate = m_delegate.lock();
    dismissViewController(ui::Animated::No);
    if (delegate) delegate->pageControllerDidHidden();
}

// Orientations 0 and 3, and unknown values, all share the default mask here. They part in the
// preferred orientation below, where 0 and 3 start in portrait and unknown values state no
// preference.
ui::OrientationMask DZMPhotoPageController::supportedInterfaceOrientations() const {
    switch (m_orientation) {
    case 1:
        return ui::kOrientationMaskPortrait;
    case 2:
        return ui::kOrientationMaskLandscapeRight;
    default:
        return ui::kOrientationMaskAllButUpsideDown;
    }
}

ui::InterfaceOrientation DZMPhotoPageController::preferredInterfaceOrientationForPresentation() const {
    switch (m_orientation) {
    case 0:
    case 1:
    case 3:
        return ui::InterfaceOrientation::Portrait;
    case 2:
        return ui::InterfaceOrientation::LandscapeRight;
    default:
        return ui::InterfaceOrientation::Unknown;
    }
}

} // namespace portico

// The photo browser: pictures full screen, one page per picture swiped sideways (10 points between
// pages, no wrap), a header with a back button and the page's title, and "n/N" at the bottom. Opened
// by a page's "OpenImages" and by a tap on one of a page's images.
//
// The browser keeps itself alive from show() until its screen is hidden, so an opener need not hold
// it. A first index outside the list starts at the first picture.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "services/DZMPhotoViewerController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace portico {

class DZMPhotoPageController;

class DZMPhotoBrowser : public std::enable_shared_from_this<DZMPhotoBrowser> {
public:
    static std::shared_ptr<DZMPhotoBrowser> create();

    std::vector<DZMPhotoPtr> photos;
    std::int64_t initSelectIndex = 0;
    int orientation = 0; // 1 portrait only, 2 landscape right only, else all but upside down
    std::vector<std::string> titles;

    // Presents the paging screen over the whole application; nothing for no photos.
    void show();
    // The paging screen has gone.
    void pageControllerDidHidden();

    // The photos of addresses, in order.
    static std::vector<DZMPhotoPtr> photosOf(const std::vector<std::string>& urls);
    // Plugs the browser into the screens' photo service (image taps on web pages).
    static void plugIntoScreens();

private:
    std::shared_ptr<DZMPhotoBrowser> m_strongSelf;
};

class DZMPhotoPageController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr double kPageSpacing = 10;

    // Makes the screen and presents it, full screen and without animation, from the root controller
    // of the key window; the screen presented (or none without a window).
    static std::shared_ptr<DZMPhotoPageController> pageController(std::vector<DZMPhotoPtr> photos,
                                                                  std::int64_t selectIndex,
                                                                  std::weak_ptr<DZMPhotoBrowser> delegate,
                                                                  int orientation);
    std::string typeName() const override { return "DZMPhotoPageController"; }

    void setTitles(std::vector<std::string> titles);
    // The back button: shows the status bar again, closes the screen and tells the browser.
    void hidden();

    // The page next to a page (none before the first or after the last): a new viewer each time.
    std::shared_ptr<DZMPhotoViewerController> GetViewController(std::int64_t index, bool isNext);
    // A page turn ended on the page at `index`: the label, the title.
    void didShowPage(std::int64_t index);
    std::int64_t currentIndex() const { return m_current; }
    // The viewer shown for a page, while it is kept.
    std::shared_ptr<DZMPhotoViewerController> viewerAt(std::int64_t index) const;
    // Where the header starts for the view's size and the screen.
    static double headerTop(ui::Size view, bool notch);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return true; }
    ui::OrientationMask supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    bool prefersStatusBarHidden() const override { return true; }

    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    const std::vector<DZMPhotoPtr>& photos() const { return m_photos; }
    std::shared_ptr<ui::View> navView;
    std::shared_ptr<ui::Label> imgTitleLabel;
    std::shared_ptr<ui::Label> pageLabel;
    std::shared_ptr<ui::Button> backBtn;
    std::shared_ptr<ui::ScrollView> pager;

private:
    void placePages();
    void keepPagesAround(std::int64_t index);

    std::vector<DZMPhotoPtr> m_photos;
    std::vector<std::string> m_titles;
    std::int64_t m_selectIndex = 0;
    std::int64_t m_current = 0;
    int m_orientation = 0;
    std::weak_ptr<DZMPhotoBrowser> m_delegate;
    std::map<std::int64_t, std::shared_ptr<DZMPhotoViewerController>> m_pages;
};

} // namespace portico

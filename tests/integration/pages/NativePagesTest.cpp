// The native pages in the real window (WebKitGTK under Xvfb, the demo bundle with its JSON answers and
// pictures on a loopback server): what the user sees once a page's answer and pictures have arrived.
// A picture of each page is kept in the build folder (native-home.png, native-list.png,
// native-member.png, native-category.png) for a person to look at.
#include "../app/DemoAppTest.h"
#include "app/SliderViewController.h"
#include "gtk/Screenshot.h"
#include "helpers/gtk/FakePointer.h"
#include "helpers/gtk/NextFrame.h"
#include "helpers/gtk/ViewPoints.h"
#include "helpers/gtk/WindowPicture.h"
#include "pages/ClassificationListViewController.h"
#include "pages/ListViewController.h"
#include "pages/MainViewController.h"
#include "pages/ModuleCells.h"
#include "pages/PersonViewController.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/NavigationController.h"
#include "shell/GXViewController.h"
#include "support/MainLoop.h"
#include "web/PWKWebView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace portico {
namespace {

using namespace std::chrono_literals;
using support::spinUntil;
using testing::centreInWindow;
using testing::describe;
using testing::near;
using testing::Rgb;

constexpr Rgb kHeaderBlue{0x1E, 0x88, 0xE5};

class NativePagesTest : public testing::DemoAppTest {
protected:
    void SetUp() override {
        DemoAppTest::SetUp();
        // The demo's JSON answers as its server gives them: "text/html", a list page by its number,
        // the demo server's address moved to this one.
        const std::string base = m_server.url("");
        m_server.server().Get(R"(/native/(home|list|member|categories|goods/\d))",
                              [base](const httplib::Request& req, httplib::Response& res) {
                                  std::string name = req.matches[1].str();
                                  if (req.has_param("page")) name += "-" + req.get_param_value("page");
                                  std::ifstream in(std::string(PORTICO_SOURCE_DIR) +
                                                   "/examples/demo/fixtures/native/" + name + ".json");
                                  if (!in) {
                                      res.status = 404;
                                      return;
                                  }
                                  std::ostringstream body;
                                  body << in.rdbuf();
                                  res.set_content(onDemoServer(body.str(), base), "text/html; charset=utf-8");
                              });
    }

    static std::string onDemoServer(std::string text, const std::string& base) {
        static const std::string kDemo = "http://127.0.0.1:8787";
        for (auto at = text.find(kDemo); at != std::string::npos; at = text.find(kDemo, at + base.size()))
            text.replace(at, kDemo.size(), base);
        return text;
    }

    std::shared_ptr<GXViewController> tabs() const {
        return std::dynamic_pointer_cast<GXViewController>(
            SliderViewController::sharedSliderController()->MainVC);
    }
    template <class Page> std::shared_ptr<Page> topOfTab(std::size_t index) const {
        auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(tabs()->viewControllers().at(index));
        return navigation ? std::dynamic_pointer_cast<Page>(navigation->topViewController()) : nullptr;
    }

    // The window's picture once the point shows the colour (nothing when it did not within 20 s).
    std::optional<testing::WindowPicture> pictureShowing(ui::Point at, Rgb colour) {
        std::optional<testing::WindowPicture> picture;
        if (!spinUntil(
                [&] {
                    picture = testing::WindowPicture::take(m_host->gtkWindow());
                    return picture && near(picture->at(at.x, at.y), colour);
                },
                20s))
            return std::nullopt;
        return picture;
    }
    // Keeps the window's picture in the build folder.
    void keepPicture(const std::string& name) {
        const std::string file = std::string(PORTICO_BINARY_DIR) + "/tests/" + name;
        auto status = support::awaitAnswer<fnd::Status>(
            [&](auto done) { gtk::saveWindowScreenshotAfterNextFrame(m_host->gtkWindow(), file, done); },
            10s);
        EXPECT_TRUE(status && status->ok()) << "no picture of the window in " << file;
    }
    // The cell at the path once the window has laid the list out (nothing within 10 s).
    ui::CollectionViewCellPtr cellAt(ui::CollectionView& list, ui::IndexPath path) {
        ui::CollectionViewCellPtr cell;
        spinUntil(
            [&] {
                m_host->sync();
                testing::waitForNextFrame(m_host->gtkWindow());
                return (cell = list.cellForItemAtIndexPath(path)) != nullptr;
            },
            10s);
        return cell;
    }
    // The centre of the view in the window, once laid out.
    static ui::Point centreOf(const ui::ViewPtr& view) { return centreInWindow(view); }
    // The picture view of the cell's first picture, once its picture has arrived.
    static bool pictureArrived(const std::shared_ptr<ui::ImageView>& view) { return view && view->image(); }

    testing::FakePointer m_pointer;
    // The pages ask a loopback server: they ask it whatever network the machine itself has.
    net::testing::ScopedFakeReachability m_reachability;
};

// The site's shop link pushes the native home page (the web load is cancelled): its header, banner,
// icon grid and picture tiles show with their pictures.
TEST_F(NativePagesTest, TheSitesShopLinkShowsTheHomePageWithItsPictures) {
    ASSERT_TRUE(start());
    auto screen = homeScreen();
    ASSERT_TRUE(screen);
    auto web = screen->myWebView()->myWebView();
    ASSERT_TRUE(
        spinUntil([&] { return web->URL() == m_server.url("/index.html") && !web->isLoading(); }, 30s));
    support::awaitAnswer<fnd::Result<fnd::Value>>(
        [&](auto done) {
            web->evaluateJavaScript("document.querySelector('a[href=\"/shop/home\"]').click(), 1", done);
        },
        10s);

    std::shared_ptr<MainViewController> home;
    ASSERT_TRUE(spinUntil([&] { return (home = topOfTab<MainViewController>(0)) != nullptr; }, 10s))
        << "the shop link pushed no home page";
    EXPECT_EQ(home->param(), "home");
    ASSERT_TRUE(spinUntil([&] { return home->dataArray.size() >= 6; }, 20s))
        << "the home answer did not arrive";
    EXPECT_EQ(web->URL(), m_server.url("/index.html")) << "the web page followed the native link";

    // The banner's first picture arrived and shows: a blue band under the header.
    auto banner =
        std::dynamic_pointer_cast<PageScrollCollectionViewCell>(cellAt(*home->collectionView, {0, 0}));
    ASSERT_TRUE(banner);
    const ui::Rect bannerFrame = banner->convertRectTo(banner->bounds(), nullptr);
    auto picture = pictureShowing({bannerFrame.midX(), bannerFrame.minY() + 10}, {0x1E, 0x88, 0xE5});
    ASSERT_TRUE(picture) << "the banner's picture did not show";
    EXPECT_TRUE(near(picture->at(187, NativePageFrame::headerHeight() / 2 + 8), kHeaderBlue))
        << "header: " << describe(picture->at(187, NativePageFrame::headerHeight() / 2 + 8));

    // The icon grid: the first icon's orange and the tiles' first picture (teal) show in their cells.
    auto grid = cellAt(*home->collectionView, {1, 0});
    auto tiles = cellAt(*home->collectionView, {2, 0});
    ASSERT_TRUE(grid && tiles);
    std::shared_ptr<NavigationItemView> icon;
    for (const auto& sub : grid->contentView()->subviews())
        if (!icon) icon = std::dynamic_pointer_cast<NavigationItemView>(sub);
    ASSERT_TRUE(icon && icon->imageView);
    ASSERT_TRUE(spinUntil([&] { return pictureArrived(icon->imageView); }, 20s));
    picture = pictureShowing(centreOf(icon->imageView), {0xFB, 0x8C, 0x00});
    EXPECT_TRUE(picture) << "the first icon did not show";
    const ui::Rect tileFrame = tiles->convertRectTo(tiles->bounds(), nullptr);
    picture =
        pictureShowing({tileFrame.minX() + tileFrame.width() / 4, tileFrame.minY() + 12}, {0x26, 0xA6, 0x9A});
    EXPECT_TRUE(picture) << "the first tile did not show";
    keepPicture("native-home.png");

    // The grid's "会员" icon opens the member centre: the header with the member's avatar over the
    // entries.
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    std::shared_ptr<NavigationItemView> member;
    if (auto cell = cellAt(*home->collectionView, {1, 2}))
        for (const auto& sub : cell->contentView()->subviews())
            if (!member) member = std::dynamic_pointer_cast<NavigationItemView>(sub);
    ASSERT_TRUE(member);
    const ui::Point at = centreOf(member);
    ASSERT_TRUE(m_pointer.click(m_host->gtkWindow(), static_cast<int>(at.x), static_cast<int>(at.y)));
    std::shared_ptr<PersonViewController> centre;
    ASSERT_TRUE(spinUntil([&] { return (centre = topOfTab<PersonViewController>(0)) != nullptr; }, 10s))
        << "the member icon opened no member centre";
    ASSERT_TRUE(spinUntil([&] { return centre->dataArray.size() == 9; }, 20s))
        << "the member answer did not arrive";
    auto top =
        std::dynamic_pointer_cast<PersonTopCollectionViewCell>(cellAt(*centre->collectionView, {0, 0}));
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->loginBtn->isHidden());
    ASSERT_TRUE(spinUntil([&] { return pictureArrived(top->headImgView); }, 20s));
    // Near the round avatar's top, above its letter: the picture's light orange.
    const ui::Rect avatar = top->headImgView->convertRectTo(top->headImgView->bounds(), nullptr);
    EXPECT_TRUE(pictureShowing({avatar.midX(), avatar.minY() + 6}, {0xFE, 0xB1, 0x45}))
        << "the avatar did not show";
    keepPicture("native-member.png");
}

// A site link to a list address pushes the native list page: goods pictures two to a line; dragging
// to the end inserts the next page after the first.
TEST_F(NativePagesTest, ASiteLinkShowsTheListPageAndDraggingToTheEndAddsTheNextPage) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    ASSERT_TRUE(start());
    auto screen = homeScreen();
    ASSERT_TRUE(screen);
    auto web = screen->myWebView()->myWebView();
    ASSERT_TRUE(
        spinUntil([&] { return web->URL() == m_server.url("/index.html") && !web->isLoading(); }, 30s));
    support::awaitAnswer<fnd::Result<fnd::Value>>(
        [&](auto done) { web->evaluateJavaScript("location.href = '/list/1', 1", done); }, 10s);
    std::shared_ptr<ListViewController> list;
    ASSERT_TRUE(spinUntil([&] { return (list = topOfTab<ListViewController>(0)) != nullptr; }, 10s))
        << "the list link pushed no list page";
    EXPECT_EQ(list->param(), "1");
    ASSERT_TRUE(spinUntil([&] { return list->dataArray.size() == 6; }, 20s)) << "page 1 did not arrive";

    // The first line: two goods side by side, each with its picture.
    auto first = cellAt(*list->collectionView, {0, 0});
    auto second = cellAt(*list->collectionView, {0, 1});
    ASSERT_TRUE(first && second);
    const ui::Rect a = first->convertRectTo(first->bounds(), nullptr);
    const ui::Rect b = second->convertRectTo(second->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(a.minY(), b.minY());
    EXPECT_LT(a.maxX(), b.minX());
    auto picture = pictureShowing({a.midX(), a.minY() + 12}, {0x8D, 0x6E, 0x63});
    ASSERT_TRUE(picture) << "the first goods picture did not show";
    EXPECT_TRUE(near(picture->at(b.midX(), b.minY() + 12), {0x78, 0x90, 0x9C}))
        << "second goods: " << describe(picture->at(b.midX(), b.minY() + 12));
    keepPicture("native-list.png");

    // Dragging the list up to its end: page 2 is inserted after page 1; page 3 is empty.
    auto window = m_host->gtkWindow();
    for (int drag = 0; drag < 8 && list->dataArray.size() < 10; ++drag) {
        ASSERT_TRUE(m_pointer.moveTo(window, 187, 560));
        ASSERT_TRUE(m_pointer.button(true));
        for (int y = 540; y >= 160; y -= 40)
            ASSERT_TRUE(m_pointer.moveTo(window, 187, y));
        ASSERT_TRUE(m_pointer.button(false));
        spinUntil([&] { return list->dataArray.size() == 10; }, 2s);
    }
    ASSERT_EQ(list->dataArray.size(), 10u) << "page 2 was not added";
    EXPECT_EQ(list->collectionView->numberOfItemsInSection(0), 10);
    EXPECT_EQ(list->page, 2);
}

// The "分类" tab shows the two-pane category page: the categories on the left with the first marked,
// its goods with their pictures on the right; a click on another category shows that one's goods.
TEST_F(NativePagesTest, TheCategoryTabShowsTheCategoryPageAndAClickChangesItsGoods) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    ASSERT_TRUE(start());
    m_host->sync();
    ASSERT_TRUE(testing::waitForNextFrame(m_host->gtkWindow()));
    const ui::Point tab = centreOf(tabs()->tabBarView()->subviews()[2]);
    m_pointer.click(m_host->gtkWindow(), static_cast<int>(tab.x), static_cast<int>(tab.y));
    ASSERT_TRUE(spinUntil([&] { return tabs()->selectedIndex() == 2; }, 5s));
    std::shared_ptr<ClassificationListViewController> page;
    ASSERT_TRUE(
        spinUntil([&] { return (page = topOfTab<ClassificationListViewController>(2)) != nullptr; }, 5s))
        << "the category tab shows no category page";
    ASSERT_TRUE(spinUntil([&] { return page->leftView->dataArray.size() == 4; }, 20s))
        << "the categories did not arrive";
    EXPECT_EQ(page->leftView->selectedRow(), 0);

    // The first category's goods: its first picture (green) in the grid's first cell.
    auto firstPicture = [&](Rgb colour) -> std::optional<testing::WindowPicture> {
        std::shared_ptr<BHCategoryRightCollectionCell> cell;
        if (!spinUntil(
                [&] {
                    cell = std::dynamic_pointer_cast<BHCategoryRightCollectionCell>(
                        cellAt(*page->rightView, {0, 0}));
                    return cell && pictureArrived(cell->goodImageView);
                },
                20s))
            return std::nullopt;
        const ui::Rect frame = cell->goodImageView->convertRectTo(cell->goodImageView->bounds(), nullptr);
        return pictureShowing({frame.midX(), frame.minY() + 6}, colour);
    };
    ASSERT_TRUE(spinUntil([&] { return !page->rightView->dataArray.empty(); }, 20s))
        << "the first category's goods did not arrive";
    EXPECT_NE(page->rightView->url.find("goods/1"), std::string::npos) << page->rightView->url;
    EXPECT_TRUE(firstPicture({0x7E, 0xB5, 0x45})) << "the first category's first picture did not show";
    keepPicture("native-category.png");

    // A click on the second category: it is marked and its goods replace the first one's.
    auto row = static_cast<ui::TableView&>(*page->leftView).cellForRowAtIndexPath(ui::IndexPath{0, 1});
    ASSERT_TRUE(row);
    const ui::Point at = centreOf(row);
    ASSERT_TRUE(m_pointer.click(m_host->gtkWindow(), static_cast<int>(at.x), static_cast<int>(at.y)));
    ASSERT_TRUE(spinUntil([&] { return page->leftView->selectedRow() == 1; }, 5s));
    ASSERT_TRUE(spinUntil(
        [&] {
            return page->rightView->url.find("goods/2") != std::string::npos &&
                   !page->rightView->dataArray.empty();
        },
        20s));
    EXPECT_TRUE(firstPicture({0xF4, 0x54, 0x22})) << "the second category's first picture did not show";
}

} // namespace
} // namespace portico

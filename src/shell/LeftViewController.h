// The side menu: the left-hand page of the root container. A list of entries from the settings'
// "leftMenu", an optional header with the application's icon and name, and an optional
// advertisement strip at its foot. An entry opens an address in the main page or runs a function:
// share, scan, about, clear the cache, open in a browser, forward, back, reload, close the
// application, red packet. The menu never holds the main page: it posts "QRCodeResult" (an address)
// or "functionPWKWebview" (a code) and then asks the root container to close the menu.
//
// The root container sets `style` and `contenViewWidth` before the view loads, poses `contentView`
// while the menu is dragged and reports the offset through setContentViewX(). The entries are read
// when the view loads; the switches of the functions are read at each tap.
//
// Main queue only.
#pragma once

#include "core/ShareMsg.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/ShareServices.h"
#include "web/BarCodeScanner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {

// One entry of "leftMenu".
struct sidemenuBtn {
    std::string txt;         // "menuText"; "" when "leftStyle" is "2"
    std::string ico;         // "menuImage"; "" when "leftStyle" is "3"
    std::string url;         // "menuUrl"
    ui::Color menuTextColor; // setting "leftMenuTextColor"
    std::string menuTitle;
    std::int32_t titleFont = 0;    // "menuTextFont"; 0 keeps the default font
    std::string menuType;          // the function code
    std::string menuRightImage;    // "menuRightImageNull" when missing or empty
    std::string menuTextAlignment; // "left", "center" or "right"
    ui::Color menuLineColor;
    std::string leftStyle;
};

class LeftViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public QRCodeDelegate {
public:
    std::string typeName() const override { return "LeftViewController"; }

    static constexpr const char* kNoRightImage = "menuRightImageNull";
    static constexpr double kRowHeight = 51;
    static constexpr double kAdvHeight = 49;

    int style = 0;           // 1: the menu lies over the content
    int contenViewWidth = 0; // width of the menu's content
    int myTabelViewY = 20;   // top of the list: 142 under a header, 20 without

    // The view the root container scales and moves (created with the view).
    const ui::ViewPtr& contentView() { return (view(), m_contentView); }
    void setContentViewX(double x) { m_contentViewX = x; }
    double contentViewX() const { return m_contentViewX; }
    const std::shared_ptr<ui::ImageView>& bgImageView() const { return m_bgImageView; }
    const ui::TableViewPtr& myTabelVeiw() const { return m_myTabelVeiw; }
    const std::vector<sidemenuBtn>& entries() const { return m_entries; }
    const ui::ViewPtr& headerView() const { return m_headerView; }
    const std::shared_ptr<ui::ImageView>& advImgView() const { return m_advImgView; }

    // The red-packet offer of the last successful reply.
    std::string hongbaoURL;
    std::string hongbaoTitle;
    std::string redpacketID; // "" until a reply gives one

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void getData();
    void creatLogo();
    // Posts "QRCodeResult" ({"urlString", "title" when given}), then shows the main page.
    void openUrlWithPWKWebview(const std::string& url,
                               const std::optional<std::string>& title = std::nullopt);
    // Posts "functionPWKWebview" with the code, then shows the main page.
    void functionWithPWKWebview(const std::string& code);
    void gotoBarCode();
    void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName) override;
    void gotoAbout();
    void cleanCache();
    void openURLWithBrowser();
    // The page shown inside a controller: through presented screens, selected tabs and visible pages.
    static ui::ViewControllerPtr getCurrentVCFrom(const ui::ViewControllerPtr& controller);
    // The action of a tapped entry, by its function code.
    void performEntry(const sidemenuBtn& entry);

    // --- Sharing, advertisement and red packet ---
    void share();
    void jsShareMsg(const ShareMsg& message);
    void creatAdv();
    void setAdvImage();
    void jumpAdv();
    void getHongBao();
    void pushToQRCodeResultControllerWithUrl(const std::string& url, const std::string& title);
    // The share image of a message: the bundle icon "AppIcon60x60", a picture fetched from a web
    // address (off the main loop, with a time-out), or the application icon when the message names
    // none (then `imageurl` becomes its name). done runs on the main queue.
    static void shareImageFor(ShareMsg& message, std::function<void(ShareImage)> done);

    // --- Table ---
    long numberOfRowsInSection(ui::TableView&, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
    double heightForHeaderInSection(ui::TableView&, long) override { return 20; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

private:
    std::shared_ptr<LeftViewController> self();
    void shareTo(const ShareItem& item, const ShareMsg& message, const ShareImage& image);

    ui::ViewPtr m_contentView;
    std::shared_ptr<ui::ImageView> m_bgImageView;
    ui::TableViewPtr m_myTabelVeiw;
    ui::ViewPtr m_headerView;
    std::shared_ptr<ui::ImageView> m_advImgView;
    std::vector<sidemenuBtn> m_entries;
    ui::Color m_nameColor;
    double m_contentViewX = 0;
    double m_contentLeft = 0; // the content's left edge when the view was built
};

} // namespace portico

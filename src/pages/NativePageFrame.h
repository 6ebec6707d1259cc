// The frame every native content page stands on: the header built from the page kind's settings
// (collapsed when its switch is off), the place of the content between the header and the tab bar,
// the tab bar shown for a tab root and hidden for a pushed page, the loading indicator, the actions
// of the header buttons and of the tab bar's function buttons, the opening of a link (a tab, another
// native page or a web page screen), scanning, and the empty share request for the side menu.
//
// The four kinds differ only in data: their settings keys carry the kind's infix ("Main", "List",
// "Member", "Linkage"), and the table of kinds gives the bottom allowance, the list colour, the
// address opened in a browser, whether the kind hears the tab bar's function buttons, has a loading
// indicator of its own and offers a share request.
//
// Main queue only.
#pragma once

#include "pages/NativePages.h"
#include "pages/NavView.h"
#include "pages/PageData.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ProgressHUD.h"
#include "web/BarCodeScanner.h"
#include "web/ShareMsgSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace portico {

enum class NativeKind { Main, List, Member, Linkage };

struct NativePageKind {
    const char* infix;      // of the settings keys: "isNative<infix>Nav", "native<infix>NavColor", ...
    const char* listColor;  // settings colour of the content's background
    const char* browserKey; // the setting whose address code "4" opens
    bool hearsTabFunctions; // observes "TabBarFunctionClick"
    bool ownHud;            // has a loading indicator of its own
    bool sharesMessage;     // answers the side menu's share request
    static const NativePageKind& of(NativeKind kind);
};

// The pages' loading indicator: the animated "hud" picture in a clear box over the given bounds.
ui::ProgressHUDPtr loadingIndicator(const ui::Rect& bounds);

// How far the content's bottom stays above the view's bottom.
double bottomAllowance(NativeKind kind, bool notched, bool tabRoot);

class NativePageFrame : public NativePage,
                        public NavViewDelegate,
                        public QRCodeDelegate,
                        public ShareMsgSource {
public:
    explicit NativePageFrame(NativeKind kind) : m_kind(kind) {}

    NativeKind kindId() const { return m_kind; }
    const NativePageKind& kind() const { return NativePageKind::of(m_kind); }
    // "native" + infix + suffix, e.g. kindKey("NavColor") → "nativeMainNavColor".
    std::string kindKey(const std::string& suffix) const;
    bool headerShown() const;

    // --- Lifecycle ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // True when the page is the root of its navigation stack.
    bool isTabItemVC() const;
    // The header's height: ah(64), plus 24 on a notched screen.
    static double headerHeight();

    void initHeadView();
    // The header loses its height; the content moves to the view's top.
    void hiddenNav();

    // --- Actions ---
    virtual void reload() = 0;
    void leftBtnAction() override;
    void rightBtnAction() override;
    void tabBarFunctionClick(const fnd::Value& object);
    void jumpWithLink(const std::string& link);
    void jumpTabNum(std::int64_t index);
    void pushVCWithLink(const std::string& link);
    void scanQRCode();
    void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName) override;
    void openURLWithBrowser();
    void openLeftMenu();
    void gotoAbout();
    void cleanCache();
    void closeApplication();
    void getshareMsg(std::function<void(const ShareMsg&)> handler) override;

    void showHUDImage();
    void hiddenHUDImage();
    ui::ProgressHUDPtr hudImage() const { return m_hudImage; }
    ui::ProgressHUDPtr cleanHud() const { return m_cleanHud; }

    // The number of requests started (for tests of dropped answers).
    std::uint64_t requestCount() const { return m_requests.count(); }

    // The card style: white content view, corners of 10 points.
    static void cellBgColorWithCell(ui::CollectionViewCell& cell);

    std::shared_ptr<NavView> navView;

protected:
    // The page's content (lists, panes), made and added once the header stands.
    virtual void loadContent() = 0;
    // Pins a content view between the header and the kind's bottom allowance.
    void placeContent(const ui::ViewPtr& content);
    // Presents a controller full screen over the page.
    void presentFullScreen(const ui::ViewControllerPtr& controller);
    void alert(const std::string& message);

    // GETs the address (none: fails at once). Exactly one of the blocks runs, on the main queue, and
    // only while this is still the latest request of the page: an answer overtaken by a reload or a
    // newer request is dropped. The answer is handed over to `success`.
    void request(const std::optional<std::string>& address, std::function<void(fnd::Value answer)> success,
                 std::function<void()> failure);
    // The common end of a failure: the launch screen ends and the indicator hides.
    void endAfterFailure();

private:
    void back();
    void headerCode(const std::string& code, bool left);

    NativeKind m_kind;
    ui::ViewPtr m_content;
    ui::ProgressHUDPtr m_hudImage;
    ui::ProgressHUDPtr m_cleanHud;
    fnd::NotificationCenter::Observer m_tabFunctions;
    LatestRequest m_requests;
};

} // namespace portico
